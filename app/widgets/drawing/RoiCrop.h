#pragma once
// The part of an image that a region of interest crops: the corners
// truncated to whole pixels and put in order, so that a region drawn up or
// to the left crops the same area as one drawn down and to the right; the
// width is cut down to a multiple of 4 pixels.

#include <QPointF>
#include <QRect>

QRect roiCropRect(const QPointF& roiStart, const QPointF& roiEnd);
