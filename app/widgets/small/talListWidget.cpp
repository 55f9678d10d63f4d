#include "talListWidget.h"

#include <QKeyEvent>

talListWidget::talListWidget(bool locked, QWidget* parent)
    : QListWidget(parent)
    , m_locked(locked)
{
}

void talListWidget::keyPressEvent(QKeyEvent* event)
{
    if (m_locked || event->key() != Qt::Key_Delete)
        return;
    QList<int> rows;
    const QList<QListWidgetItem*> selected = selectedItems();
    for (QListWidgetItem* item : selected) {
        const int current = row(item);
        rows.append(current);
        delete takeItem(current);
    }
    emit sigListItemsDeleted(rows);
}
