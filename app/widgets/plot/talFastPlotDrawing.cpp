// Drawing of the plot: the back buffer (layout, frame, labels, grids, tick
// values, lock icons, traces, zoom rectangle), the overlays of the paint
// handler (drag feedback, channels, markers, range ends, power-integral
// shading, crosshair, toolbar), the shaded area under a trace and the
// marker symbols.
#include "talFastPlot.h"

#include "PlotConstants.h"
#include "cAxis.h"
#include "cFitData.h"
#include "cMarker.h"
#include "cRangeMarker.h"
#include "cTrace.h"
#include "cTraces.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPixmapCache>
#include <QPolygonF>
#include <QVector>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The marker helpers compare with this by exact equality, so only this very double means an edge;
// a merely huge coordinate still goes through the ordinary pixel mapping.
constexpr double kHighest = std::numeric_limits<double>::max();
// A grid walk never draws more lines than this, whatever step it is given.
constexpr double kMaxGridLines = 10000;
// The power-integral shading is left out for paths at least this long.
constexpr int kMaxShadeElements = 1000;
// getPathArea takes at most this many samples of a path.
constexpr double kMaxAreaSamples = 1e6;

// Looks the pixmap up in the application-wide cache under its resource path and loads it on a
// miss. A failed load is not cached, so each later call tries again, and the caller gets a null
// pixmap.
QPixmap icon(const QString& name)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(name, &pixmap) && pixmap.load(name))
        QPixmapCache::insert(name, pixmap);
    return pixmap;
}

QString number(double v, int decimals)
{
    // + 0.0 turns a negative zero into 0, so no "-0" is written.
    return QString::number(v + 0.0, 'f', std::max(0, decimals));
}

// The grid values of an axis inside its window: multiples of the grid step
// from (minimum / step, truncated toward zero) x step up to the maximum.
// None when grids are off or the walk would be endless or absurdly long.
QVector<double> gridValues(const cAxis& axis)
{
    QVector<double> values;
    const double step = axis.grids;
    // Writing the test as !(step > 0) rejects NaN as well as zero and negative steps, which a
    // plain step <= 0 would let through.
    if (!axis.drawGrids || !(step > 0) || !std::isfinite(axis.minimum) ||
        !std::isfinite(axis.maximum) || axis.getSpan() / step > kMaxGridLines)
        return values;
    // Each value is computed as k x step instead of adding up steps, so rounding errors do not
    // accumulate along the axis. With step 1, a minimum of 2.5 starts at 2, which the lower test
    // drops, so 3 comes first; a minimum of -2.5 starts directly at -2.
    for (double k = std::trunc(axis.minimum / step);; k += 1) {
        const double v = k * step;
        if (v > axis.maximum)
            break;
        if (v >= axis.minimum)
            values.append(v);
    }
    return values;
}

// Points of a trace per pixel column of the window, at least 1.
int pointsPerPixel(const cTrace& trace, double xMin, double xMax, double plotWidth)
{
    if (!(trace.xStep() > 0) || !(plotWidth > 0))
        return 1;
    // Example: a window of 0 to 1000 on 500 pixels spans 2 units per column, and with an xStep of
    // 0.5 that is 4 points per column.
    const double t = std::floor((xMax - xMin) / plotWidth / trace.xStep());
    // The cap at the point count is applied while t is still a double, so a very large ratio
    // cannot overflow the conversion to int.
    return t >= 1 ? int(std::min(t, double(trace.count()))) : 1;
}

} // namespace

// Uses the edges and scales of the last renderBuffer. Ordinary values are not limited to the plot,
// so callers have to clip; a box running from kNoValue to kHighest spans the full plot width at
// any zoom.
double talFastPlot::markerPixelX(double x) const
{
    if (x == plot::kNoValue)
        return m_left;
    if (x == kHighest)
        return m_right;
    return toPixelX(x);
}

// The lowest value maps to m_bottom and the highest to m_top because pixel rows grow downwards
// while values grow upwards.
double talFastPlot::markerPixelY(double y) const
{
    if (y == plot::kNoValue)
        return m_bottom;
    if (y == kHighest)
        return m_top;
    return toPixelY(y);
}

// ---------------------------------------------------------------------------
// Back buffer

