// The plot widget: its window after construction and auto-fit, channels,
// and what the back buffer and the paint overlays show, checked at the
// positions the plot computed (read through layout()) rather than at
// font-dependent pixel numbers.
#include "FastPlotFixtures.h"

#include "Globals.h"
#include "cAxis.h"
#include "cMarker.h"
#include "cRangeMarker.h"
#include "cTrace.h"
#include "cTraces.h"
#include "talFastPlot.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace fastplot;

// Each test function runs on a fresh trace set made by init() and usually gets its plot from
// shownPlot(). The expected pixel positions are computed from the plot's layout, so the tests do
// not depend on the size of the installed fonts.
class FastPlotTest : public QObject
{
    Q_OBJECT

private:
    // Plots get a raw pointer to this set. They are locals of the test functions, so they are gone
    // before cleanup() deletes it.
    std::unique_ptr<cTraces> m_traces;

    // The caller owns the plot. It comes back shown and rendered, so its layout is valid straight
    // away; after a later change of range or traces the test has to render again.
    std::unique_ptr<talFastPlot> shownPlot(bool passive, QSize size)
    {
        auto plot = std::make_unique<talFastPlot>(m_traces.get(), passive);
        plot->resize(size);
        plot->show();
        // Only a warning, because QVERIFY contains a plain return and cannot be used in a function
        // that returns a value.
        if (!QTest::qWaitForWindowExposed(plot.get()))
            qWarning("plot window not exposed");
        plot->renderBuffer();
        return plot;
    }

private slots:
    // Qt Test calls init() before and cleanup() after each test function, so traces and marker
    // settings do not leak from one test into the next.
    void init() { m_traces = std::make_unique<cTraces>(); }
    void cleanup() { m_traces.reset(); }

    void newActivePlotHasTheHistogramDefaults()
    {
        auto plot = shownPlot(false, QSize(800, 400));
        const cAxis* x = plot->xAxis();
        const cAxis* y = plot->yAxis();
        QCOMPARE(x->minimum, 0.0);
        QCOMPARE(x->maximum, 256.0);
        QCOMPARE(x->grids, 50.0); // 25.6 is nearest to 20, which gives 12.8 divisions
        // Ten is the wanted number of divisions, from which the raw step 256 / 10 = 25.6 comes.
        // The chosen step of 50 gives only 256 / 50 = 5.12 of them.
        QCOMPARE(x->gridCount, 10);
        QCOMPARE(x->label, QString("Intensity"));
        QCOMPARE(y->minimum, 0.0);
        QCOMPARE(y->maximum, 100.0);
        // The default window is separate from the one shown at the start: the axis opens at 100
        // but its default maximum is 200000.
        QCOMPARE(y->defaultMax, 200000.0);
        QCOMPARE(y->label, QString("# of Pixels"));
        QVERIFY(!y->locked);
        QCOMPARE(plot->backColor(), QColor("#333333"));
        QCOMPARE(plot->gridColor(), QColor("#505050"));
        // An alpha of 48 out of 255 keeps the zoom rectangle translucent, so the traces stay
        // visible beneath it.
        QCOMPARE(plot->zoomColor().alpha(), 48);
        QCOMPARE(plot->rangeMarker0Color(), QColor("#6eb5c0"));
        QCOMPARE(plot->fontAxisValue(), g_font10);
        QCOMPARE(plot->fontTitle(), g_font18);
        QCOMPARE(plot->dragMode(), int(talFastPlot::dragModePan));
        QVERIFY(plot->drawTicks());
        QVERIFY(!plot->showCrosshairs());
        // Tracking stays off until the crosshair is switched on, so plain pointer moves cause no
        // events before that.
        QVERIFY(plot->hasMouseTracking() == false);
    }

