/*
 * Emits on the press itself and does not call QLabel's handler.
 */
#include "talLabel.h"

#include <QMouseEvent>

talLabel::talLabel(QWidget* parent)
    : QLabel(parent)
{
}

void talLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit sigLabelClicked();
}