void talFastPlot::renderBuffer()
{
    // The pixmap is reallocated only when the widget size has changed; otherwise it is reused and
    // has to be cleared, or the previous drawing would show through the new one.
    if (m_buffer.size() != size())
        m_buffer = QPixmap(size());
    if (!m_buffer.isNull())
        m_buffer.fill(Qt::transparent);

    cAxis& xa = *m_xAxis;
    cAxis& ya = *m_yAxis;
    const QFontMetricsF labelMetrics(m_fontAxisLabel);
    const QFontMetricsF valueMetrics(m_fontAxisValue);
    const double H = valueMetrics.height();
    const double S = valueMetrics.horizontalAdvance(QStringLiteral("0000.000"));
    const double labelHeight = labelMetrics.height();

    // Half a text height keeps room for the value written beside the topmost grid line. The 15
    // further pixels of a non-passive plot are used by the range letters and the link icon, which
    // are drawn above the frame.
    m_top = float(H / 2 + (m_passive ? 0 : 15));
    // One and a half text heights are reserved for the row of x values; a label outside the plot
    // takes another one and a half label heights below that.
    double bottom = height() - 1.5 * H;
    if (!xa.label.isEmpty() && !xa.labelInside)
        bottom -= 1.5 * labelHeight;
    m_bottom = float(bottom);
    m_middle = (m_top + m_bottom) / 2;
    // The size is taken from the edges after their rounding to float, so the scales agree with the
    // edges that the paint code uses.
    const double plotHeight = double(m_bottom) - m_top;
    m_yScale = plotHeight / ya.getSpan();
    // The origin is the value at pixel row 0, not at the plot edge. With top 20, height 200 and a
    // window of 0 to 10, the scale is 20 and the origin 11, so the value 10 lands on row 20 and 0
    // on row 220.
    m_yOrigin = m_top / m_yScale + ya.maximum;
    // The requested grid count is limited to about one line per three text heights, rounded to
    // nearest: a height of 300 with H = 15 allows 7, so a count of 10 becomes 7. A count of 2 or
    // less asks for 3.
    if (ya.autoScale)
        ya.setAutoScale(ya.gridCount > 2
                            ? std::min(ya.gridCount, int(plotHeight / (3 * H) + 0.5))
                            : 3);

    // The margin fits the wider of the two window limits plus two dashes: drawYAxis leaves one
    // dash between text and frame, and the other stays free at the outer side.
    double left = std::max(valueMetrics.horizontalAdvance(number(ya.minimum, ya.decimals) + "--"),
                           valueMetrics.horizontalAdvance(number(ya.maximum, ya.decimals) + "--"));
    if (!ya.label.isEmpty() && !ya.labelInside)
        left += labelHeight;
    m_left = float(left);
    // Values are centred on their grid lines, so half of the reference width is kept free for one
    // standing at the right edge.
    m_right = float(width() - S / 2);
    const double plotWidth = double(m_right) - m_left;
    m_xScale = plotWidth / xa.getSpan();
    // As for y, this is the value at pixel column 0. With a minimum of 100, a left edge of 50 and
    // a scale of 5 the origin is 90, and the value 100 maps back to column 50.
    m_xOrigin = xa.minimum - m_left / m_xScale;
    // Here each grid line is given the reference text width plus 6 pixels: 500 pixels with S = 50
    // allow at most 9 lines.
    if (xa.autoScale)
        xa.setAutoScale(xa.gridCount > 2 ? std::min(xa.gridCount, int(plotWidth / (S + 6) + 0.5))
                                         : 3);

    // These are set ahead of the size test, so they describe the current size even when nothing is
    // drawn.
    m_valueHeight = H;
    m_valueSpan = S;
    m_frame = QRect(int(m_left), int(m_top), int(plotWidth), int(plotHeight));
    // Very small widgets leave the buffer empty. paintEvent repeats the width and height test, so
    // no overlay is drawn there either.
    if (plotWidth < 1 || plotHeight < 1 || m_buffer.isNull())
        return;

    QPainter p(&m_buffer);
    p.setPen(QPen(m_foreColor, 1));
    p.setBrush(m_backColor);
    p.drawRect(m_frame);
    p.setBrush(Qt::NoBrush);

    if (!xa.label.isEmpty()) {
        p.setFont(m_fontAxisLabel);
        p.setPen(m_axisLabelColor);
        const double w = labelMetrics.horizontalAdvance(xa.label);
        if (xa.labelInside) {
            p.drawText(QPointF(m_right - w - 3, m_bottom - 3), xa.label);
        } else {
            const double x = m_left + (plotWidth - w) / 2;
            // A label wider than the plot moves x left of the frame. An overhang of up to 10
            // pixels on each side is accepted; beyond that the label is left out.
            if (x > m_left - 10)
                p.drawText(QPointF(x, height() - H / 2), xa.label);
        }
    }
    drawXAxis(p, H, S);

    if (!ya.label.isEmpty()) {
        p.setFont(m_fontAxisLabel);
        p.setPen(m_axisLabelColor);
        if (ya.labelInside) {
            p.drawText(QPointF(m_left + 3, m_top + labelHeight + 3), ya.label);
        } else {
            // After the rotation by -90 degrees the text runs upwards, so y is its lower end.
            // Adding half the text length to the middle centres it, and the test below allows the
            // same 10 pixels of overhang as on the x axis.
            const double y = m_top + (plotHeight + labelMetrics.horizontalAdvance(ya.label)) / 2;
            if (y < m_bottom + 10) {
                // Saving and restoring confines the shifted and rotated coordinates to this label;
                // without it drawYAxis would draw in them.
                p.save();
                p.translate(labelHeight, y);
                p.rotate(-90);
                p.drawText(QPointF(0, 0), ya.label);
                p.restore();
            }
        }
    }
    drawYAxis(p, H);

    if (!m_passive) {
        const QString lockedName = QStringLiteral(":/locked16");
        const QString unlockedName = QStringLiteral(":/unlocked16");
        p.drawPixmap(QPointF(m_right - 15, height() - 33), icon(xa.locked ? lockedName : unlockedName));
        p.drawPixmap(QPointF(3, m_top), icon(ya.locked ? lockedName : unlockedName));
    }

    const QRectF plotRect(m_left, m_top, plotWidth, plotHeight);
    // From here on drawing is limited to the plot area, since traces and the zoom rectangle may
    // reach beyond it. The clip is not reset because the painter ends with this function.
    p.setClipRect(plotRect);
    drawTraces(p);
    // The rectangle is used in widget pixels here, without conversion. As it is part of the back
    // buffer, a changed rectangle shows only after the next renderBuffer.
    if (!m_zoomRect1.isNull() && m_zoomRect1.intersects(plotRect)) {
        p.setOpacity(0.5);
        p.fillRect(m_zoomRect1, Qt::gray);
        // Full opacity is restored so that the outline is solid; only the filling is translucent.
        p.setOpacity(1);
        p.setPen(Qt::black);
        p.drawRect(m_zoomRect1);
    }
}

