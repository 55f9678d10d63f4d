/*
 * Sets up a line item that receives hover events and draws with the shared overlay pen.
 */
#include "GraphicsLineItem.h"

#include "OverlayPen.h"

GraphicsLineItem::GraphicsLineItem(QLineF line, QColor colour, int width)
{
    setAcceptHoverEvents(true);
    setLine(line);
    setPen(overlayPen(colour, width));
}

GraphicsLineItem::~GraphicsLineItem() = default;
