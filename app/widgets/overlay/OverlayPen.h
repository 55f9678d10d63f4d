#pragma once
// The pen of every overlay item: solid, square caps, bevel joins.

#include <QBrush>
#include <QColor>
#include <QPen>

inline QPen overlayPen(const QColor& colour, int width)
{
    return QPen(QBrush(colour, Qt::SolidPattern), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}
