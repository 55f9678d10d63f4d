/*
 * Draws a circle that reacts only on its line: the constructor stores the outline once, and
 * shape() widens it by the current pen.
 */
#include "GraphicsCircleItem.h"

#include "OverlayPen.h"

#include <QPainterPathStroker>

GraphicsCircleItem::GraphicsCircleItem(int x, int y, int diameter, QColor colour, int penWidth)
{
    setAcceptHoverEvents(true);
    setPen(overlayPen(colour, penWidth));
    setRect(x, y, diameter, diameter);
    m_outline.addEllipse(rect());
}

GraphicsCircleItem::~GraphicsCircleItem() = default;

QPainterPath GraphicsCircleItem::shape() const
{
    QPainterPathStroker stroker(pen());
    return stroker.createStroke(m_outline).simplified();
}
