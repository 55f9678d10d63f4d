// How the plot reacts to the mouse and the wheel: pan, zoom box and its
// history, range selection with Ctrl, dragging the range-marker ends, the
// axis-lock clicks beside the plot and the toolbar icons, together with the
// zoom, pan and lock slots these gestures drive.
#include "talFastPlot.h"

#include "cAxis.h"
#include "cRangeMarker.h"
#include "cTraces.h"

#include <QDebug>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// A range-marker end is hit when the pointer is strictly within this many
// pixels of it, horizontally.
constexpr double kEndHitDistance = 25;
// A drag counts as moved once the pointer left the press by more than this.
constexpr int kMoveThreshold = 2;

} // namespace

// ---------------------------------------------------------------------------
// Zoom and pan

void talFastPlot::emitZoomRect(double x1, double y1, double x2, double y2)
{
    if (!isVisible())
        return;
    const double l = std::min(x1, x2) / m_xScale + m_xOrigin;
    const double r = std::max(x1, x2) / m_xScale + m_xOrigin;
    // Unlike the x pair above, the y pair is not sorted: y1 becomes top() as it comes.
    // emitWindow() passes the axis maximum there, so the rectangle carries the larger value at the
    // top and has a negative height.
    const double t = m_yOrigin - y1 / m_yScale;
    const double b = m_yOrigin - y2 / m_yScale;
    emit evZoomRect(QRectF(QPointF(l, t), QPointF(r, b)));
}

void talFastPlot::emitWindow()
{
    emitZoomRect(toPixelX(m_xAxis->minimum), toPixelY(m_yAxis->maximum),
                 toPixelX(m_xAxis->maximum), toPixelY(m_yAxis->minimum));
}

void talFastPlot::initZoomRect() { emitWindow(); }

// After a change of window: redraw and announce the new window.
void talFastPlot::windowChanged()
{
    redraw();
    emit evWindowChanged();
    emitWindow();
}

// Sets the ranges only; the caller has to redraw and announce the window, as zoomWindowOut() does
// through windowChanged().
void talFastPlot::applyWindow(const ZoomWindow& w)
{
    m_xAxis->setRange(w.xMin, w.xMax);
    m_yAxis->setRange(w.yMin, w.yMax);
}

void talFastPlot::zoomIn()
{
    m_xAxis->zoomIn();
    m_yAxis->zoomIn();
    windowChanged();
}

void talFastPlot::zoomOut()
{
    m_xAxis->zoomOut();
    m_yAxis->zoomOut();
    windowChanged();
}

// Makes the box between press point and current point the new window. A box thinner than one pixel
// in either direction changes neither ranges nor history, yet windowChanged() still runs.
void talFastPlot::zoomWindow()
{
    const double x1 = std::min(m_pressPoint.x(), m_currentPoint.x());
    const double x2 = std::max(m_pressPoint.x(), m_currentPoint.x());
    const double y1 = std::min(m_pressPoint.y(), m_currentPoint.y());
    const double y2 = std::max(m_pressPoint.y(), m_currentPoint.y());
    if (x2 - x1 >= 1 && y2 - y1 >= 1) {
        // Push before the setRange() calls, since they replace the very limits that
        // zoomWindowOut() has to bring back.
        m_zoomHistory.push({m_xAxis->minimum, m_xAxis->maximum, m_yAxis->minimum, m_yAxis->maximum});
        if (!m_xAxis->locked)
            m_xAxis->setRange(toValueX(x1), toValueX(x2));
        // Pixel y grows downwards, so the lower edge y2 gives the minimum: a box from y 50 to y
        // 200 becomes the range toValueY(200) to toValueY(50).
        if (!m_yAxis->locked)
            m_yAxis->setRange(toValueY(y2), toValueY(y1));
    }
    windowChanged();
}

// Goes back one zoom box per call. After two boxes, the first call restores the window before the
// second box, and the second call restores the initial one and emits evClearZoom, because the
// stack has just become empty. With nothing to pop, only the signal is sent.
void talFastPlot::zoomWindowOut()
{
    if (!m_zoomHistory.isEmpty()) {
        applyWindow(m_zoomHistory.pop());
        windowChanged();
    }
    if (m_zoomHistory.isEmpty())
        emit evClearZoom();
}

// Forgets the windows to go back to but leaves the current window as it is.
void talFastPlot::resetZoom()
{
    m_zoomHistory.clear();
    emit evClearZoom();
}