void talFastPlot::drawXAxis(QPainter& p, double H, double S)
{
    const cAxis& xa = *m_xAxis;
    const QFontMetricsF metrics(m_fontAxisValue);
    p.setFont(m_fontAxisValue);
    const QVector<double> values = gridValues(xa);
    const double step = xa.grids;
    const int m = xa.ticks;
    bool labelled = false;
    double lastLabel = 0;
    for (double v : values) {
        const double px = toPixelX(v);
        // Grid values exactly on a window limit get no line, because the frame is already there;
        // they can still get a text and ticks.
        if (xa.minimum < v && v < xa.maximum) {
            p.setPen(m_gridColor);
            p.drawLine(QPointF(px, m_top), QPointF(px, m_bottom));
        }
        // The first text only needs a positive column; later ones must be more than S right of the
        // last text written. With S = 50 and lines every 20 pixels from 100 on, the values at 100
        // and 160 are written and those at 120 and 140 skipped.
        if (!m_passive && (labelled ? px > lastLabel + S : px > 0)) {
            const QString text = number(v, xa.decimals);
            p.setPen(m_axisLabelColor);
            p.drawText(QPointF(px - metrics.horizontalAdvance(text) / 2, m_bottom + H + 3), text);
            lastLabel = px;
            labelled = true;
        }
        if (m_drawTicks && m > 0) {
            p.setPen(m_foreColor);
            // m ticks divide the grid step into m + 1 parts, and i = 0 is the tick on the grid
            // line itself. With step 10 and 4 ticks they stand at offsets 0, 2, 4, 6 and 8. The
            // strict edge test below keeps them off the frame's sides.
            for (int i = 0; i <= m; ++i) {
                const double tx = px + i * step * m_xScale / (m + 1);
                if (tx > m_left && tx < m_right)
                    p.drawLine(QPointF(tx, m_bottom), QPointF(tx, m_bottom - 3));
            }
        }
    }
    // Without grid values, be it because grids are off or because no multiple of the step falls
    // into the window, the two window limits are written instead. This also happens on a passive
    // plot.
    if (values.isEmpty()) {
        p.setPen(m_axisLabelColor);
        const QString lo = number(xa.minimum, xa.decimals);
        const QString hi = number(xa.maximum, xa.decimals);
        p.drawText(QPointF(m_left - metrics.horizontalAdvance(lo) / 2, m_bottom + 1.5 * H), lo);
        p.drawText(QPointF(m_right - metrics.horizontalAdvance(hi) / 2, m_bottom + 1.5 * H), hi);
    }
}

void talFastPlot::drawYAxis(QPainter& p, double H)
{
    const cAxis& ya = *m_yAxis;
    const QFontMetricsF metrics(m_fontAxisValue);
    p.setFont(m_fontAxisValue);
    const QVector<double> values = gridValues(ya);
    const double step = ya.grids;
    const int m = ya.ticks;
    for (double v : values) {
        const double py = toPixelY(v);
        if (ya.minimum < v && v < ya.maximum) {
            p.setPen(m_gridColor);
            p.drawLine(QPointF(m_left, py), QPointF(m_right, py));
        }
        if (!m_passive) {
            const QString text = number(v, ya.decimals);
            p.setPen(m_axisLabelColor);
            // The text ends one dash width left of the frame, and its baseline lies half a text
            // height below the grid line. Unlike on the x axis there is no test against
            // overlapping neighbours.
            p.drawText(QPointF(m_left - metrics.horizontalAdvance(text + "-"), py + H / 2),
                       text + " ");
        }
        if (m_drawTicks && m > 0) {
            p.setPen(m_foreColor);
            for (int i = 0; i <= m; ++i) {
                // Ticks are counted upwards from the grid line, hence the minus sign: larger
                // values have smaller pixel rows.
                const double ty = py - i * step * m_yScale / (m + 1);
                if (ty > m_top && ty < m_bottom)
                    p.drawLine(QPointF(m_left, ty), QPointF(m_left + 3, ty));
            }
        }
    }
    if (values.isEmpty()) {
        p.setPen(m_axisLabelColor);
        const QString lo = number(ya.minimum, ya.decimals);
        const QString hi = number(ya.maximum, ya.decimals);
        p.drawText(QPointF(m_left - metrics.horizontalAdvance(hi), m_top - H / 2), hi);
        p.drawText(QPointF(m_left - metrics.horizontalAdvance(lo), m_bottom - H / 2), lo);
    }
}

