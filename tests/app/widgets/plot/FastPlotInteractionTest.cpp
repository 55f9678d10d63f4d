// The plot's mouse and wheel gestures, played as event sequences on a shown
// plot of fixed size: each row of one table sets the plot up, plays its
// sequence and checks windows, history, locks, range-marker ends and the
// ev... signals. Pixel positions are taken from the plot's own layout.
#include "FastPlotFixtures.h"

#include "cAxis.h"
#include "cRangeMarker.h"
#include "cTraces.h"
#include "talFastPlot.h"

#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

#include <functional>
#include <memory>

using namespace fastplot;

namespace {

// Sends one mouse event the way the window system would.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
           Qt::MouseButtons held, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // The event position is widget-local and the global one is derived from it, so the two agree.
    // sendEvent delivers synchronously and takes no ownership, so the event can live on the stack
    // and its effects are visible when this helper returns.
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(at), button, held, mods);
    QApplication::sendEvent(w, &e);
}

// Qt reports the held buttons as they are after the event, so a press already lists the left
// button as held.
void press(QWidget* w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    mouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, mods);
}

void dragTo(QWidget* w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // A move is caused by no button, hence NoButton; the left button appears only in the held
    // state, which is what marks the move as part of a drag.
    mouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, mods);
}

void release(QWidget* w, QPoint at, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // By the same convention the released button is the cause but is no longer among the held
    // ones.
    mouse(w, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, mods);
}

// Both events go to the same pixel with no move between them, so anything that needs a pointer
// movement cannot be triggered by it.
void click(QWidget* w, QPoint at)
{
    press(w, at);
    release(w, at);
}

void wheel(QWidget* w, QPoint at, int delta)
{
    // The pixel delta stays empty and the step goes into the vertical angle delta. Qt counts that
    // in eighths of a degree, so 120 is one 15-degree notch of an ordinary wheel.
    QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, delta),
                  Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
}

// A copy of both axes' limits, so a window kept here does not change when the plot later pans or
// zooms.
struct Window
{
    double xMin, xMax, yMin, yMax;
};

Window windowOf(const talFastPlot& p)
{
    return {p.xAxis()->minimum, p.xAxis()->maximum, p.yAxis()->minimum, p.yAxis()->maximum};
}

// The comparison is exact on purpose of use: it serves rows where the window must stay untouched
// or be restored from stored values, so even a rounding error from panning there and back would
// count as a change.
bool sameWindow(const Window& a, const Window& b)
{
    return a.xMin == b.xMin && a.xMax == b.xMax && a.yMin == b.yMin && a.yMax == b.yMax;
}

// What a row works with: the plot, its trace set, the signals and the
// plot's geometry in pixels.
struct Bench
{
    // The pointers are borrowed: the plot, the traces and the spies are locals of gesture(), which
    // outlive the bench.
    talFastPlot* plot;
    cTraces* traces;
    // A copy taken before setUp runs. The conversions below therefore keep the scale the gesture
    // started with, even after a zoom has given the plot a new layout.
    talFastPlot::Layout l;
    // Filled in by gesture() after setUp and before play, so setUp must not read it.
    Window before;
    QSignalSpy* windowChanged;
    QSignalSpy* clearZoom;
    QSignalSpy* markerDragged;

    // The edges are fractional; these helpers cut them to whole pixels because mouse positions are
    // integers.
    int left() const { return int(l.left); }
    int right() const { return int(l.right); }
    int top() const { return int(l.top); }
    int bottom() const { return int(l.bottom); }
    int middleY() const { return int((l.top + l.bottom) / 2); }
    // Row height in the lower half of the plot, clear of the toolbar.
    int lowY() const { return int(l.top + 0.75 * (l.bottom - l.top)); }
    // Inverse of pixelX. With 0.5 pixels per unit and an origin of 20, column 40 gives 40 / 0.5 +
    // 20 = 100, and pixelX(100) gives (100 - 20) * 0.5 = 40 again.
    double valueX(double px) const { return px / l.xScale + l.xOrigin; }
    double pixelX(double v) const { return (v - l.xOrigin) * l.xScale; }
    // Pixel rows grow downwards and values upwards, so the row is subtracted and yOrigin is the
    // value at row 0. With 0.25 pixels per unit and an origin of 1200, row 100 gives 1200 - 400 =
    // 800.
    double valueY(double py) const { return l.yOrigin - py / l.yScale; }
    // Rounds to the nearest column and goes five pixels above the top edge, the strip where the
    // rows below grab the ends of a range marker.
    QPoint aboveAt(double px) const { return QPoint(int(px + 0.5), top() - 5); }
};