    void findDataFitsTheDrawnTraces()
    {
        auto plot = shownPlot(false, QSize(800, 400));
        m_traces->addTrace(0, histogramTrace(), false, false);
        // The spies are connected after the plot is set up, so they count only what findData()
        // itself emits.
        QSignalSpy changed(plot.get(), &talFastPlot::evWindowChanged);
        QSignalSpy cleared(plot.get(), &talFastPlot::evClearZoom);
        QSignalSpy zoomRect(plot.get(), &talFastPlot::evZoomRect);
        plot->findData();
        // y: -80 .. 5500 clamped to the absolute minimum 0; x: -2.55 .. 257.55.
        QCOMPARE(plot->yAxis()->minimum, 0.0);
        QCOMPARE(plot->yAxis()->maximum, 5500.0);
        QCOMPARE(plot->xAxis()->minimum, 0.0);
        // The upper x limit keeps its margin of 1 percent, 255 + 2.55, whereas the lower one was
        // cut at 0.
        QVERIFY(qAbs(plot->xAxis()->maximum - 257.55) < 1e-9);
        // Both axes changed, yet the change is announced once, not once per axis.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(cleared.count(), 1);
        QCOMPARE(zoomRect.count(), 1);
        // The rectangle is given in values with the larger y on top, so top is 5500, bottom is 0
        // and its height is negative. Code using it must not assume a normalized rectangle.
        const QRectF r = zoomRect.first().first().toRectF();
        QVERIFY(qAbs(r.left() - 0) < 1e-6 && qAbs(r.right() - 257.55) < 1e-6);
        QVERIFY(qAbs(r.top() - 5500) < 1e-6 && qAbs(r.bottom() - 0) < 1e-6);
    }

    void findDataLeavesLockedAxesAndEmptySetsAlone()
    {
        auto plot = shownPlot(false, QSize(800, 400));
        m_traces->addTrace(0, histogramTrace(), false, false);
        // With both axes locked there is nothing to fit, and the missing signal shows that the
        // call ends without announcing a change.
        plot->lockAll();
        QSignalSpy changed(plot.get(), &talFastPlot::evWindowChanged);
        plot->findData();
        QCOMPARE(plot->yAxis()->maximum, 100.0);
        QCOMPARE(plot->xAxis()->maximum, 256.0);
        QCOMPARE(changed.count(), 0);

        // One axis locked: only the other one fits.
        plot->xAxis()->setLocked(false);
        plot->findData();
        QCOMPARE(plot->yAxis()->maximum, 100.0);
        QVERIFY(qAbs(plot->xAxis()->maximum - 257.55) < 1e-9);

        plot->unlockAll();
        // Limits unlike both the default and the fitted window, so a fit that ran by mistake would
        // be seen.
        plot->xAxis()->setRange(10, 20);
        // With its only trace hidden the set offers no data to fit, which is treated like an empty
        // set: the window stays.
        m_traces->trace(0)->setDrawMe(false);
        plot->findData();
        QCOMPARE(plot->xAxis()->minimum, 10.0);
        QCOMPARE(plot->xAxis()->maximum, 20.0);
        QCOMPARE(plot->yAxis()->maximum, 100.0);
        // The count covers three calls: none with both axes locked, one when x was fitted, none
        // without a drawn trace.
        QCOMPARE(changed.count(), 1);
    }