// Draws the other traces first and the current one last, so the current trace lies on top. Traces
// with fewer than two points are skipped, having no line to show.
void talFastPlot::drawTraces(QPainter& p)
{
    if (!m_traces)
        return;
    const cAxis& xa = *m_xAxis;
    const double plotWidth = double(m_right) - m_left;
    cTrace* current = m_traces->currentTrace();
    auto draw = [&](cTrace* t, const QColor& colour) {
        // The path is built right before drawing because it depends on the window and scales just
        // computed by renderBuffer; a path made for an earlier window would not line up with the
        // axes.
        t->buildPath(xa.minimum, xa.maximum, plotWidth, m_xScale, m_xOrigin, m_yScale, m_yOrigin,
                     m_drawMaxMin);
        t->drawPath(&p, colour, 1, 1);
    };
    if (!m_passive)
        for (cTrace* t : m_traces->traceList())
            if (t != current && t->count() >= 2 && t->drawMe())
                draw(t, t->color());
    if (current && current->count() >= 2 && current->drawMe())
        draw(current, m_passive ? Qt::white : Qt::green);
}

// ---------------------------------------------------------------------------
// Overlays

void talFastPlot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_buffer);
    p.setRenderHint(QPainter::Qt4CompatiblePainting);
    // This also covers a paint before the first renderBuffer, when all edges are still 0.
    if (double(m_right) - m_left < 1 || double(m_bottom) - m_top < 1)
        return;

    // The feedback comes before the channel lines and markers, so they stay visible over the
    // coloured band.
    if (m_dragging)
        drawDragFeedback(p);
    if (m_fontSmoothing)
        p.setRenderHint(QPainter::TextAntialiasing);

    p.setPen(QPen(m_rangeMarker0Color, 1));
    for (double c : m_channels) {
        if (c > m_xAxis->minimum && c < m_xAxis->maximum) {
            const double px = toPixelX(c);
            p.drawLine(QPointF(px, m_top), QPointF(px, m_bottom));
        }
    }

    // Channel lines above are drawn on a passive plot too; the rest is not. The functions called
    // below use m_traces without testing it, so this return has to stay ahead of them.
    if (m_passive || !m_traces)
        return;
    // Marker coordinates are not limited to the window, so without the clip lines and boxes would
    // run over the axis texts.
    p.setClipRect(QRectF(m_left, m_top, m_right - m_left, m_bottom - m_top));
    for (int i = 0; i < 2; ++i)
        for (const cMarker* marker : m_traces->rangeMarker(i)->markers())
            drawMarker(&p, marker, m_rangeMarkerColor);
    const cTrace* current = m_traces->currentTrace();
    if (current && current->drawMe())
        for (int slot : m_traces->shownAnalysisSlots())
            for (const cMarker* marker : m_traces->analysisMarkers(slot))
                drawMarker(&p, marker, m_analysisMarkerColor);
    // Clipping ends here because the range letters and the link icon lie above the plot area.
    p.setClipping(false);

    // The order decides what covers what: the shading lies over the lines of range marker 0 but
    // under those of range marker 1, and the toolbar comes last, over everything else.
    drawRangeMarkerEnds(p, 0);
    drawPowerIntegral(p);
    drawRangeMarkerEnds(p, 1);
    drawCrosshair(p);
    drawToolbar(p);
}