// Converts a rectangle in axis values to pixels and keeps it at least 16 by 8 pixels, grown around
// its centre, so a tiny zoom area stays visible. A rectangle 4 pixels wide centred on x 100
// becomes 92 to 108. Without normalized(), a negative height would pass for a small one and be
// replaced by 8.
QRectF talFastPlot::zoomPixels(const QRectF& rect) const
{
    QRectF p = QRectF(QPointF(toPixelX(rect.left()), toPixelY(rect.top())),
                      QPointF(toPixelX(rect.right()), toPixelY(rect.bottom())))
                   .normalized();
    const QPointF c = p.center();
    if (p.width() < 16)
        p = QRectF(c.x() - 8, p.top(), 16, p.height());
    if (p.height() < 8)
        p = QRectF(p.left(), c.y() - 4, p.width(), 8);
    return p;
}

void talFastPlot::updateZoomRect1(QRectF rect)
{
    m_zoomRect1 = zoomPixels(rect);
    redraw();
}

void talFastPlot::updateZoomRect2(QRectF rect)
{
    m_zoomRect2 = zoomPixels(rect);
    redraw();
}

// Shifts both limits by d axis units, so the span stays the same.
void talFastPlot::panAxis(cAxis& axis, double d)
{
    axis.setRange(axis.minimum + d, axis.maximum + d);
    redraw();
}

void talFastPlot::panUp() { panAxis(*m_yAxis, 1); }
void talFastPlot::panDown() { panAxis(*m_yAxis, -1); }
// The sign applies to the window, not to the curves: raising the x range by 1 slides the curves to
// the left.
void talFastPlot::panLeft() { panAxis(*m_xAxis, 1); }
void talFastPlot::panRight() { panAxis(*m_xAxis, -1); }

// Hands the axes the whole distance from the press point, not the step since the last move, which
// is why the press must call setPanOrigin() first. With m_xScale at 10, a pointer 50 pixels right
// of the press gives 5 units. The y difference is reversed because pixel y grows downwards.
void talFastPlot::panGraph()
{
    if (!m_xAxis->locked)
        m_xAxis->shiftPan((m_currentPoint.x() - m_pressPoint.x()) / m_xScale);
    if (!m_yAxis->locked)
        m_yAxis->shiftPan((m_pressPoint.y() - m_currentPoint.y()) / m_yScale);
    redraw();
    emitWindow();
}

void talFastPlot::setDefaultWindow()
{
    m_xAxis->storeDefaultWindow();
    m_yAxis->storeDefaultWindow();
    redraw();
    emit evWindowChanged();
}

// The history goes too, so that stepping back cannot return to a window from before the reset.
void talFastPlot::resetWindow()
{
    m_xAxis->setLocked(false);
    m_yAxis->setLocked(false);
    m_xAxis->resetWindow();
    m_yAxis->resetWindow();
    m_zoomHistory.clear();
    emit evClearZoom();
    redraw();
    emit evWindowChanged();
}

void talFastPlot::lockAll()
{
    m_xAxis->setLocked(true);
    m_yAxis->setLocked(true);
    redraw();
}

void talFastPlot::unlockAll()
{
    m_xAxis->setLocked(false);
    m_yAxis->setLocked(false);
    redraw();
}

// Takes effect at the next press: a running drag keeps the action stored in m_action.
void talFastPlot::toggleDragMode()
{
    m_dragMode = m_dragMode == dragModePan ? dragModeZoom : dragModePan;
    update();
}

void talFastPlot::setZoomMode()
{
    m_dragMode = dragModeZoom;
    update();
}

void talFastPlot::setPanMode()
{
    m_dragMode = dragModePan;
    update();
}


// ---------------------------------------------------------------------------
// Range-marker ends

int talFastPlot::endNear(int x) const
{
    // Returns the end under pixel x, or -1. Ends 0 and 1 belong to marker 0, ends 2 and 3 to
    // marker 1, hence end / 2; disabled markers are skipped. The lowest-numbered end within reach
    // wins, not the nearest.
    if (!m_traces)
        return -1;
    for (int end = 0; end < 4; ++end) {
        if (!m_traces->rangeMarker(end / 2)->isEnabled())
            continue;
        const double px = toPixelX(m_traces->rangeValue(end));
        if (px - kEndHitDistance < x && x < px + kEndHitDistance)
            return end;
    }
    return -1;
}

// The action tells the move and release handlers what the drag does: 1 pans, 2 draws a zoom box, 3
// draws a new marker range, and 4 to 7 drag marker end 0 to 3.
void talFastPlot::startDrag(int action, const QPoint& at)
{
    m_action = action;
    m_pressPoint = at;
    m_currentPoint = at;
    m_dragging = true;
    m_moved = false;
}