    void channelsAreConvertedToTheXUnits()
    {
        auto plot = shownPlot(false, QSize(800, 400));
        // In wavelength units a channel is converted by 299792.458 / value, so 193.1 becomes about
        // 1552.52. The larger input gives the smaller result.
        plot->setChannels("193.1,193.2");
        QCOMPARE(plot->channels().size(), 2);
        QVERIFY(qAbs(plot->channels()[0] - 1552.525) < 1e-3);
        QVERIFY(qAbs(plot->channels()[1] - 1551.721) < 1e-3);
        const QColor line = plot->rangeMarker0Color();
        // Both channels lie far outside 0 .. 256, so no pixel of the line colour may appear in the
        // frame.
        QCOMPARE(count(plot->grab().toImage(), plot->layout().frame, line), 0);

        // 299792.458 / 1500 = 199.86 lies inside 0 .. 256: one vertical line.
        plot->setChannels("1500, x, 0");
        QCOMPARE(plot->channels().size(), 1);
        const QImage shown = plot->grab().toImage();
        // The column is found with the same formula the layout uses. The rectangle below is three
        // pixels wide to allow for one pixel of rounding, and stops two rows short of the frame
        // lines.
        const int px = int((199.861638 - plot->layout().xOrigin) * plot->layout().xScale);
        const QRect column(px - 1, plot->layout().frame.top() + 2, 3,
                           plot->layout().frame.height() - 4);
        // Nearly one coloured pixel per row is required, which a continuous vertical line gives
        // and a few stray pixels do not.
        QVERIFY(count(shown, column, line) >= column.height() - 2);

        plot->setChannels(QString());
        QVERIFY(plot->channels().isEmpty());

        plot->setUnitsX(1);
        QCOMPARE(plot->xAxis()->label, QString("Frequency"));
        QCOMPARE(plot->xAxis()->maximum, 2000000.0);
        // In frequency units the number is already in the axis' own scale, so it is kept as typed.
        plot->setChannels("193.1");
        // value(0) returns 0 for an empty list, so a lost channel shows up as a failed comparison
        // and not as an out-of-range access.
        QCOMPARE(plot->channels().value(0), 193.1);
    }

    void windowSlotsDriveBothAxes()
    {
        auto plot = shownPlot(false, QSize(640, 360));
        QSignalSpy changed(plot.get(), &talFastPlot::evWindowChanged);
        QSignalSpy cleared(plot.get(), &talFastPlot::evClearZoom);
        // Locked for the zoom steps, so that one plot shows both the axis that follows and the one
        // that stays.
        plot->yAxis()->setLocked(true);
        plot->zoomIn();
        // Zooming in takes 5 percent of the span from each side: 0.05 * 256 = 12.8 gives 12.8 ..
        // 243.2.
        QVERIFY(qAbs(plot->xAxis()->minimum - 12.8) < 1e-9);
        QCOMPARE(plot->yAxis()->maximum, 100.0); // locked
        plot->zoomOut();
        // Zooming out undoes the step exactly: the span of 230.4 divided by 0.9 is 256 again.
        // Adding 5 percent of the smaller span to each side would reach only 254.72.
        QVERIFY(qAbs(plot->xAxis()->maximum - 256) < 1e-9);
        QCOMPARE(changed.count(), 2);

        plot->panLeft();
        // panLeft() raises the limits, here the minimum from 0 to 1.
        QVERIFY(qAbs(plot->xAxis()->minimum - 1) < 1e-9);
        plot->setDefaultWindow();
        // The panned window becomes the default, so the reset below must return to 1 and not to
        // the 0 the plot started with.
        QVERIFY(qAbs(plot->xAxis()->defaultMin - 1) < 1e-9);
        plot->xAxis()->setRange(50, 60);
        plot->resetWindow(); // unlocks both and goes back to the default window
        QVERIFY(!plot->yAxis()->locked);
        QVERIFY(qAbs(plot->xAxis()->minimum - 1) < 1e-9);
        // The count runs from the start of the test, so it also shows that zooming and panning did
        // not send this signal.
        QCOMPARE(cleared.count(), 1);

        // External zoom windows are at least 16 x 8 pixels; clearing the set drops them.
        plot->updateZoomRect1(QRectF(QPointF(100, 50), QPointF(100.001, 50)));
        QCOMPARE(plot->zoomRect1().width(), 16.0);
        QCOMPARE(plot->zoomRect1().height(), 8.0);
        m_traces->clearTraces();
        QVERIFY(plot->zoomRect1().isNull());

        QSignalSpy dragging(plot.get(), &talFastPlot::evMarkersDragging);
        plot->setMarkersDragging(1);
        // setMarkersDragging() takes the number of a marker, so 1 selects marker 1.
        // setRangeMarker() below takes the number of an end: 3 is the second end of marker 1.
        QCOMPARE(plot->activeRangeMarker(), 1);
        QCOMPARE(dragging.count(), 1);
        plot->setRangeMarker(0);
        QCOMPARE(plot->activeRangeMarker(), 0);
        plot->setRangeMarker(3);
        QCOMPARE(plot->activeRangeMarker(), 1);
        plot->toggleDragMode();
        QCOMPARE(plot->dragMode(), int(talFastPlot::dragModeZoom));
    }

