#include "talFastPlot.h"

#include "Globals.h"
#include "PlotConstants.h"
#include "cAxis.h"
#include "cTrace.h"
#include "cTraces.h"

#include <QDebug>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>
#include <limits>

talFastPlot::talFastPlot(cTraces* traces, bool passive, QWidget* parent)
    : QWidget(parent), m_passive(passive), m_traces(traces)
{
    Q_INIT_RESOURCE(PlotIcons);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::NoRole);
    setAutoFillBackground(true);
    m_buffer = QPixmap(size());

    if (m_traces) {
        connect(m_traces, SIGNAL(sigTraceAdded(int)), this, SLOT(slotTraceAdded(int)));
        connect(m_traces, SIGNAL(sigTracesCleared()), this, SLOT(slotTracesCleared()));
        connect(m_traces, SIGNAL(sigTraceCleared(int)), this, SLOT(slotTraceCleared(int)));
        connect(m_traces, SIGNAL(sigCurrentIndexChanged()), this, SLOT(slotHilitedChanged()));
    }

    m_xAxis.reset(new cAxis);
    m_yAxis.reset(new cAxis);
    setDefaultValues();

    if (m_passive) {
        m_title.clear();
        m_xAxis->setLabel(QString());
        m_yAxis->setLabel(QString());
        m_drawTicks = false;
        setMouseTracking(false);
        m_showCrosshair = false;
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    m_unitsX = 0;
    initXAxis();
    findData();
    scheduleInitZoomRect();

    m_yAxis->setLocked(false);
    renderBuffer();
    setMouseTracking(m_showCrosshair);
}

talFastPlot::~talFastPlot() = default;

void talFastPlot::initXAxis()
{
    QString label;
    if (!m_passive)
        label = m_unitsX != 0 ? tr("Frequency") : tr("Intensity");
    m_xAxis->initAxis(label, 0, 2000000, 0, m_unitsX != 0 ? 2000000 : 256, 0.001, false, 10);
}

void talFastPlot::scheduleInitZoomRect()
{
    if (!m_passive)
        QTimer::singleShot(0, this, &talFastPlot::initZoomRect);
}

talFastPlot::Layout talFastPlot::layout() const
{
    Layout l;
    l.top = m_top;
    l.bottom = m_bottom;
    l.middle = m_middle;
    l.left = m_left;
    l.right = m_right;
    l.xScale = m_xScale;
    l.yScale = m_yScale;
    l.xOrigin = m_xOrigin;
    l.yOrigin = m_yOrigin;
    l.valueHeight = m_valueHeight;
    l.valueSpan = m_valueSpan;
    l.frame = m_frame;
    return l;
}

// ---------------------------------------------------------------------------
// Settings

void talFastPlot::setDefaultValues()
{
    m_title.clear();
    m_fontSmoothing = true;
    m_lineSmoothing = true;
    m_drawTicks = true;
    m_allowClickLock = true;
    m_drawMaxMin = true;
    m_dragging = false;
    m_moved = false;
    m_action = 0;
    m_pendingAxisClick = 0;
    m_pressPoint = QPoint();
    m_currentPoint = QPoint();
    m_dragMode = dragModePan;

    m_foreColor = Qt::black;
    m_backColor = QColor("#333333");
    m_headerColor = Qt::darkGray;
    m_titleColor = Qt::white;
    m_gridColor = QColor("#505050");
    m_zoomColor = QColor(Qt::lightGray);
    m_zoomColor.setAlpha(48);
    m_axisLabelColor = Qt::white;
    m_hiliteColor = Qt::yellow;
    m_rangeMarkerColor = Qt::white;
    m_analysisMarkerColor = Qt::gray;
    m_fontTitle = g_font18;
    m_fontAxisLabel = g_font14;
    m_fontAxisValue = g_font10;
    m_fontMessage = g_font14;
    m_fontMarker = g_font10;
    m_rangeMarker0Color = QColor("#6eb5c0");
    m_rangeMarker1Color = QColor("#f3ebdd");
    m_markerSize = 12;

    m_xAxis->setMinimum(0);
    m_xAxis->setMaximum(256);
    m_xAxis->setLabel(tr("Intensity"));
    m_xAxis->setDefaultMin(0);
    m_xAxis->setDefaultMax(256);
    m_xAxis->setGridCount(15);
    m_yAxis->setMinimum(0);
    m_yAxis->setMaximum(100);
    m_yAxis->setLabel(tr("# of Pixels"));
    m_yAxis->setDefaultMin(0);
    m_yAxis->setDefaultMax(200000);

    m_mousePosition = QPoint(0, 0);
    m_showCrosshair = false;
    m_showPoints = false;
    m_unitsX = 0;
    m_unitsY = 0;
    m_activeRangeMarker = 0;
    m_zoomRect1 = QRectF();
    m_zoomRect2 = QRectF();
}

