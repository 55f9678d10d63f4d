#pragma once
// Traces and pixel helpers shared by the plot widget tests.

#include "cTrace.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMouseEvent>
#include <QRect>
#include <QWidget>

#include <cstdlib>
#include <vector>

namespace fastplot {

// A grey-value histogram: levels 0 to 255, counts from 0 (level 0) up to
// 5000 (level 128).
inline cTrace* histogramTrace()
{
    std::vector<double> x(256), y(256);
    for (int i = 0; i < 256; ++i) {
        x[i] = i;
        y[i] = 5000.0 * (1.0 - std::abs(i - 128) / 128.0);
    }
    return new cTrace("histogram", Qt::white, 256, x.data(), y.data(), 0, 0);
}

// n points of the value y, evenly from x 0 to 255.
inline cTrace* constantTrace(int n, double y)
{
    std::vector<double> xs(n), ys(n, y);
    for (int i = 0; i < n; ++i)
        xs[i] = 255.0 * i / (n - 1);
    return new cTrace("flat", Qt::yellow, n, xs.data(), ys.data(), 0, 0);
}

// Pixels of rect (clipped to the image) within tolerance of colour in each
// channel.
inline int count(const QImage& image, const QRect& rect, const QColor& colour, int tolerance = 0)
{
    const QRect r = rect.intersected(image.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c(image.pixel(x, y));
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    }
    return n;
}

inline void moveMouse(QWidget* widget, const QPoint& at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace fastplot