    void layoutFollowsTheFontMetrics()
    {
        auto plot = shownPlot(false, QSize(640, 360));
        const talFastPlot::Layout l = plot->layout();
        const QFontMetricsF value(g_font10);
        const QFontMetricsF label(g_font14);
        const double H = value.height();
        const double S = value.horizontalAdvance("0000.000");
        // With a value height H of 16 the top edge is at 8 + 15 = 23. Half a text height is kept
        // free so that the topmost y value, centred on the edge, is not cut off.
        QVERIFY(qAbs(l.top - (H / 2 + 15)) < 1e-3);
        // One and a half heights are reserved for the values and the same for the label. With H =
        // 16 and a label height of 22 the bottom edge is at 360 - 24 - 33 = 303.
        QVERIFY(qAbs(l.bottom - (360 - 1.5 * H - 1.5 * label.height())) < 1e-3);
        QVERIFY(qAbs(l.right - (640 - S / 2)) < 1e-3);
        // The left margin is the wider of the two end values of the y axis, with two dashes as
        // spacing, plus the height of the label font. Other y limits can therefore move the left
        // edge.
        const double left = qMax(value.horizontalAdvance("0--"), value.horizontalAdvance("100--")) +
                            label.height();
        QVERIFY(qAbs(l.left - left) < 1e-3);
        QVERIFY(qAbs(l.xScale - (l.right - l.left) / 256) < 1e-6);
        // xOrigin is the value at pixel column 0, not at the left edge of the plot. This checks
        // that the axis minimum lands on the edge, and the next line does the same for the y
        // maximum and the top.
        QVERIFY(qAbs((0 - l.xOrigin) * l.xScale - l.left) < 1e-3);
        QVERIFY(qAbs((l.yOrigin - 100) * l.yScale - l.top) < 1e-3);

        // The frame in the buffer sits on the computed edges.
        const QImage buffer = plot->backBuffer().toImage();
        const QRect f = l.frame;
        // The width is cut after the subtraction. With edges at 50.6 and 610.4 it is int(559.8) =
        // 559, so the frame ends at column 609 although int(l.right) is 610.
        QCOMPARE(f, QRect(int(l.left), int(l.top), int(l.right - l.left), int(l.bottom - l.top)));
        // The middle of the frame is the value 50 of 0 .. 100, where a grid line may lie. Three
        // rows lower the sampled pixels belong to the frame alone.
        const int row = f.top() + f.height() / 2 + 3;
        QCOMPARE(QColor(buffer.pixel(f.left(), row)), plot->foreColor());
        // An outline drawn with a one-pixel pen has its right line at left + width, one column
        // beyond QRect::right().
        QCOMPARE(QColor(buffer.pixel(f.left() + f.width(), row)), plot->foreColor());
        QCOMPARE(QColor(buffer.pixel(f.left() + 8, f.top())), plot->foreColor());
        QCOMPARE(QColor(buffer.pixel(f.left() + 8, f.top() + 1)), plot->backColor());
        // Above the frame the buffer is transparent; the background colour fills only the plot
        // rectangle.
        QCOMPARE(qAlpha(buffer.pixel(f.left() + 8, f.top() - 1)), 0);
        // A grid line at 50 and none at 25.
        const int at50 = int((50 - l.xOrigin) * l.xScale);
        // With a step of 50 the value 25 is half way between two lines, so this column must be
        // free of the grid colour.
        const int at25 = int((25 - l.xOrigin) * l.xScale);
        const QRect near50(at50 - 1, f.top() + 3, 3, 1);
        // Three columns are searched, since the line may be rounded to a neighbouring pixel.
        QVERIFY(count(buffer, near50, plot->gridColor()) >= 1);
        QCOMPARE(count(buffer, QRect(at25 - 1, f.top() + 3, 3, 1), plot->gridColor()), 0);
    }

