/*
 * Shows a trace set by way of a pixmap buffer: redraw() runs renderBuffer and then asks Qt for a
 * repaint. findData fits the unlocked axes to the traces that are drawn and ends in windowChanged.
 * Clearing traces or changing the current one reaches the plot through signals of the set, whereas
 * units have to be given through setUnitsX and setUnitsY. By then the set must have converted its
 * traces, because findData takes their limits as they are.
 */
#include "talFastPlot.h"

#include "Globals.h"
#include "PlotConstants.h"
#include "cAxis.h"
#include "cTrace.h"
#include "cTraces.h"

#include <QDebug>
#include <QTimer>

#include <algorithm>

talFastPlot::talFastPlot(cTraces* traces, bool passive, QWidget* parent)
    : QWidget(parent), m_passive(passive), m_traces(traces)
{
    // Registers the PlotIcons resources explicitly, which Qt needs when they are linked in from a
    // static library.
    Q_INIT_RESOURCE(PlotIcons);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::NoRole);
    setAutoFillBackground(true);
    m_buffer = QPixmap(size());

    if (m_traces) {
        connect(m_traces, &cTraces::sigTraceAdded, this, &talFastPlot::slotTraceAdded);
        connect(m_traces, &cTraces::sigTracesCleared, this, &talFastPlot::slotTracesCleared);
        connect(m_traces, &cTraces::sigTraceCleared, this, &talFastPlot::slotTraceCleared);
        connect(m_traces, &cTraces::sigCurrentIndexChanged, this, &talFastPlot::slotHilitedChanged);
    }

    // Both axes must exist before setDefaultValues and initXAxis, which dereference them.
    m_xAxis.reset(new cAxis);
    m_yAxis.reset(new cAxis);
    setDefaultValues();

    // Has to follow setDefaultValues, which sets the axis labels and turns the ticks on.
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
    // A passive plot keeps an empty label here, so a later unit change does not bring back the one
    // the constructor removed.
    if (!m_passive)
        label = m_unitsX != 0 ? tr("Frequency") : tr("Intensity");
    m_xAxis->initAxis(label, 0, 2000000, 0, m_unitsX != 0 ? 2000000 : 256, 0.001, false, 10);
}

void talFastPlot::scheduleInitZoomRect()
{
    // A zero timer runs initZoomRect once control is back in the event loop, after the calling
    // code has finished. With this as context object, the call is dropped if the widget is
    // destroyed first.
    if (!m_passive)
        QTimer::singleShot(0, this, &talFastPlot::initZoomRect);
}

// Returns a copy of the plot geometry, which does not follow later changes. The name hides
// QWidget::layout(), so the Qt layout manager must be asked for with the class name in front.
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
    // Alpha 48 of 255 is about 19 percent opacity, so the curves stay visible under the zoom
    // colour.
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

// None of these six setters calls redraw(), so several can be set in a row and shown by one
// forcePaint().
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
    // Without tracking, Qt sends move events only while a button is held, and the crosshair could
    // not follow a free mouse.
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

// Replaces the channel list with the numbers of a comma-separated text; an empty text just clears
// it.
void talFastPlot::setChannels(QString text)
{
    m_channels.clear();
    if (!text.isEmpty()) {
        for (const QString& part : text.split(',')) {
            bool ok = false;
            const double v = part.toDouble(&ok);
            // Zero is refused while m_unitsX is 0 because the conversion below divides by it. A
            // part that is no number, such as the empty one after a trailing comma, is skipped and
            // the others are kept.
            if (!ok || (m_unitsX == 0 && v == 0)) {
                qWarning() << "Plot channel ignored:" << part;
                continue;
            }
            // Channels are stored in the reciprocal unit whichever unit is shown: 500 becomes
            // kReciprocalScale / 500 with m_unitsX 0 and stays 500 otherwise. That is why
            // setUnitsX can leave the list alone.
            m_channels.append(m_unitsX == 0 ? plot::kReciprocalScale / v : v);
        }
    }
    redraw();
}

void talFastPlot::setUnitsX(int units)
{
    // Must be set before initXAxis, which chooses label and range by it.
    m_unitsX = units;
    initXAxis();
    findData();
    scheduleInitZoomRect();
}

void talFastPlot::setUnitsY(int units)
{
    // Unlocked first, since findData leaves a locked axis as it is and the old y range would not
    // fit the new unit.
    m_yAxis->setLocked(false);
    const int old = m_unitsY;
    m_unitsY = units;
    bool anyDrawn = false;
    if (m_traces)
        for (cTrace* t : m_traces->traceList())
            anyDrawn = anyDrawn || t->drawMe();
    // findData returns without drawing when no trace is drawn, so that case has to go through
    // redraw().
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
    // With both axes locked there is nothing to fit, but the caller still gets a fresh picture.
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
    // Without a drawn trace the start values would make a reversed window, so the axes keep their
    // ranges.
    if (!any)
        return;
    if (yFree) {
        // Adds a tenth of the span on both sides but never starts below -80: traces from 0 to 100
        // give -10 to 110, and traces from -75 to 5 give -80 instead of -83, up to 13.
        const double d = 0.1 * (maxY - minY);
        m_yAxis->setRange(std::max(minY - d, -80.0), maxY + d);
    }
    if (xFree) {
        // The x margin is one hundredth of the span: 400 to 900 gives 395 to 905.
        const double d = 0.01 * (maxX - minX);
        m_xAxis->setRange(minX - d, maxX + d);
    }
    m_zoomHistory.clear();
    emit evClearZoom();
    windowChanged();
}

bool talFastPlot::isInPlot(double x, double y) const
{
    // The edges count as inside.
    return x >= m_left && x <= m_right && y >= m_top && y <= m_bottom;
}

// ---------------------------------------------------------------------------
// Events

void talFastPlot::resizeEvent(QResizeEvent*)
{
    // A new QPixmap has undefined content, so renderBuffer must fill it before it is shown. No
    // update() is needed, as Qt sends a paint event after a resize.
    m_buffer = QPixmap(size());
    renderBuffer();
}
