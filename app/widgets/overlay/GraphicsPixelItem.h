#pragma once
// A particle over an image, drawn as its pixels (points only, softened by a
// blur of radius 3). Its shape is the stroked closed polygon through the
// points in their order; it is never painted. Without points the item has
// empty bounds and paints nothing.

#include <QColor>
#include <QGraphicsItem>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QVector>

class GraphicsPixelItem : public QGraphicsItem
{
public:
    GraphicsPixelItem(QVector<QPointF> points, QColor colour, int width);
    ~GraphicsPixelItem() override;
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option,
               QWidget* widget = nullptr) override;

    const QVector<QPointF>& points() const { return m_points; }

private:
    QVector<QPointF> m_points;
    QColor m_color;
    int m_width;
    QRectF m_bounds;
    QPainterPath m_outline;
};