// Grabs the marker end near x, or starts drawing a new range if there is none. An end of 0 or more
// also proves that m_traces is set, as endNear() returns -1 without it.
void talFastPlot::pressMarkerHandle(int x, int y)
{
    const int end = endNear(x);
    if (end < 0) {
        startDrag(3, QPoint(x, y));
        return;
    }
    // The press x holds the end that stays where it is.
    const int marker = end / 2;
    m_action = 4 + end;
    // end ^ 1 is the partner end of the same marker: 0 and 1 swap, and so do 2 and 3.
    m_pressPoint.setX(int(toPixelX(m_traces->rangeValue(end ^ 1))));
    m_pressPoint.setY(y);
    m_activeRangeMarker = marker;
    m_currentPoint = QPoint(x, y);
    m_dragging = true;
    m_moved = false;
    redraw();
    emit evMarkersDragging(marker);
}

void talFastPlot::dragMarker()
{
    if (!m_traces || m_action < 4 || m_action > 7)
        return;
    const int x = m_currentPoint.x();
    const int end = m_action - 4;
    const int marker = end / 2;
    auto inside = [this](double px) { return px >= m_left && px <= m_right; };

    cRangeMarker* active = m_traces->rangeMarker(m_activeRangeMarker);
    if (active->linkRange()) {
        // The ends of a linked marker move together, and only as long as
        // both stay on the plot; the other marker's ends stay put.
        if (marker != m_activeRangeMarker)
            return;
        const double dragged = toPixelX(m_traces->rangeValue(end));
        // The partner keeps its pixel distance: with the dragged end at 200, its partner at 300
        // and the pointer at 230, the partner goes to 230 - 200 + 300 = 330.
        const double other = x - dragged + toPixelX(m_traces->rangeValue(end ^ 1));
        if (!inside(other) || !inside(x))
            return;
        if (end % 2 == 0)
            active->setRange(toValueX(x), toValueX(other));
        else
            active->setRange(toValueX(other), toValueX(x));
        redraw();
        return;
    }
    // Positions off the plot are ignored, not clamped, so the end stays at the last accepted
    // place.
    if (!inside(x))
        return;
    cRangeMarker* rm = m_traces->rangeMarker(marker);
    if (end % 2 == 0)
        rm->setRangeA(toValueX(x));
    else
        rm->setRangeB(toValueX(x));
    redraw();
}

// ---------------------------------------------------------------------------
// Events

void talFastPlot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int x = event->pos().x();
    const int y = event->pos().y();
    const bool above = y < m_top;
    const bool anyEnabled = m_traces && m_traces->anyRangeMarkerEnabled();

    if (above && anyEnabled) {
        const int end = endNear(x);
        if (end >= 0) {
            m_dragging = true;
            emit evSetMarkerRange(end);
        }
    }

    const QPoint at(x, y);
    // The icons are tested before the strip above the plot, so an icon lying there gets the click
    // instead of starting a range drag.
    if (m_toolbar.findData.contains(at)) {
        findData();
        return;
    }
    if (m_toolbar.zoomIn.contains(at)) {
        zoomIn();
        return;
    }
    if (m_toolbar.zoomOut.contains(at)) {
        zoomOut();
        return;
    }
    if (m_toolbar.zoomBack.contains(at)) {
        zoomWindowOut();
        return;
    }
    if (m_toolbar.dragMode.contains(at)) {
        toggleDragMode();
        return;
    }

    if (above) {
        if (anyEnabled)
            pressMarkerHandle(x, y);
        return;
    }

    // The area code is 4 below, 2 left and 3 right of the plot; below is tested first and so wins
    // in the corners. The press only notes the area, and the lock changes on release if the
    // pointer is still on that side.
    int area = 0;
    if (y > m_bottom)
        area = 4;
    else if (x < m_left)
        area = 2;
    else if (x > m_right)
        area = 3;
    if (area != 0) {
        if (m_allowClickLock)
            m_pendingAxisClick = area;
        return;
    }

    const Qt::KeyboardModifiers mods = event->modifiers();
    // Ctrl counts only while the active marker is enabled; otherwise the press falls through to
    // zoom or pan. Only x is compared with the ends, so they can be grabbed at any height in the
    // plot.
    if ((mods & Qt::ControlModifier) && m_traces &&
        m_traces->rangeMarker(m_activeRangeMarker)->isEnabled()) {
        pressMarkerHandle(x, y);
    } else if (m_dragMode == dragModeZoom || (mods & Qt::ShiftModifier)) {
        // With both axes locked a zoom box could change nothing, so no drag begins.
        if (!m_xAxis->locked || !m_yAxis->locked)
            startDrag(2, at);
    } else {
        startDrag(1, at);
        m_xAxis->setPanOrigin();
        m_yAxis->setPanOrigin();
    }
}