void talFastPlot::drawDragFeedback(QPainter& p)
{
    const QFontMetricsF metrics(m_fontTitle);
    p.setFont(m_fontTitle);
    auto band = [&] {
        const double x1 = std::min(m_pressPoint.x(), m_currentPoint.x());
        const double x2 = std::max(m_pressPoint.x(), m_currentPoint.x());
        p.fillRect(QRectF(x1, m_top, x2 - x1, m_bottom - m_top), m_zoomColor);
    };
    auto letter = [&](const QString& text, double x, const QColor& colour) {
        p.setPen(colour);
        p.drawText(QPointF(x - metrics.horizontalAdvance(text) / 2, m_top - 3), text);
    };
    static const QString letters[4] = {"A", "B", "C", "D"};
    if (m_action == 2) {
        const QRect box = QRect(m_pressPoint, m_currentPoint).normalized();
        // The size is taken from the points, not from the box, because a QRect built from two
        // corners includes both: columns 10 and 30 give it a width of 21, while w is 20.
        const int w = std::abs(m_currentPoint.x() - m_pressPoint.x());
        const int h = std::abs(m_currentPoint.y() - m_pressPoint.y());
        if (w >= 1 && h >= 1)
            p.fillRect(QRect(box.topLeft(), QSize(w, h)), m_zoomColor);
    } else if (m_action == 3) {
        band();
        // This signal goes out from within painting, at each repaint of a range selection, so
        // directly connected slots run while the painter is active. The active marker is read
        // again afterwards, so the letters follow a slot that changes it.
        emit evSetMarkerRange(m_activeRangeMarker == 1 ? 2 : 0);
        const int first = m_activeRangeMarker == 1 ? 2 : 0;
        letter(letters[first], m_pressPoint.x(), Qt::gray);
        letter(letters[first + 1], m_currentPoint.x(), Qt::gray);
    } else if (m_action >= 4 && m_action <= 7 && m_traces) {
        // Actions 4 to 7 map to ends 0 to 3, and two ends belong to each marker: action 6 gives
        // end 2, letter C, of marker 1.
        const int end = m_action - 4;
        const int marker = end / 2;
        if (!m_traces->rangeMarker(marker)->linkRange())
            band();
        letter(letters[end], m_currentPoint.x(), marker == m_activeRangeMarker ? Qt::white : Qt::gray);
    }
}

// Expects marker to be 0 or 1 and m_traces to be set. Ends are numbered across both markers, so
// marker 1 reads range values 2 and 3.
void talFastPlot::drawRangeMarkerEnds(QPainter& p, int marker)
{
    const cRangeMarker* rm = m_traces->rangeMarker(marker);
    if (!rm->isEnabled())
        return;
    const QFontMetricsF metrics(m_fontTitle);
    p.setFont(m_fontTitle);
    const QString letters[2] = {marker == 0 ? "A" : "C", marker == 0 ? "B" : "D"};
    const double px[2] = {toPixelX(m_traces->rangeValue(2 * marker)),
                          toPixelX(m_traces->rangeValue(2 * marker + 1))};
    bool visible[2] = {false, false};
    for (int e = 0; e < 2; ++e) {
        // The negated test also skips an end whose position is NaN.
        if (!(px[e] >= m_left && px[e] <= m_right))
            continue;
        visible[e] = true;
        if (m_activeRangeMarker == marker) {
            const double w = metrics.horizontalAdvance(letters[e] + " ");
            p.fillRect(QRectF(px[e] - w / 2, m_top - metrics.height(), w, metrics.height()),
                       QColor("#626262"));
        }
        p.setPen(QPen(marker == 0 ? m_rangeMarker0Color : m_rangeMarker1Color, 1));
        p.drawLine(QPointF(px[e], m_top), QPointF(px[e], m_bottom));
        p.drawText(QPointF(px[e] - metrics.horizontalAdvance(letters[e]) / 2, m_top - 3), letters[e]);
    }
    // The icon is centred between both ends, but only the second end has to be visible. The empty
    // source rectangle makes Qt take the whole pixmap.
    if (rm->linkRange() && visible[1])
        p.drawPixmap(QRectF((px[0] + px[1]) / 2 - 11, m_top - 22, 24, 24), icon(":/Link"),
                     QRectF());
}

// Shades the area between ends A and B and writes the stored integral into it; the number comes
// from the marker's results and is not computed from the path.
void talFastPlot::drawPowerIntegral(QPainter& p)
{
    const cRangeMarker* rm = m_traces->rangeMarker(0);
    cTrace* trace = m_traces->rangeMarkerTrace(0);
    if (!rm->showPowerIntegral() || m_dragging || !trace || !trace->drawMe())
        return;
    double a = m_traces->rangeValue(0), b = m_traces->rangeValue(1);
    double va = rm->valueA(), vb = rm->valueB();
    // createFillPath needs the smaller x first, so the ends are put in order, each together with
    // its value, when A has been dragged past B.
    if (a > b) {
        std::swap(a, b);
        std::swap(va, vb);
    }
    p.setClipRect(QRectF(m_left, m_top, m_right - m_left, m_bottom - m_top));
    const QPainterPath path = createFillPath(trace, QPointF(a, va), QPointF(b, vb));
    if (!path.isEmpty()) {
        // Only the filling depends on the path length; the number is written for long paths too.
        if (path.elementCount() < kMaxShadeElements)
            p.fillPath(path, QColor(255, 255, 255, 64));
        const QFontMetricsF metrics(m_fontMarker);
        const QString text = number(rm->results()->powerIntegral(), 3);
        p.setFont(m_fontMarker);
        p.setPen(m_rangeMarkerColor);
        // The path finishes at the bottom of its right end, so its current position gives the
        // right column. With the range at columns 100 to 300 and a text 30 wide, the text starts
        // at 300 - 100 - 10 = 190.
        const double x = path.currentPosition().x() - (toPixelX(b) - toPixelX(a)) / 2 -
                         metrics.horizontalAdvance(text) / 3;
        p.drawText(QPointF(x, m_bottom - 15), text);
    }
    p.setClipping(false);
}