    void gridsOffShowsOnlyTheEndValuesOnX()
    {
        auto plot = shownPlot(false, QSize(640, 360));
        const double H = plot->layout().valueHeight;
        // A box 24 pixels wide and one text height tall that stands on the given baseline, centred
        // on the column where a value is printed.
        auto valueBand = [&](double px, double baseline) {
            return QRect(int(px) - 12, int(baseline - H), 24, int(H));
        };
        const talFastPlot::Layout l = plot->layout();
        const double at100 = (100 - l.xOrigin) * l.xScale;
        QImage buffer = plot->backBuffer().toImage();
        // Proves that the value 100 is printed with the grid on; without this the zero expected
        // further down could come from looking in the wrong place.
        QVERIFY(count(buffer, valueBand(at100, l.bottom + H + 3), Qt::white, 120) > 0);

        plot->xAxis()->setDrawGrids(false);
        plot->renderBuffer();
        buffer = plot->backBuffer().toImage();
        QCOMPARE(count(buffer, valueBand(at100, l.bottom + H + 3), Qt::white, 120), 0);
        // With the grid off the two end values remain and sit on a lower baseline, 1.5 * H below
        // the edge instead of H + 3. For H = 16 that is 24 pixels instead of 19.
        QVERIFY(count(buffer, valueBand(l.left, l.bottom + 1.5 * H), Qt::white, 120) > 0);
        QVERIFY(count(buffer, valueBand(l.right, l.bottom + 1.5 * H), Qt::white, 120) > 0);
        // No vertical grid line is left inside the plot.
        const QRect row(l.frame.left() + 2, l.frame.top() + 3, l.frame.width() - 4, 1);
        // A single row across the frame crosses any vertical line. It stops two pixels short of
        // both sides to leave out the frame itself.
        QCOMPARE(count(buffer, row, plot->gridColor()), 0);
    }

