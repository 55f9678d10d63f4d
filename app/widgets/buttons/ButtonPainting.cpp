/*
 * Draws the keyboard-focus mark that several buttons add as the last step of their own painting.
 */
#include "ButtonPainting.h"

#include <QPainter>
#include <QWidget>

void drawFocusFrame(QPainter& painter, const QWidget* widget)
{
    if (!widget->hasFocus())
        return;
    painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    // The outline runs one pixel past the given size, so minus 1 keeps the right and bottom edges
    // inside the widget.
    painter.drawRect(0, 0, widget->width() - 1, widget->height() - 1);
}