void talFastPlot::drawCrosshair(QPainter& p)
{
    const QPoint m = m_mousePosition;
    if (!m_showCrosshair || m_mouseLeft || !(m.x() > m_left && m.x() < m_right) ||
        !(m.y() > m_top && m.y() < m_bottom))
        return;
    p.setPen(m_titleColor);
    p.setFont(m_fontAxisValue);
    // Two decimals more than on the axis are written, since the mouse can point between the grid
    // values.
    p.drawText(QPointF(m.x(), m_bottom - 3), number(toValueX(m.x()), m_xAxis->decimals + 2));
    p.drawText(QPointF(m_left + 3, m.y()), number(toValueY(m.y()), m_yAxis->decimals + 2));
    p.setPen(QColor("#707070"));
    p.drawLine(QPointF(m.x(), m_top), QPointF(m.x(), m_bottom));
    p.drawLine(QPointF(m_left, m.y()), QPointF(m_right, m.y()));
}

// Recomputes the hit areas while drawing, so they match what is on screen. The reset to an empty
// Toolbar first clears the areas of icons that are no longer shown.
void talFastPlot::drawToolbar(QPainter& p)
{
    const int f = int(m_right - 75);
    const int top = int(m_top);
    // QRect includes both corners, so each area is 66 pixels wide. Offsets in steps of 66
    // therefore make neighbours touch without overlapping: the area at 66 ends at f - 1.
    auto place = [&](int offset) { return QRect(QPoint(f - offset, top), QPoint(f - offset + 65, top + 50)); };
    auto draw = [&](const QRect& r, const char* name) {
        p.drawPixmap(QPoint(r.left() + 25, r.top() + 17), icon(QString::fromLatin1(name)));
    };
    m_toolbar = Toolbar();
    m_toolbar.dragMode = place(0);
    m_toolbar.zoomIn = place(66);
    m_toolbar.zoomOut = place(132);
    draw(m_toolbar.dragMode, m_dragMode == dragModePan ? ":/Pan" : ":/ZoomWin");
    draw(m_toolbar.zoomIn, ":/zoomIn");
    draw(m_toolbar.zoomOut, ":/zoomOut");
    // The optional icons take the next free place. Zoom back stands at 264 when there are traces
    // and moves up to 198 when there are none.
    int next = 198;
    if (!m_traces->traceList().isEmpty()) {
        m_toolbar.findData = place(next);
        draw(m_toolbar.findData, ":/reset");
        next += 66;
    }
    if (!m_zoomHistory.isEmpty()) {
        m_toolbar.zoomBack = place(next);
        draw(m_toolbar.zoomBack, ":/ZoomBack");
    }
}

// ---------------------------------------------------------------------------
// Markers

