/*
 * Turns two corners, given in either order, into a crop rectangle in whole pixels.
 */
#include "RoiCrop.h"

#include <algorithm>

QRect roiCropRect(const QPointF& roiStart, const QPointF& roiEnd)
{
    const int x1 = int(roiStart.x());
    const int x2 = int(roiEnd.x());
    const int y1 = int(roiStart.y());
    const int y2 = int(roiEnd.y());
    const int left = std::min(x1, x2);
    const int top = std::min(y1, y2);
    int width = std::max(x1, x2) - left;
    // A width of 103 becomes 100, and one below 4 becomes 0, which makes the rectangle empty.
    width -= width % 4;
    return QRect(left, top, width, std::max(y1, y2) - top);
}
