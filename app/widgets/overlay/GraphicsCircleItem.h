#pragma once
// A cladding or zone circle over an image. Its shape is the ring under the
// pen only, so hit-tests and tool tips react on the circle line, not inside.

#include <QGraphicsEllipseItem>
#include <QPainterPath>

class GraphicsCircleItem : public QGraphicsEllipseItem
{
public:
    // x, y: top left of the bounding square; callers truncate their centres
    // and diameters toward zero.
    GraphicsCircleItem(int x, int y, int diameter, QColor colour, int penWidth);
    ~GraphicsCircleItem() override;
    QPainterPath shape() const override;

private:
    QPainterPath m_outline;
};