void talFastPlot::drawMarker(QPainter* painter, const cMarker* marker, const QColor& colour)
{
    if (!painter || !marker)
        return;
    QPainter& p = *painter;
    const QFontMetricsF metrics(m_fontMarker);
    const double H = metrics.height();
    const QString text = marker->text();
    const double w = text.isEmpty() ? 0 : metrics.horizontalAdvance(text);
    const double x1 = markerPixelX(marker->x1());
    const double y1 = markerPixelY(marker->y1());
    const int location = marker->textLocation();
    // Each exit below must restore the painter, including the early return for a point outside the
    // plot, or font, pen and brush would leak into the caller's drawing.
    p.save();
    p.setFont(m_fontMarker);
    p.setBrush(Qt::NoBrush);

    if (marker->type() == cMarker::markerTypeMarker) {
        if (!isInPlot(x1, y1)) {
            p.restore();
            return;
        }
        const double s = m_markerSize;
        const double half = s / 2;
        p.setPen(QPen(colour, marker->thickness()));
        if (marker->filled())
            p.setBrush(colour);
        // The gaps are the distances from the marked point to the outer side of the symbol, and
        // the text is placed by them. A triangle reaching a full size s to one side raises the gap
        // in that direction.
        double hGap = half, vGap = half;
        auto triangle = [&](QPointF a, QPointF b, QPointF c) { p.drawPolygon(QPolygonF({a, b, c})); };
        switch (marker->style()) {
        case cMarker::markerStyleCircle:
            p.drawEllipse(QPointF(x1, y1), half, half);
            break;
        // The tip of this triangle touches the data point and the body lies above it; for the up
        // style further down it is the base that passes through the point.
        case cMarker::markerStyleMax:
            triangle({x1, y1}, {x1 - half, y1 - s}, {x1 + half, y1 - s});
            vGap = s;
            break;
        case cMarker::markerStyleMin:
            triangle({x1, y1}, {x1 - half, y1 + s}, {x1 + half, y1 + s});
            vGap = s;
            break;
        case cMarker::markerStyleLeft:
            triangle({x1, y1}, {x1 + s, y1 - half}, {x1 + s, y1 + half});
            hGap = s;
            break;
        case cMarker::markerStyleRight:
            triangle({x1, y1}, {x1 - s, y1 - half}, {x1 - s, y1 + half});
            hGap = s;
            break;
        case cMarker::markerStyleUp:
            triangle({x1, y1 - s}, {x1 - half, y1}, {x1 + half, y1});
            vGap = s;
            break;
        case cMarker::markerStyleDown:
            triangle({x1, y1 + s}, {x1 - half, y1}, {x1 + half, y1});
            vGap = s;
            break;
        case cMarker::markerStyleSquare:
            p.drawRect(QRectF(x1 - half, y1 - half, s, s));
            break;
        case cMarker::markerStyleCross:
            p.drawLine(QPointF(x1, y1 - half), QPointF(x1, y1 + half));
            p.drawLine(QPointF(x1 - half, y1), QPointF(x1 + half, y1));
            break;
        // Other styles draw no symbol, but a text is still kept a full symbol size away from the
        // point.
        default:
            hGap = s;
            vGap = s;
            break;
        }
        if (!text.isEmpty()) {
            // For a circle of size 12 the gap is 6, so a text to the right starts 9 pixels from
            // the point and one above has its baseline 12 pixels over it.
            const double right = x1 + hGap + 3;
            const double left = x1 - hGap - 3 - w;
            const double centred = x1 - w / 2;
            const double above = y1 - vGap - 6;
            const double row = y1 + H / 2 - 3;
            const double below = y1 + vGap + H;
            QPointF at(centred, above);
            switch (location) {
            case cMarker::markerTextTopLeft: at = {left, above}; break;
            case cMarker::markerTextTop: at = {centred, above}; break;
            case cMarker::markerTextTopRight: at = {right, above}; break;
            case cMarker::markerTextLeft: at = {left, row}; break;
            case cMarker::markerTextMiddle: at = {centred, row}; break;
            case cMarker::markerTextRight: at = {right, row}; break;
            case cMarker::markerTextBottomLeft: at = {left, below}; break;
            case cMarker::markerTextBottom: at = {centred, below}; break;
            case cMarker::markerTextBottomRight: at = {right, below}; break;
            // Without a known location the text goes above the point, except for the min, left and
            // right styles, where it moves below, right and left of the symbol.
            default:
                if (marker->style() == cMarker::markerStyleMin)
                    at = {centred, below};
                else if (marker->style() == cMarker::markerStyleLeft)
                    at = {right, row};
                else if (marker->style() == cMarker::markerStyleRight)
                    at = {left, row};
                break;
            }
            p.setPen(colour);
            p.drawText(at, text);
        }
        p.restore();
        return;
    }

    const double x2 = markerPixelX(marker->x2());
    const double y2 = markerPixelY(marker->y2());
    // A Qt pen of width 0 still draws a one-pixel line, so a thickness of 0 has to switch the pen
    // off. A filled box then shows only its filling.
    if (marker->thickness() > 0)
        p.setPen(QPen(colour, marker->thickness()));
    else
        p.setPen(Qt::NoPen);
    if (marker->type() == cMarker::markerTypeLine) {
        p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    } else {
        // The corners may come in any order, so the box is normalised before it is filled. The
        // text positions below use the raw coordinates, taking the first corner as top left and
        // the second as bottom right.
        const QRectF box = QRectF(QPointF(x1, y1), QPointF(x2, y2)).normalized();
        if (marker->filled()) {
            QColor fill = colour;
            // The filling has a quarter of the marker colour's own opacity, so the traces in the
            // back buffer stay visible through it.
            fill.setAlphaF(colour.alphaF() * 0.25);
            p.fillRect(box, fill);
        }
        p.drawRect(box);
    }
    if (!text.isEmpty()) {
        const bool inside = marker->style() != cMarker::markerStyleNone;
        const double centred = (x1 + x2 - w) / 2;
        const double middle = (y1 + y2 + H) / 2 - 3;
        QPointF at(centred, middle);
        switch (location) {
        case cMarker::markerTextTopLeft: at = inside ? QPointF(x1 + 3, y1 + H) : QPointF(x1 - 3 - w, y1 - 6); break;
        case cMarker::markerTextTop: at = {centred, inside ? y1 + H : y1 - 6}; break;
        case cMarker::markerTextTopRight: at = inside ? QPointF(x2 - 3 - w, y1 + H) : QPointF(x2 + 3, y1 - 6); break;
        case cMarker::markerTextLeft: at = {inside ? x1 + 3 : x1 - 3 - w, middle}; break;
        case cMarker::markerTextRight: at = {inside ? x2 - 3 - w : x2 + 3, middle}; break;
        case cMarker::markerTextBottomLeft: at = inside ? QPointF(x1 + 3, y2 - 6) : QPointF(x1 - 3 - w, y2 + H); break;
        case cMarker::markerTextBottom: at = {centred, inside ? y2 - 6 : y2 + H}; break;
        case cMarker::markerTextBottomRight: at = inside ? QPointF(x2 - 3 - w, y2 - 6) : QPointF(x2 + 3, y2 + H); break;
        default: break; // middle
        }
        p.setPen(colour);
        p.drawText(at, text);
    }
    p.restore();
}