    void passivePlotDrawsOnlyItsCurrentTraceInWhite()
    {
        m_traces->addTrace(1, histogramTrace(), false, false);
        auto other = histogramTrace();
        other->setColor(Qt::red);
        m_traces->addTrace(2, other, false, false);
        auto plot = shownPlot(true, QSize(400, 200));
        // Mouse events pass through a passive plot to the widget beneath it, so it can neither be
        // panned nor zoomed by hand.
        QVERIFY(plot->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(plot->xAxis()->label.isEmpty());
        QVERIFY(plot->yAxis()->label.isEmpty());
        plot->setShowCrosshairs(true);
        // The request is ignored, as the crosshair belongs to plots that receive the mouse.
        QVERIFY(!plot->showCrosshairs());
        plot->findData();
        plot->renderBuffer();
        const QImage buffer = plot->backBuffer().toImage();
        const QRect f = plot->layout().frame;
        int outside = 0;
        // Scans the buffer pixel by pixel for paint outside the frame. The frame is enlarged by
        // one to the right and bottom because its outline is drawn there.
        for (int y = 0; y < buffer.height(); ++y)
            for (int x = 0; x < buffer.width(); ++x)
                if (!f.adjusted(0, 0, 1, 1).contains(x, y) && qAlpha(buffer.pixel(x, y)) != 0)
                    ++outside;
        QCOMPARE(outside, 0); // no labels, values or lock icons
        QVERIFY(count(buffer, f, Qt::white) > 50);
        // The second trace is red and must be missing altogether. Green is how an active plot
        // draws its current trace, so none of it may appear either.
        QCOMPARE(count(buffer, f, Qt::red), 0);
        QCOMPARE(count(buffer, f, Qt::green), 0);
        // Grabbing runs the paint code, which is where the toolbar rectangles would be set. They
        // must still be null afterwards.
        plot->grab();
        QVERIFY(plot->toolbar().dragMode.isNull());
        QVERIFY(plot->toolbar().zoomIn.isNull());
        QVERIFY(plot->toolbar().findData.isNull());
    }

    void activePlotDrawsTheCurrentTraceGreenAndTheToolbar()
    {
        m_traces->addTrace(1, histogramTrace(), false, false);
        auto other = constantTrace(256, 1000);
        other->setColor(Qt::red);
        m_traces->addTrace(2, other, false, false);
        // Built here and not by shownPlot(), so that the toolbar can be looked at before the first
        // paint, while its rectangles are still null.
        talFastPlot plot(m_traces.get(), false);
        QVERIFY(plot.toolbar().dragMode.isNull());
        plot.resize(640, 360);
        plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        plot.findData();
        const QImage shown = plot.grab().toImage();
        const talFastPlot::Layout l = plot.layout();
        QVERIFY(count(shown, l.frame, Qt::green) > 50);
        QVERIFY(count(shown, l.frame, Qt::red) > 50);
        // Left edge of the rightmost icon. The icons are 66 pixels wide and follow without gaps to
        // the left: with l.right = 610 they start at 535, 469, 403 and 337.
        const int f = int(l.right - 75);
        const int top = int(l.top);
        // A QRect made from two points includes both, so f .. f + 65 is 66 columns and the next
        // icon ends at f - 1 without overlapping.
        QCOMPARE(plot.toolbar().dragMode, QRect(QPoint(f, top), QPoint(f + 65, top + 50)));
        QCOMPARE(plot.toolbar().zoomIn, QRect(QPoint(f - 66, top), QPoint(f - 1, top + 50)));
        QCOMPARE(plot.toolbar().zoomOut, QRect(QPoint(f - 132, top), QPoint(f - 67, top + 50)));
        QCOMPARE(plot.toolbar().findData, QRect(QPoint(f - 198, top), QPoint(f - 133, top + 50)));
        // The zoom-back icon exists only while the history has an entry, and no zoom has been made
        // here.
        QVERIFY(plot.toolbar().zoomBack.isNull());
        // The icons come from the compiled-in pictures.
        const QRect icon(plot.toolbar().zoomIn.left() + 25, top + 17, 16, 16);
        QVERIFY(count(shown, icon, QColor("#d0d0d0"), 40) > 10);
        // Lock icons beside both axes, the x one switching with the lock.
        const QRect xLock(int(l.right - 15), plot.height() - 33, 16, 16);
        const QImage unlocked = plot.backBuffer().toImage().copy(xLock);
        QVERIFY(count(unlocked, unlocked.rect(), QColor("#707070"), 30) > 5);
        plot.xAxis()->setLocked(true);
        // The lock icons are part of the back buffer, so a change of the lock becomes visible only
        // after rendering again.
        plot.renderBuffer();
        const QImage locked = plot.backBuffer().toImage().copy(xLock);
        QVERIFY(count(locked, locked.rect(), QColor("#b0b0b0"), 30) > 20);
    }

    void crosshairFollowsTheMouse()
    {
        auto plot = shownPlot(false, QSize(640, 360));
        plot->setShowCrosshairs(true);
        // Without tracking Qt delivers moves only while a button is held, and the crosshair could
        // not follow a free pointer.
        QVERIFY(plot->hasMouseTracking());
        const talFastPlot::Layout l = plot->layout();
        const QColor line("#707070");
        const int y = int(l.top + 40);
        // The area of the value beside the line, just above the bottom edge. With a value height
        // of 20 it starts 17 rows above the edge and is 12 rows tall.
        auto textBox = [&](int mx) {
            return QRect(mx + 1, int(l.bottom - 3 - l.valueHeight * 0.7), 30, int(l.valueHeight * 0.6));
        };
        const int x1 = int(l.left + 100), x2 = int(l.left + 300);
        moveMouse(plot.get(), QPoint(x1, y));
        QImage shown = plot->grab().toImage();
        // One column of 20 rows; 18 matching pixels are enough, so a small gap is tolerated.
        QVERIFY(count(shown, QRect(x1, int(l.top) + 2, 1, 20), line) >= 18);
        QVERIFY(count(shown, textBox(x1), plot->titleColor(), 120) > 5);
        QCOMPARE(count(shown, textBox(x2), plot->titleColor(), 120), 0);

        moveMouse(plot.get(), QPoint(x2, y));
        shown = plot->grab().toImage();
        // The line at the old column must be gone: the crosshair is painted over the buffer and
        // not into it, so it leaves no trail.
        QCOMPARE(count(shown, QRect(x1, int(l.top) + 2, 1, 20), line), 0);
        QVERIFY(count(shown, QRect(x2, int(l.top) + 2, 1, 20), line) >= 18);
        QCOMPARE(count(shown, textBox(x1), plot->titleColor(), 120), 0);
        QVERIFY(count(shown, textBox(x2), plot->titleColor(), 120) > 5);

        // Outside the plot rectangle, or after leaving, there is no crosshair.
        QEvent leave(QEvent::Leave);
        // Sent directly, so the test does not depend on where the real pointer is.
        QApplication::sendEvent(plot.get(), &leave);
        shown = plot->grab().toImage();
        QCOMPARE(count(shown, QRect(x2, int(l.top) + 2, 1, 20), line), 0);
    }

    void narrowPlotDrawsNothing()
    {
        // In 40 pixels the margins for values and label use up the whole width, so no drawable
        // column remains between left and right.
        auto plot = shownPlot(false, QSize(40, 300));
        const talFastPlot::Layout l = plot->layout();
        QVERIFY(l.right - l.left < 1);
        QVERIFY(l.bottom > l.top); // layout computed
        const QImage buffer = plot->backBuffer().toImage();
        // Every pixel must be transparent: at this width not even the frame, the labels or the
        // background are drawn.
        for (int y = 0; y < buffer.height(); ++y)
            for (int x = 0; x < buffer.width(); ++x)
                QCOMPARE(qAlpha(buffer.pixel(x, y)), 0);
        plot->grab(); // overlays draw nothing either, and nothing fails
        QVERIFY(plot->toolbar().dragMode.isNull());
    }

    void powerIntegralShadesTheRangeUnderTheTrace()
    {
        auto plot = shownPlot(false, QSize(640, 360));
        m_traces->addTrace(1, constantTrace(256, 50), false, false);
        cRangeMarker* marker = m_traces->rangeMarker(0);
        marker->setRange(50, 150);
        marker->setShowPowerIntegral(true);
        plot->renderBuffer();
        const talFastPlot::Layout l = plot->layout();
        // Converts a point in values to a pixel of the picture. It captures the layout read after
        // rendering, so it is valid only while the window stays the same.
        auto pixelAt = [&](const QImage& image, double x, double y) {
            return QColor(image.pixel(int((x - l.xOrigin) * l.xScale),
                                      int((l.yOrigin - y) * l.yScale)));
        };
        QImage shown = plot->grab().toImage();
        // The point lies between the marker ends 50 and 150 and below the trace at 50, so it must
        // be shaded. At 103 it also keeps clear of the grid line at 100.
        QVERIFY(pixelAt(shown, 103, 33).lightness() > plot->backColor().lightness() + 20);
        // Same height under the trace but right of the marker's range, so the plain background
        // must show.
        QCOMPARE(pixelAt(shown, 203, 33), plot->backColor());

        QPainterPath path = plot->createFillPath(m_traces->trace(1), QPointF(50, 50), QPointF(150, 50));
        // The area is in axis units, not pixels: 100 wide and 50 high gives 5000, with 2 percent
        // or 100 allowed for the sampling at the ends.
        QVERIFY(qAbs(plot->getPathArea(&path, 1) - 100 * 50) < 100 * 50 * 0.02);
        // Beside the trace, or with both ends left of the window: nothing.
        QVERIFY(plot->createFillPath(m_traces->trace(1), QPointF(300, 1), QPointF(400, 1)).isEmpty());
        plot->xAxis()->setRange(100, 200);
        plot->renderBuffer();
        // The window now starts at 100, so both ends, 10 and 60, lie left of it and no path is
        // built even though the trace has data there.
        QVERIFY(plot->createFillPath(m_traces->trace(1), QPointF(10, 50), QPointF(60, 50)).isEmpty());
        // A null path counts as an area of 0, so the caller need not test the pointer first.
        QCOMPARE(plot->getPathArea(nullptr, 1), 0.0);
    }

    void powerIntegralShadingIsSkippedForLongPaths()
    {
        auto plot = shownPlot(false, QSize(1400, 300));
        m_traces->addTrace(1, constantTrace(4096, 50), false, false);
        cRangeMarker* marker = m_traces->rangeMarker(0);
        marker->setRange(1, 250);
        marker->setShowPowerIntegral(true);
        plot->renderBuffer();
        QPainterPath path = plot->createFillPath(m_traces->trace(1), QPointF(1, 50), QPointF(250, 50));
        // The precondition of the check below: with fewer elements the missing shading would prove
        // nothing about long paths. It also shows that the path itself is still built and only its
        // drawing is left out.
        QVERIFY(path.elementCount() >= 1000);
        const talFastPlot::Layout l = plot->layout();
        const QImage shown = plot->grab().toImage();
        // The same point is shaded in the previous test, so the background colour here is due to
        // the length of the path.
        QCOMPARE(QColor(shown.pixel(int((103 - l.xOrigin) * l.xScale), int((l.yOrigin - 33) * l.yScale))),
                 plot->backColor());
    }

    void markersAreDrawnOnlyInsideThePlot()
    {
        auto plot = shownPlot(false, QSize(640, 360));
        const talFastPlot::Layout l = plot->layout();
        QImage image(plot->size(), QImage::Format_ARGB32);
        // Each call starts on black and draws one marker with its own painter. The painter is
        // destroyed when the lambda returns, so the image is complete before pixels are read.
        auto paint = [&](const cMarker& marker) {
            image.fill(Qt::black);
            QPainter p(&image);
            plot->drawMarker(&p, &marker, Qt::red);
        };
        auto px = [&](double x) { return int((x - l.xOrigin) * l.xScale); };
        auto py = [&](double y) { return int((l.yOrigin - y) * l.yScale); };

        paint(cMarker(cMarker::markerTypeMarker, cMarker::markerStyleCircle, true, 1, 100, 50, 0, 0,
                      cMarker::markerTextRight, "Avg= 1.000"));
        // The 9 by 9 square around the point has 81 pixels; more than 40 in red means a filled
        // symbol, not a thin outline.
        QVERIFY(count(image, QRect(px(100) - 4, py(50) - 4, 9, 9), Qt::red) > 40);
        // The text lies right of the symbol, on its row.
        QVERIFY(count(image, QRect(px(100) + 9, py(50) - 8, 40, 12), Qt::red, 120) > 5);

        paint(cMarker(cMarker::markerTypeMarker, cMarker::markerStyleCircle, true, 1, 300, 50, 0, 0,
                      cMarker::markerTextRight, "outside"));
        // The x value 300 is beyond the maximum of 256. The text is dropped along with the symbol,
        // so the whole image stays free of red.
        QCOMPARE(count(image, image.rect(), Qt::red, 120), 0);

        // The lowest and highest doubles stand for the plot's edges.
        const double lowest = std::numeric_limits<double>::lowest();
        const double highest = std::numeric_limits<double>::max();
        paint(cMarker(cMarker::markerTypeLine, cMarker::markerStyleNone, false, 1, lowest, 50, highest,
                      50, cMarker::markerTextDefault, QString()));
        // Scaled like normal values these ends would be far beyond any pixel range. Red just
        // inside both edges shows that they were replaced by the plot's borders.
        QCOMPARE(QColor(image.pixel(int(l.left) + 1, py(50))), QColor(Qt::red));
        QCOMPARE(QColor(image.pixel(int(l.right) - 1, py(50))), QColor(Qt::red));

        paint(cMarker(cMarker::markerTypeBox, cMarker::markerStyleNone, true, 0, 50, 80, 150, 20,
                      cMarker::markerTextDefault, QString()));
        const QColor inside(image.pixel(px(100), py(50)));
        // The point is the centre of the box from 50, 80 to 150, 20. On black a translucent red
        // gives a dark red, so the range excludes both an empty box and an opaque one.
        QVERIFY(inside.red() > 40 && inside.red() < 90 && inside.green() == 0);
    }
};

QTEST_MAIN(FastPlotTest)
#include "FastPlotTest.moc"
