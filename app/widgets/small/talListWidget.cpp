#include "talListWidget.h"

#include <QKeyEvent>

talListWidget::talListWidget(bool locked, QWidget* parent)
    : QListWidget(parent)
    , m_locked(locked)
{
}

void talListWidget::keyPressEvent(QKeyEvent* event)
{
    // Every other key goes on to the window (F11 switches full screen there).
    if (m_locked || event->key() != Qt::Key_Delete) {
        event->ignore();
        return;
    }
    QList<int> rows;
    const QList<QListWidgetItem*> selected = selectedItems();
    for (QListWidgetItem* item : selected) {
        const int current = row(item);
        rows.append(current);
        delete takeItem(current);
    }
    emit sigListItemsDeleted(rows);
}
