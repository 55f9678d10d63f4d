/*
 * Slots connected directly to sigResize finish before QTabWidget handles the resize.
 */
#include "myTabWidget.h"

myTabWidget::myTabWidget(QWidget* parent)
    : QTabWidget(parent)
{
}

void myTabWidget::resizeEvent(QResizeEvent* event)
{
    emit sigResize();
    QTabWidget::resizeEvent(event);
}
