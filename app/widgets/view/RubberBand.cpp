/*
 * Paints the band as one flat fill of its whole rectangle, in place of the style's own frame.
 */
#include "RubberBand.h"

#include <QPainter>

RubberBand::RubberBand() : QRubberBand(QRubberBand::Rectangle, nullptr)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

RubberBand::~RubberBand() = default;

void RubberBand::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event)
    QPainter painter(this);
    painter.setOpacity(0.25);
    painter.fillRect(rect(), Qt::blue);
}