void talFastPlot::setXLabel(QString text) { m_xAxis->setLabel(text); }
void talFastPlot::setYLabel(QString text) { m_yAxis->setLabel(text); }
void talFastPlot::setXMin(double v) { m_xAxis->setMinimum(v); }
void talFastPlot::setXMax(double v) { m_xAxis->setMaximum(v); }
void talFastPlot::setYMin(double v) { m_yAxis->setMinimum(v); }
void talFastPlot::setYMax(double v) { m_yAxis->setMaximum(v); }

void talFastPlot::setFontAxisLabel(QFont f)
{
    m_fontAxisLabel = f;
    redraw();
}

void talFastPlot::setDragMode(talFastPlot::eDragOption mode)
{
    m_dragMode = mode;
    update();
}

void talFastPlot::setShowCrosshairs(bool on)
{
    if (m_passive || on == m_showCrosshair)
        return;
    m_showCrosshair = on;
    setMouseTracking(on);
    redraw();
}

void talFastPlot::setShowPoints(bool on)
{
    if (m_passive || on == m_showPoints)
        return;
    m_showPoints = on;
    redraw();
}

void talFastPlot::setMarkersDragging(int marker)
{
    m_activeRangeMarker = marker;
    redraw();
    emit evMarkersDragging(marker);
}

void talFastPlot::setRangeMarker(int marker)
{
    m_activeRangeMarker = marker > 1 ? 1 : 0;
    if (!m_dragging)
        update();
}

void talFastPlot::setChannels(QString text)
{
    m_channels.clear();
    if (!text.isEmpty()) {
        for (const QString& part : text.split(',')) {
            bool ok = false;
            const double v = part.toDouble(&ok);
            if (!ok || (m_unitsX == 0 && v == 0)) {
                qWarning() << "Plot channel ignored:" << part;
                continue;
            }
            m_channels.append(m_unitsX == 0 ? plot::kReciprocalScale / v : v);
        }
    }
    redraw();
}

void talFastPlot::setUnitsX(int units)
{
    m_unitsX = units;
    initXAxis();
    findData();
    scheduleInitZoomRect();
}

void talFastPlot::setUnitsY(int units)
{
    m_yAxis->setLocked(false);
    const int old = m_unitsY;
    m_unitsY = units;
    bool anyDrawn = false;
    if (m_traces)
        for (cTrace* t : m_traces->traceList())
            anyDrawn = anyDrawn || t->drawMe();
    if (units != old && anyDrawn)
        findData();
    else
        redraw();
}

// ---------------------------------------------------------------------------
// Trace set notifications

void talFastPlot::slotTracesCleared()
{
    m_zoomRect1 = QRectF();
    m_zoomRect2 = QRectF();
    redraw();
}

void talFastPlot::slotTraceCleared(int) { redraw(); }
void talFastPlot::slotHilitedChanged() { redraw(); }
void talFastPlot::slotTraceAdded(int) {}

// ---------------------------------------------------------------------------
// Windows