// One table row. gesture() calls setUp, then takes the baseline window and empties the spies, then
// calls play and check. Whatever setUp changes or emits is therefore not counted against the
// gesture.
struct Gesture
{
    const char* name;
    std::function<void(Bench&)> setUp;
    std::function<void(Bench&)> play;
    std::function<void(Bench&)> check;
};

// Stands in for a missing setUp, because calling an empty std::function throws.
void none(Bench&) {}

// Puts the ends of range marker 0 at two pixel columns.
void placeMarker0(Bench& b, double pxA, double pxB)
{
    // The columns are converted with the bench's layout, so this must run while the window is
    // still the one that layout was computed for.
    b.traces->rangeMarker(0)->setRange(b.valueX(pxA), b.valueX(pxB));
    b.plot->renderBuffer();
}

// The table is built on the first call and kept, so the references and row numbers used by
// gesture_data() and gesture() stay valid for the whole run.
const std::vector<Gesture>& gestures()
{
    static const std::vector<Gesture> table = {
        {"pan click without movement",
         none,
         [](Bench& b) {
             // Action 1 is the running pan. The press alone must not announce a window change,
             // which is why the count is checked before the release.
             press(b.plot, QPoint(300, b.lowY()));
             QCOMPARE(b.plot->action(), 1);
             QCOMPARE(b.windowChanged->count(), 0);
             release(b.plot, QPoint(300, b.lowY()));
         },
         [](Bench& b) {
             QVERIFY(sameWindow(windowOf(*b.plot), b.before));
             // The release of a pan emits the signal once even though the window is the same as
             // before.
             QCOMPARE(b.windowChanged->count(), 1);
             QCOMPARE(b.clearZoom->count(), 0);
             QCOMPARE(b.markerDragged->count(), 0);
             QCOMPARE(b.plot->zoomHistorySize(), 0);
             QVERIFY(!b.plot->isDragging());
         }},
        {"pan drag follows the pointer",
         none,
         [](Bench& b) {
             // The two moves add up to 50 pixels to the right and 20 up. The signal count is
             // checked before the release because the moves themselves must not emit it.
             press(b.plot, QPoint(300, b.lowY()));
             dragTo(b.plot, QPoint(320, b.lowY()));
             dragTo(b.plot, QPoint(350, b.lowY() - 20));
             QCOMPARE(b.windowChanged->count(), 0);
             release(b.plot, QPoint(350, b.lowY() - 20));
         },
         [](Bench& b) {
             // The pan is measured with the scale of the last redraw (the
             // y values' width moves the left edge).
             const talFastPlot::Layout now = b.plot->layout();
             // The content follows the pointer, so dragging right lowers the x minimum by 50
             // pixels' worth, and dragging up lowers the y maximum by 20 pixels' worth.
             QVERIFY(qAbs((b.before.xMin - b.plot->xAxis()->minimum) * now.xScale - 50) < 1e-6);
             QVERIFY(qAbs((b.before.yMax - b.plot->yAxis()->maximum) * now.yScale - 20) < 1e-6);
             // A pan shifts both limits by the same amount, so the span is unchanged.
             QVERIFY(qAbs(b.plot->xAxis()->getSpan() - (b.before.xMax - b.before.xMin)) < 1e-9);
             QCOMPARE(b.windowChanged->count(), 1);
         }},
        {"zoom box of 0 pixels height",
         [](Bench& b) { b.plot->setZoomMode(); },
         [](Bench& b) {
             // The positions share one row, giving a box 100 pixels wide and 0 high. Zooming to it
             // would leave the y axis without a span.
             press(b.plot, QPoint(200, b.lowY()));
             dragTo(b.plot, QPoint(260, b.lowY()));
             dragTo(b.plot, QPoint(300, b.lowY()));
             release(b.plot, QPoint(300, b.lowY()));
         },
         [](Bench& b) {
             // The empty box is dropped without a history entry, so there is nothing to zoom back
             // from, but the release still announces the window once.
             QCOMPARE(b.plot->zoomHistorySize(), 0);
             QVERIFY(sameWindow(windowOf(*b.plot), b.before));
             QCOMPARE(b.windowChanged->count(), 1);
         }},
        {"zoom box with Shift in pan mode",
         none,
         [](Bench& b) {
             // setZoomMode() is not called in this row: Shift alone turns the drag into a zoom
             // box.
             press(b.plot, QPoint(200, b.middleY()), Qt::ShiftModifier);
             dragTo(b.plot, QPoint(250, b.middleY() + 20), Qt::ShiftModifier);
             dragTo(b.plot, QPoint(300, b.lowY()), Qt::ShiftModifier);
             release(b.plot, QPoint(300, b.lowY()), Qt::ShiftModifier);
         },
         [](Bench& b) {
             QCOMPARE(b.plot->zoomHistorySize(), 1);
             // The columns of the box become the x limits and its upper row the y maximum. They
             // are converted with the layout from before the zoom, since the box was drawn on that
             // scale.
             QVERIFY(qAbs(b.plot->xAxis()->minimum - b.valueX(200)) < 1e-9);
             QVERIFY(qAbs(b.plot->xAxis()->maximum - b.valueX(300)) < 1e-9);
             QVERIFY(qAbs(b.plot->yAxis()->maximum - b.valueY(b.middleY())) < 1e-9);
             QVERIFY(qAbs(b.plot->yAxis()->minimum - b.valueY(b.lowY())) < 1e-9);
         }},
        {"zoom box with x locked zooms y only",
         [](Bench& b) {
             b.plot->setZoomMode();
             b.plot->xAxis()->setLocked(true);
         },
         [](Bench& b) {
             press(b.plot, QPoint(200, b.middleY()));
             dragTo(b.plot, QPoint(250, b.middleY() + 20));
             dragTo(b.plot, QPoint(300, b.lowY()));
             release(b.plot, QPoint(300, b.lowY()));
         },
         [](Bench& b) {
             // Changing one axis is enough for a history entry.
             QCOMPARE(b.plot->zoomHistorySize(), 1);
             QCOMPARE(b.plot->xAxis()->minimum, b.before.xMin);
             QCOMPARE(b.plot->xAxis()->maximum, b.before.xMax);
             QVERIFY(qAbs(b.plot->yAxis()->minimum - b.valueY(b.lowY())) < 1e-9);
             QVERIFY(b.plot->yAxis()->maximum < b.before.yMax);
         }},
        {"no zoom box with both axes locked",
         [](Bench& b) {
             b.plot->setZoomMode();
             b.plot->lockAll();
         },
         [](Bench& b) {
             press(b.plot, QPoint(200, b.middleY()));
             // With nothing left to zoom the press does not start a drag at all, so the following
             // move and release have no action to continue or finish.
             QVERIFY(!b.plot->isDragging());
             QCOMPARE(b.plot->action(), 0);
             dragTo(b.plot, QPoint(300, b.lowY()));
             release(b.plot, QPoint(300, b.lowY()));
         },
         [](Bench& b) {
             QCOMPARE(b.plot->zoomHistorySize(), 0);
             // Unlike the box of 0 height, where a drag did run, no signal is sent here.
             QCOMPARE(b.windowChanged->count(), 0);
             QVERIFY(sameWindow(windowOf(*b.plot), b.before));
         }},
        {"zoom back with one entry restores it and clears the zoom",
         [](Bench& b) {
             b.plot->setZoomMode();
             press(b.plot, QPoint(200, b.middleY()));
             dragTo(b.plot, QPoint(300, b.lowY()));
             release(b.plot, QPoint(300, b.lowY()));
             // The icon rectangles are set while painting. A direct repaint is immediate, whereas
             // a scheduled update would leave zoomBack null when the click needs its centre.
             b.plot->repaint(); // the toolbar now shows the zoom-back icon
             QCOMPARE(b.plot->zoomHistorySize(), 1);
             QVERIFY(!b.plot->toolbar().zoomBack.isNull());
             b.windowChanged->clear();
         },
         [](Bench& b) { click(b.plot, b.plot->toolbar().zoomBack.center()); },
         [](Bench& b) {
             QCOMPARE(b.plot->zoomHistorySize(), 0);
             // The expected window is written out because b.before was taken after setUp and so
             // holds the zoomed window, not the one the history must restore.
             QVERIFY(sameWindow(windowOf(*b.plot), {100, 1100, 100, 1100}));
             QCOMPARE(b.clearZoom->count(), 1);
             QCOMPARE(b.windowChanged->count(), 1);
             // Zooming back leaves the drag mode alone; only the window and the history change.
             QCOMPARE(b.plot->dragMode(), int(talFastPlot::dragModeZoom));
         }},
        {"toolbar drag-mode icon toggles the mode",
         [](Bench& b) { b.plot->repaint(); },
         [](Bench& b) { click(b.plot, b.plot->toolbar().dragMode.center()); },
         [](Bench& b) {
             // The plot starts in pan mode, so one click leads to zoom mode. The icon lies inside
             // the plot rectangle, hence the check that the click did not also start a drag.
             QCOMPARE(b.plot->dragMode(), int(talFastPlot::dragModeZoom));
             QVERIFY(!b.plot->isDragging());
         }},
        {"end A dragged past the right edge stays at its last inside value",
         [](Bench& b) { placeMarker0(b, b.left() + 100, b.left() + 200); },
         [](Bench& b) {
             press(b.plot, b.aboveAt(b.left() + 100));
             // Action 4 drags end A, and action 5 in the next row drags end B.
             QCOMPARE(b.plot->action(), 4);
             dragTo(b.plot, QPoint(b.right() - 50, b.top() - 5));
             // Five pixels beyond the edge the position is not taken over, so A keeps the value
             // from the previous move at 50 pixels inside.
             dragTo(b.plot, QPoint(b.right() + 5, b.top() - 5));
             release(b.plot, QPoint(b.right() + 5, b.top() - 5));
         },
         [](Bench& b) {
             QVERIFY(qAbs(b.traces->rangeValue(0) - b.valueX(b.right() - 50)) < 1e-9);
             // B does not follow, as the ends are not linked. A is now to the right of B, and the
             // two are not swapped: the plot is over 500 pixels wide, so right - 50 lies beyond
             // left + 200.
             QVERIFY(qAbs(b.traces->rangeValue(1) - b.valueX(b.left() + 200)) < 1e-9);
             // Two moves and a release give a single signal, and its argument is the number of the
             // end: 0 for A, 1 for B.
             QCOMPARE(b.markerDragged->count(), 1);
             QCOMPARE(b.markerDragged->at(0).at(0).toInt(), 0);
         }},
        {"end B drag sets B only",
         [](Bench& b) { placeMarker0(b, b.left() + 100, b.left() + 200); },
         [](Bench& b) {
             // The press is 10 pixels from B and 110 from A, so B is the end picked up.
             press(b.plot, b.aboveAt(b.left() + 210)); // within the 25-pixel zone
             QCOMPARE(b.plot->action(), 5);
             dragTo(b.plot, QPoint(b.left() + 250, b.top() - 5));
             // The release lies 50 pixels beyond the last move, and its position counts: B ends at
             // left + 300, not at left + 250.
             release(b.plot, QPoint(b.left() + 300, b.top() - 5));
         },
         [](Bench& b) {
             QVERIFY(qAbs(b.traces->rangeValue(0) - b.valueX(b.left() + 100)) < 1e-9);
             QVERIFY(qAbs(b.traces->rangeValue(1) - b.valueX(b.left() + 300)) < 1e-9);
             QCOMPARE(b.markerDragged->at(0).at(0).toInt(), 1);
         }},
        {"linked ends move together while both stay inside",
         [](Bench& b) {
             b.traces->rangeMarker(0)->setLinkRange(true);
             placeMarker0(b, b.left() + 100, b.left() + 200);
         },
         [](Bench& b) {
             // A is moved to right - 120. B keeps its distance of 100 pixels and lands at right -
             // 20, still inside.
             press(b.plot, b.aboveAt(b.left() + 100));
             dragTo(b.plot, QPoint(b.left() + 110, b.top() - 5));
             dragTo(b.plot, QPoint(b.right() - 120, b.top() - 5));
             release(b.plot, QPoint(b.right() - 120, b.top() - 5));
         },
         [](Bench& b) {
             QVERIFY(qAbs(b.pixelX(b.traces->rangeValue(0)) - (b.right() - 120)) < 1e-6);
             QVERIFY(qAbs(b.pixelX(b.traces->rangeValue(1)) - (b.right() - 20)) < 1e-6);
         }},
        {"linked ends stay when B would leave the plot",
         [](Bench& b) {
             b.traces->rangeMarker(0)->setLinkRange(true);
             placeMarker0(b, b.left() + 100, b.left() + 200);
         },
         [](Bench& b) {
             press(b.plot, b.aboveAt(b.left() + 100));
             // A itself would fit at right - 60, but B would come to right + 40. The move is
             // refused for both ends, so the distance between them is not squeezed.
             dragTo(b.plot, QPoint(b.right() - 60, b.top() - 5));
             release(b.plot, QPoint(b.right() - 60, b.top() - 5));
         },
         [](Bench& b) {
             QVERIFY(qAbs(b.pixelX(b.traces->rangeValue(0)) - (b.left() + 100)) < 1e-6);
             QVERIFY(qAbs(b.pixelX(b.traces->rangeValue(1)) - (b.left() + 200)) < 1e-6);
         }},
        {"Ctrl drag from 200 to 120 sets A above B",
         none,
         [](Bench& b) {
             // Action 3 is the drag that sets a new range: the press fixes end A and the pointer
             // carries end B.
             press(b.plot, QPoint(200, b.lowY()), Qt::ControlModifier);
             QCOMPARE(b.plot->action(), 3);
             dragTo(b.plot, QPoint(160, b.lowY()), Qt::ControlModifier);
             dragTo(b.plot, QPoint(120, b.lowY()), Qt::ControlModifier);
             release(b.plot, QPoint(120, b.lowY()), Qt::ControlModifier);
         },
         [](Bench& b) {
             QCOMPARE(b.traces->rangeValue(0), b.valueX(200));
             QCOMPARE(b.traces->rangeValue(1), b.valueX(120));
             // Dragging to the left leaves A with the larger value. The ends are not sorted, so
             // code reading a range cannot rely on A being the lower one.
             QVERIFY(b.traces->rangeValue(0) > b.traces->rangeValue(1));
             QCOMPARE(b.markerDragged->count(), 1);
             QCOMPARE(b.markerDragged->at(0).at(0).toInt(), 0);
             QVERIFY(sameWindow(windowOf(*b.plot), b.before));
         }},
        {"Ctrl drag with marker 1 active sets C and D",
         [](Bench& b) { b.plot->setRangeMarker(2); },
         [](Bench& b) {
             press(b.plot, QPoint(200, b.lowY()), Qt::ControlModifier);
             dragTo(b.plot, QPoint(300, b.lowY()), Qt::ControlModifier);
             release(b.plot, QPoint(300, b.lowY()), Qt::ControlModifier);
         },
         [](Bench& b) {
             // Ends are numbered across the markers: 0 and 1 belong to marker 0, 2 and 3 to marker
             // 1. The signal accordingly carries 2, the first end of marker 1.
             QCOMPARE(b.traces->rangeValue(2), b.valueX(200));
             QCOMPARE(b.traces->rangeValue(3), b.valueX(300));
             QCOMPARE(b.markerDragged->at(0).at(0).toInt(), 2);
         }},
        {"click left of the plot toggles the y lock",
         none,
         [](Bench& b) {
             click(b.plot, QPoint(b.left() - 10, b.middleY()));
             // Checked between the two clicks, because after the second one the lock is back in
             // its initial state and the final check alone would also pass if neither click
             // worked.
             QVERIFY(b.plot->yAxis()->locked);
             click(b.plot, QPoint(b.left() - 10, b.middleY()));
         },
         [](Bench& b) {
             QVERIFY(!b.plot->yAxis()->locked);
             QVERIFY(!b.plot->xAxis()->locked);
             QCOMPARE(b.plot->pendingAxisClick(), 0);
         }},
        {"press left of the plot released inside does nothing",
         none,
         [](Bench& b) {
             press(b.plot, QPoint(b.left() - 10, b.middleY()));
             // A press beside an axis is only remembered, with 2 for the area left of the plot;
             // the lock changes on a release in the same area.
             QCOMPARE(b.plot->pendingAxisClick(), 2);
             dragTo(b.plot, QPoint(300, b.lowY()));
             // Releasing inside drops the remembered click, and as no pan was started the window
             // stays and no signal is sent.
             release(b.plot, QPoint(300, b.lowY()));
         },
         [](Bench& b) {
             QVERIFY(!b.plot->yAxis()->locked);
             QVERIFY(!b.plot->xAxis()->locked);
             QVERIFY(sameWindow(windowOf(*b.plot), b.before));
             QCOMPARE(b.windowChanged->count(), 0);
         }},
        {"click below the plot toggles the x lock, right of it locks both",
         none,
         [](Bench& b) {
             click(b.plot, QPoint(300, b.bottom() + 5));
             QVERIFY(b.plot->xAxis()->locked);
             QVERIFY(!b.plot->yAxis()->locked);
             click(b.plot, QPoint(b.right() + 3, b.middleY())); // one locked: unlock both
             QVERIFY(!b.plot->xAxis()->locked);
             // Now neither axis is locked, so the same click that just unlocked locks both.
             click(b.plot, QPoint(b.right() + 3, b.middleY()));
         },
         [](Bench& b) {
             QVERIFY(b.plot->xAxis()->locked);
             QVERIFY(b.plot->yAxis()->locked);
         }},
        {"with y locked the wheel zooms x only",
         [](Bench& b) { b.plot->yAxis()->setLocked(true); },
         [](Bench& b) { wheel(b.plot, QPoint(300, b.lowY()), 120); },
         [](Bench& b) {
             // One notch takes 5 percent of the span from each side. The span of 1000 gives d = 50
             // and the window 150 .. 1050, although the pointer is not in the middle.
             const double d = 0.05 * (b.before.xMax - b.before.xMin);
             QVERIFY(qAbs(b.plot->xAxis()->minimum - (b.before.xMin + d)) < 1e-9);
             QVERIFY(qAbs(b.plot->xAxis()->maximum - (b.before.xMax - d)) < 1e-9);
             QCOMPARE(b.plot->yAxis()->minimum, b.before.yMin);
             QCOMPARE(b.plot->yAxis()->maximum, b.before.yMax);
             QCOMPARE(b.windowChanged->count(), 1);
         }},
        {"the wheel down zooms out and is ignored while dragging",
         none,
         [](Bench& b) {
             press(b.plot, QPoint(300, b.lowY()));
             // The button is still down, so this notch must change nothing. After the release the
             // wheel works again, and the negative delta widens the window.
             wheel(b.plot, QPoint(300, b.lowY()), 120);
             QVERIFY(sameWindow(windowOf(*b.plot), b.before));
             release(b.plot, QPoint(300, b.lowY()));
             wheel(b.plot, QPoint(300, b.lowY()), -120);
         },
         [](Bench& b) {
             QVERIFY(b.plot->xAxis()->minimum < b.before.xMin);
             QVERIFY(b.plot->yAxis()->maximum > b.before.yMax);
         }},
    };
    return table;
}

} // namespace

class FastPlotInteractionTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs gesture() once for each row added here. Only the index travels through the test
    // data, so Gesture needs no metatype registration.
    void gesture_data()
    {
        QTest::addColumn<int>("row");
        for (size_t i = 0; i < gestures().size(); ++i)
            QTest::newRow(gestures()[i].name) << int(i);
    }

    void gesture()
    {
        QFETCH(int, row);
        const Gesture& g = gestures()[size_t(row)];

        // Declared before the plot, which is given a pointer to it, so that it is destroyed after
        // the plot.
        cTraces traces;
        traces.addTrace(1, histogramTrace(), false, false);
        talFastPlot plot(&traces, false);
        // The rows use fixed columns such as 200 and 300, so they depend on this size.
        plot.resize(800, 400);
        plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        // Clear of the axes' absolute limits, so that a pan is not stopped.
        plot.xAxis()->setRange(100, 1100);
        plot.yAxis()->setRange(100, 1100);
        // The new ranges alone do not give the new scale; the layout copied into the bench below
        // must come from a rendering made after them.
        plot.renderBuffer();
        plot.repaint();

        QSignalSpy windowChanged(&plot, &talFastPlot::evWindowChanged);
        QSignalSpy clearZoom(&plot, &talFastPlot::evClearZoom);
        QSignalSpy markerDragged(&plot, &talFastPlot::evMarkerDragged);
        Bench b{&plot, &traces, plot.layout(), {}, &windowChanged, &clearZoom, &markerDragged};
        // The marker rows rely on this width, for example when they need right - 50 to lie beyond
        // left + 200.
        QVERIFY(b.l.right - b.l.left > 500);
        // A move to where the previous row left the pointer would be no
        // move (a button is held: without mouse tracking a bare move is
        // not delivered).
        dragTo(&plot, QPoint(1, 1));
        g.setUp(b);
        // A failing QCOMPARE or QVERIFY inside a row's function returns only from that function,
        // so the failure has to be noticed here to stop the row.
        if (QTest::currentTestFailed())
            return;
        // Taken after setUp, so the checks compare with the window the gesture really started
        // from.
        b.before = windowOf(plot);
        windowChanged.clear();
        clearZoom.clear();
        markerDragged.clear();
        g.play(b);
        if (QTest::currentTestFailed())
            return;
        g.check(b);
    }

    void doubleClickAboveAnEndSelectsIt()
    {
        cTraces traces;
        talFastPlot plot(&traces, false);
        plot.resize(800, 400);
        plot.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plot));
        plot.xAxis()->setRange(0, 1000);
        plot.renderBuffer();
        const talFastPlot::Layout l = plot.layout();
        auto value = [&](double px) { return px / l.xScale + l.xOrigin; };
        // Marker 1 gets ends 100 pixels apart, far enough for the click to belong clearly to one
        // of them.
        traces.rangeMarker(1)->setRange(value(l.left + 300), value(l.left + 400));
        QSignalSpy selected(&plot, &talFastPlot::evSetMarkerRange);
        // The handler logs this line. Qt Test also fails the test if the announced message never
        // arrives, so the pattern doubles as a check that the handler ran.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^markerD double clicked"));
        // Ten pixels right of the marker's second end and four above the plot. That end has number
        // 2 * 1 + 1 = 3, which the signal must carry.
        const QPoint at(int(l.left) + 410, int(l.top) - 4);
        mouse(&plot, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).toInt(), 3);
    }

    void zoomRectanglesAreAtLeast16By8Pixels()
    {
        cTraces traces;
        talFastPlot plot(&traces, false);
        plot.resize(800, 400);
        plot.xAxis()->setRange(0, 1000);
        plot.yAxis()->setRange(0, 1000);
        plot.renderBuffer();
        const talFastPlot::Layout l = plot.layout();
        // In values the rectangle is 0.1 by 0.1, less than a pixel on an axis of 1000 units in
        // this width. It is widened to the minimum size around its own centre at 500.05.
        plot.updateZoomRect1(QRectF(QPointF(500, 600), QPointF(500.1, 599.9)));
        QCOMPARE(plot.zoomRect1().width(), 16.0);
        QCOMPARE(plot.zoomRect1().height(), 8.0);
        QVERIFY(qAbs(plot.zoomRect1().center().x() - (500.05 - l.xOrigin) * l.xScale) < 1e-6);
        plot.updateZoomRect2(QRectF(QPointF(100, 900), QPointF(600, 100)));
        // This rectangle is larger than the minimum and keeps its true size. Its top is the larger
        // value, 900, and the pixel height still comes out positive.
        QVERIFY(qAbs(plot.zoomRect2().width() - 500 * l.xScale) < 1e-6);
        QVERIFY(qAbs(plot.zoomRect2().height() - 800 * l.yScale) < 1e-6);
    }
};

QTEST_MAIN(FastPlotInteractionTest)
#include "FastPlotInteractionTest.moc"
