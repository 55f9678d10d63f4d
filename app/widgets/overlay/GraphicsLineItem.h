#pragma once
// A scratch, a line drawn by the operator or a crosshair line over an image.

#include <QColor>
#include <QGraphicsLineItem>
#include <QLineF>

class GraphicsLineItem : public QGraphicsLineItem
{
public:
    GraphicsLineItem(QLineF line, QColor colour, int width);
    ~GraphicsLineItem() override;
};