void talFastPlot::forcePaint() { redraw(); }

void talFastPlot::redraw()
{
    renderBuffer();
    update();
}

void talFastPlot::findData()
{
    const bool xFree = !m_xAxis->locked;
    const bool yFree = !m_yAxis->locked;
    if (!xFree && !yFree) {
        redraw();
        return;
    }
    double minX = 999999, maxX = -999999, minY = 999999, maxY = -999999;
    bool any = false;
    if (m_traces) {
        for (cTrace* t : m_traces->traceList()) {
            if (!t->drawMe())
                continue;
            any = true;
            if (xFree) {
                minX = std::min(minX, t->firstX());
                maxX = std::max(maxX, t->lastX());
            }
            if (yFree) {
                minY = std::min(minY, t->minY());
                maxY = std::max(maxY, t->maxY());
            }
        }
    }
    if (!any)
        return;
    if (yFree) {
        const double d = 0.1 * (maxY - minY);
        m_yAxis->setRange(std::max(minY - d, -80.0), maxY + d);
    }
    if (xFree) {
        const double d = 0.01 * (maxX - minX);
        m_xAxis->setRange(minX - d, maxX + d);
    }
    m_zoomHistory.clear();
    emit evClearZoom();
    windowChanged();
}

void talFastPlot::emitZoomRect(double x1, double y1, double x2, double y2)
{
    if (!isVisible())
        return;
    const double l = std::min(x1, x2) / m_xScale + m_xOrigin;
    const double r = std::max(x1, x2) / m_xScale + m_xOrigin;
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

void talFastPlot::zoomWindow()
{
    const double x1 = std::min(m_pressPoint.x(), m_currentPoint.x());
    const double x2 = std::max(m_pressPoint.x(), m_currentPoint.x());
    const double y1 = std::min(m_pressPoint.y(), m_currentPoint.y());
    const double y2 = std::max(m_pressPoint.y(), m_currentPoint.y());
    if (x2 - x1 >= 1 && y2 - y1 >= 1) {
        m_zoomHistory.push({m_xAxis->minimum, m_xAxis->maximum, m_yAxis->minimum, m_yAxis->maximum});
        if (!m_xAxis->locked)
            m_xAxis->setRange(toValueX(x1), toValueX(x2));
        if (!m_yAxis->locked)
            m_yAxis->setRange(toValueY(y2), toValueY(y1));
    }
    windowChanged();
}

void talFastPlot::zoomWindowOut()
{
    if (!m_zoomHistory.isEmpty()) {
        applyWindow(m_zoomHistory.pop());
        windowChanged();
    }
    if (m_zoomHistory.isEmpty())
        emit evClearZoom();
}

void talFastPlot::resetZoom()
{
    m_zoomHistory.clear();
    emit evClearZoom();
}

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

void talFastPlot::panAxis(cAxis& axis, double d)
{
    axis.setRange(axis.minimum + d, axis.maximum + d);
    redraw();
}

void talFastPlot::panUp() { panAxis(*m_yAxis, 1); }
void talFastPlot::panDown() { panAxis(*m_yAxis, -1); }
void talFastPlot::panLeft() { panAxis(*m_xAxis, 1); }
void talFastPlot::panRight() { panAxis(*m_xAxis, -1); }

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

bool talFastPlot::isInPlot(double x, double y) const
{
    return x >= m_left && x <= m_right && y >= m_top && y <= m_bottom;
}

// ---------------------------------------------------------------------------
// Events

void talFastPlot::resizeEvent(QResizeEvent*)
{
    m_buffer = QPixmap(size());
    renderBuffer();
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
    // No drag is started by this plot yet: a move only moves the crosshair.
    if (m_pendingAxisClick == 0)
        update();
}

void talFastPlot::enterEvent(QEvent*) { m_mouseLeft = false; }

void talFastPlot::leaveEvent(QEvent*)
{
    m_mouseLeft = true;
    update();
}