void talFastPlot::mouseMoveEvent(QMouseEvent* event)
{
    // The last position seen by any plot: a move to it again is no move.
    static QPoint lastSeen(std::numeric_limits<int>::min(), 0);
    const QPoint pos = event->pos();
    if (pos == lastSeen)
        return;
    lastSeen = pos;
    m_mousePosition = pos;

    if (!m_dragging) {
        if (m_pendingAxisClick == 0)
            update();
        return;
    }
    m_currentPoint = pos;
    // m_moved stays set once the threshold is passed, even if the pointer comes back. Three pixels
    // in one direction are enough, two are not.
    if (std::abs(m_currentPoint.x() - m_pressPoint.x()) > kMoveThreshold ||
        std::abs(m_currentPoint.y() - m_pressPoint.y()) > kMoveThreshold)
        m_moved = true;
    if (m_action >= 4 && m_action <= 7) {
        if (m_moved)
            dragMarker();
    } else if (m_action == 1) {
        // Panning does not wait for m_moved; it follows from the first pixel.
        panGraph();
    } else {
        update();
    }
}

void talFastPlot::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->pos();
    if (m_dragging) {
        m_dragging = false;
        m_currentPoint = pos;
        switch (m_action) {
        case 1:
            panGraph();
            emit evWindowChanged();
            break;
        case 2:
            if (m_moved)
                zoomWindow();
            else
                update();
            break;
        case 3:
            // A purely vertical drag is left out, since it would set a range of zero width.
            if (m_moved && m_currentPoint.x() != m_pressPoint.x() && m_traces) {
                const int marker = m_activeRangeMarker == 1 ? 1 : 0;
                m_traces->rangeMarker(marker)->setRange(toValueX(m_pressPoint.x()),
                                                        toValueX(m_currentPoint.x()));
                redraw();
                // The signal carries an end number, as in the cases below: 0 or 2, the first end
                // of the marker.
                emit evMarkerDragged(marker == 1 ? 2 : 0);
            } else {
                update();
            }
            break;
        case 4:
        case 5:
        case 6:
        case 7:
            if (m_moved) {
                dragMarker();
                emit evMarkerDragged(m_action - 4);
            } else {
                update();
            }
            break;
        default:
            update();
            break;
        }
        // Cleared only after the switch, because dragMarker() and the evMarkerDragged argument
        // still read it.
        m_action = 0;
    } else if (m_pendingAxisClick == 2 && pos.x() < m_left) {
        m_yAxis->toggleLock();
        redraw();
    } else if (m_pendingAxisClick == 3 && pos.x() > m_right) {
        // Locks both axes only if both are free; if even one is locked, both are released.
        const bool lock = !m_xAxis->locked && !m_yAxis->locked;
        m_xAxis->setLocked(lock);
        m_yAxis->setLocked(lock);
        redraw();
    } else if (m_pendingAxisClick == 4 && pos.y() > m_bottom) {
        m_xAxis->toggleLock();
        redraw();
    }
    // Reset on every left release, so a click that ended elsewhere cannot toggle a lock later.
    m_pendingAxisClick = 0;
}

void talFastPlot::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || event->pos().y() >= m_top || !m_traces ||
        !m_traces->anyRangeMarkerEnabled())
        return;
    const int end = endNear(event->pos().x());
    if (end < 0)
        return;
    static const char* const names[4] = {"markerA", "markerB", "markerC", "markerD"};
    qDebug().noquote() << QStringLiteral("%1 double clicked at %2 (%3)")
                              .arg(QLatin1String(names[end]))
                              .arg(event->pos().x())
                              .arg(m_traces->rangeValue(end));
    emit evSetMarkerRange(end);
}

void talFastPlot::wheelEvent(QWheelEvent* event)
{
    // Zooming during a drag would change the scale under the press point and the pan origin.
    if (m_dragging)
        return;
    if (!rect().contains(event->position().toPoint()))
        return;
    if (event->angleDelta().y() > 0)
        zoomIn();
    else
        zoomOut();
}

void talFastPlot::enterEvent(QEvent*) { m_mouseLeft = false; }

void talFastPlot::leaveEvent(QEvent*)
{
    // No move event follows once the pointer is outside, so the repaint has to be requested here.
    m_mouseLeft = true;
    update();
}
