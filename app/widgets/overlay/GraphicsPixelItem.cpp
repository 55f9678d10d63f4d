/*
 * Draws a set of points as softened pixels and answers hit tests with the outline through them.
 * The constructor works out the bounds and the outline once and the other methods only read what
 * it stored, so a change to the points would need both built again.
 */
#include "GraphicsPixelItem.h"

#include "OverlayPen.h"

#include <QGraphicsBlurEffect>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>

GraphicsPixelItem::GraphicsPixelItem(QVector<QPointF> points, QColor colour, int width)
    : m_points(std::move(points)), m_color(colour), m_width(width)
{
    if (!m_points.isEmpty()) {
        // From the smallest to the largest whole pixel, at least 1 x 1.
        int minX = int(m_points[0].x());
        int minY = int(m_points[0].y());
        for (const QPointF& p : qAsConst(m_points)) {
            if (double(minX) > p.x())
                minX = int(p.x());
            if (double(minY) > p.y())
                minY = int(p.y());
        }
        int w = 1;
        int h = 1;
        for (const QPointF& p : qAsConst(m_points)) {
            // Points at x 2, 3 and 6 give minX 2 and a width of 4; a single point keeps the 1.
            w = std::max(w, int(p.x()) - minX);
            h = std::max(h, int(p.y()) - minY);
        }
        m_bounds = QRectF(minX, minY, w, h);

        m_outline.moveTo(m_points[0]);
        for (int i = 1; i < m_points.size(); ++i)
            m_outline.lineTo(m_points[i]);
        m_outline.closeSubpath();
    }
    // setGraphicsEffect hands the effect to the item, which deletes it.
    auto* blur = new QGraphicsBlurEffect;
    blur->setBlurRadius(3);
    setGraphicsEffect(blur);
}

GraphicsPixelItem::~GraphicsPixelItem() = default;

QRectF GraphicsPixelItem::boundingRect() const
{
    return m_bounds.normalized();
}

QPainterPath GraphicsPixelItem::shape() const
{
    if (m_points.isEmpty())
        return QPainterPath();
    // Only a band of the pen's width along the outline counts as the shape, not the area inside
    // it.
    QPainterPathStroker stroker(overlayPen(m_color, m_width));
    return stroker.createStroke(m_outline);
}

void GraphicsPixelItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_points.isEmpty())
        return;
    painter->setPen(overlayPen(m_color, m_width));
    painter->drawPoints(m_points.constData(), m_points.size());
}