// ---------------------------------------------------------------------------
// Shaded area under a trace

QPainterPath talFastPlot::createFillPath(cTrace* trace, QPointF a, QPointF b)
{
    QPainterPath path;
    if (!trace || trace->count() < 1)
        return path;
    const double leftValue = toValueX(m_left);
    const double rightValue = toValueX(m_right);
    if (trace->lastX() < a.x() || trace->firstX() > b.x())
        return path;
    if ((a.x() < leftValue && b.x() < leftValue) || (a.x() > rightValue && b.x() > rightValue))
        return path;
    // The shaded range is the part common to a..b and the trace, so a must not lie right of b. If
    // the left plot edge cuts the start, end keeps its place even beyond the right edge: with a
    // window of 100 to 200 and a range of 50 to 300, start becomes 100, end stays 300, and the
    // loop below stops at the right edge.
    double start = std::max(a.x(), trace->firstX());
    double end = std::min(b.x(), trace->lastX());
    if (leftValue > start)
        start = leftValue;
    else
        end = std::min(end, rightValue);
    if (start > end)
        return path; // the trace ends before the plot begins
    // An end outside the trace has no value: the shading starts and ends on
    // the trace itself there.
    const double ya = a.y() == plot::kNoValue ? trace->valueAt(start) : a.y();
    const double yb = b.y() == plot::kNoValue ? trace->valueAt(end) : b.y();

    const double startPx = toPixelX(start);
    const double endPx = toPixelX(end);
    path.moveTo(startPx, m_bottom);
    path.lineTo(startPx, toPixelY(ya));
    const QVector<double>& xs = trace->x();
    const QVector<double>& ys = trace->y();
    // Thinning to about one point per pixel column keeps the path short without a visible
    // difference in most shapes; narrow peaks between the taken points are passed over.
    const int step = pointsPerPixel(*trace, m_xAxis->minimum, m_xAxis->maximum,
                                    double(m_right) - m_left);
    int i = trace->findIndex(start);
    // The path already begins at start, so a sample before it would make the outline run
    // backwards.
    if (xs[i] < start)
        ++i;
    for (; i < trace->count(); i += step) {
        const double px = toPixelX(xs[i]);
        if (px > m_right && endPx > m_right) {
            path.lineTo(m_right, toPixelY(trace->valueAt(rightValue)));
            break;
        }
        // The first sample past the end is replaced by the end point itself, so the shading stops
        // exactly at the end column.
        if (px > endPx) {
            path.lineTo(endPx, toPixelY(yb));
            break;
        }
        path.lineTo(px, toPixelY(ys[i]));
    }
    // The last point must be at the bottom: filling then closes the outline along the bottom edge,
    // and drawPowerIntegral reads this position to place its number.
    path.lineTo(endPx, m_bottom);
    return path;
}

// Walks along the path in steps of the given pixel length and sums the integral of x dy in axis
// units. The path need not be closed if its ends are at the same height, because the missing
// horizontal side adds nothing.
double talFastPlot::getPathArea(QPainterPath* path, double step)
{
    if (!path || path->isEmpty() || !(step > 0))
        return 0;
    const double length = path->length();
    // A path 5,000,000 pixels long with step 1 is sampled every 5 pixels instead.
    step = std::max(step, length / kMaxAreaSamples);
    auto value = [this](const QPointF& p) {
        // Only differences of y enter the sum, so the added origin cancels out. y grows downwards
        // here, which makes the area positive for a path that goes up on the left and down on the
        // right, as createFillPath builds it.
        return QPointF(p.x() / m_xScale + m_xOrigin, p.y() / m_yScale + m_yOrigin);
    };
    double sum = 0;
    QPointF previous = value(path->pointAtPercent(0));
    for (double at = step;; at += step) {
        // The last step is shortened to hit the end exactly: a length of 10 with step 4 is sampled
        // at 4, 8 and 10.
        const double l = std::min(at, length);
        const QPointF current = value(path->pointAtPercent(path->percentAtLength(l)));
        // Each term is twice the strip between the y axis and the segment, halved at the end. A
        // rectangle from x = 2 to 5 with height 4 gives -16 for the left side and 40 for the
        // right, so 24 / 2 = 12.
        sum += (previous.x() + current.x()) * (current.y() - previous.y());
        previous = current;
        if (l >= length)
            break;
    }
    return sum / 2;
}
