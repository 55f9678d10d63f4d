// The small widgets: clickable label, list with Delete, jumping slider, tab
// widget's resize signal, dock panel and the square busy indicator.

#include "DockWidget.h"
#include "WidgetTestSupport.h"
#include "myTabWidget.h"
#include "talBusy.h"
#include "talLabel.h"
#include "talListWidget.h"
#include "talSlider.h"

#include <QStyleOptionSlider>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

using namespace widgettest;

// Drives the small widgets with synthesized mouse, key, wheel and close events and checks what
// they report through signals, properties or painted pixels. A test builds its widget on the
// stack, sets a starting state, attaches a QSignalSpy where signals matter, sends the events and
// compares, so no state passes from one test to the next. Qt Test runs the private slots in
// declared order and calls a slot with a _data twin once per row of that table. The slider tests
// share one probe class and set-up function, and the busy tests mostly step the animation by hand.
class SmallWidgetsTest : public QObject
{
    Q_OBJECT

private slots:
    void labelReportsLeftPressesOnly();

    void listDeleteReportsRows_data();
    void listDeleteReportsRows();
    void lockedListIgnoresDelete();
    void listKeysDoNotMoveTheRow();

    void sliderGroovePress_data();
    void sliderGroovePress();
    void sliderHandlePressDoesNotJump();
    void sliderReleaseWithoutDragIsSilent();

    void tabWidgetSignalsBeforeItsLayout();

    void dockTitleStyleAndFeatures();
    void dockRefusesClose();
    void dockWheelOpacity();

    void busyFrames();
    void busyIdleInvisible();
    void busyStates();
};

void SmallWidgetsTest::labelReportsLeftPressesOnly()
{
    // Selectable text makes the label handle mouse presses itself, so the test covers reporting in
    // that mode too. No release is sent: the left press alone has to raise the signal.
    talLabel label;
    label.setText("12.5 um");
    label.setTextInteractionFlags(Qt::TextSelectableByMouse);
    label.resize(100, 20);
    QSignalSpy clicked(&label, &talLabel::sigLabelClicked);
    QTest::mousePress(&label, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mousePress(&label, Qt::MiddleButton, {}, QPoint(5, 5));
    QCOMPARE(clicked.count(), 0);
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(clicked.count(), 1);
}

void SmallWidgetsTest::listDeleteReportsRows_data()
{
    QTest::addColumn<QList<int>>("select");
    QTest::addColumn<QList<int>>("reported");
    QTest::addColumn<QStringList>("remaining");
    // A reported row is the item's position at the moment it is removed. Once row 2 is gone, r5
    // has moved up from 5 to 4, hence 2, 4.
    QTest::newRow("rows 2 and 5") << QList<int>{2, 5} << QList<int>{2, 4}
                                  << QStringList{"r0", "r1", "r3", "r4", "r6"};
    // The report follows the order of selection. Removing row 5 first leaves row 2 where it was,
    // so both numbers stay as selected.
    QTest::newRow("rows 5 and 2") << QList<int>{5, 2} << QList<int>{5, 2}
                                  << QStringList{"r0", "r1", "r3", "r4", "r6"};
    // Each removal above shifts the rest up by one: r1 is at 0 after r0 has gone, and r6 is at 4
    // after two removals.
    QTest::newRow("rows 0, 1, 6") << QList<int>{0, 1, 6} << QList<int>{0, 0, 4}
                                  << QStringList{"r2", "r3", "r4", "r5"};
    // Delete without a selection still sends the signal once, with an empty list, so a receiver
    // has to cope with no rows.
    QTest::newRow("nothing selected") << QList<int>{} << QList<int>{}
                                      << QStringList{"r0", "r1", "r2", "r3", "r4", "r5", "r6"};
}

void SmallWidgetsTest::listDeleteReportsRows()
{
    QFETCH(QList<int>, select);
    QFETCH(QList<int>, reported);
    QFETCH(QStringList, remaining);

    const QStringList rows{"r0", "r1", "r2", "r3", "r4", "r5", "r6"};
    talListWidget list(false);
    list.setSelectionMode(QAbstractItemView::ExtendedSelection);
    list.addItems(rows);
    // The rows are added one by one in the order given, because that order decides the reported
    // numbers. The Select flag keeps the rows chosen before.
    for (int row : select)
        list.selectionModel()->select(list.model()->index(row, 0), QItemSelectionModel::Select);
    QSignalSpy deleted(&list, &talListWidget::sigListItemsDeleted);

    QTest::keyClick(&list, Qt::Key_Delete);

    QCOMPARE(deleted.count(), 1);
    const QList<int> got = deleted.at(0).at(0).value<QList<int>>();
    QCOMPARE(got, reported);
    QStringList left;
    for (int i = 0; i < list.count(); ++i)
        left << list.item(i)->text();
    QCOMPARE(left, remaining);
    // Replaying the rows on a parallel list removes the same entries.
    QStringList parallel = rows;
    // The numbers have to be applied one after the other in the reported order. With 0, 0, 4 the
    // first step removes r0, the second r1 and the third r6; sorting them or treating them as
    // original rows would remove other entries.
    for (int row : got)
        parallel.removeAt(row);
    QCOMPARE(parallel, remaining);
}

void SmallWidgetsTest::lockedListIgnoresDelete()
{
    talListWidget list(true);
    QVERIFY(list.isLocked());
    list.addItems({"a", "b", "c"});
    // Something is selected on purpose, so that the missing signal comes from the lock and not
    // from an empty selection.
    list.item(1)->setSelected(true);
    QSignalSpy deleted(&list, &talListWidget::sigListItemsDeleted);
    QTest::keyClick(&list, Qt::Key_Delete);
    QCOMPARE(deleted.count(), 0);
    QCOMPARE(list.count(), 3);
}

void SmallWidgetsTest::listKeysDoNotMoveTheRow()
{
    talListWidget list(false);
    list.addItems({"a", "b", "c", "d"});
    list.setCurrentRow(1);
    QSignalSpy deleted(&list, &talListWidget::sigListItemsDeleted);
    // A plain QListWidget would move the current row on the navigation keys and jump to the item
    // "d" on the D key through its keyboard search. Starting at row 1 leaves room to move both up
    // and down.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_D})
        QTest::keyClick(&list, key);
    QCOMPARE(list.currentRow(), 1);
    QCOMPARE(deleted.count(), 0);
    QCOMPARE(list.count(), 4);
}

namespace {

// The slider as the tests use it: unchanged, with its style option at hand.
class SliderProbe : public talSlider
{
public:
    // Gives the handle's rectangle in widget coordinates. initStyleOption is protected in QSlider,
    // which is why a subclass is needed; passing the widget itself lets the style sheet's handle
    // size count.
    QRect handleRect()
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    }
};

// A horizontal slider 200 pixels wide from 0 to 100 with a 24-pixel handle,
// styled through its class name as the windows style it.
void setUpSlider(SliderProbe& slider)
{
    slider.setOrientation(Qt::Horizontal);
    slider.setRange(0, 100);
    slider.setSingleStep(1);
    // A groove press in a plain QSlider may move by one page step. With a step of 1 that cannot be
    // mistaken for the jumps expected here.
    slider.setPageStep(1);
    slider.setStyleSheet("talSlider::groove:horizontal { height: 8px; background: #555555; margin: 0px; } "
                         "talSlider::handle:horizontal { width: 24px; background: white; margin: -8px 0px; }");
    // The handle's left edge can travel 200 - 24 = 176 pixels, and the expected values in the
    // slider tests rest on that number.
    slider.resize(200, 30);
    slider.show();
}

}  // namespace

void SmallWidgetsTest::sliderGroovePress_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("inverted");
    // A press centres the handle on the pointer, so the value is (x - 12) * 100 / 176, held within
    // 0 to 100. For example x 56 gives 44 * 100 / 176 = 25, while x 3 would be negative and gives
    // 0. The start values keep the handle away from x.
    QTest::newRow("x 12 gives 0") << 100 << 12 << 0 << false;
    QTest::newRow("x 3 gives 0") << 100 << 3 << 0 << false;
    QTest::newRow("x 188 gives 100") << 0 << 188 << 100 << false;
    QTest::newRow("x 199 gives 100") << 0 << 199 << 100 << false;
    QTest::newRow("x 100 gives 50") << 0 << 100 << 50 << false;
    QTest::newRow("x 56 gives 25") << 100 << 56 << 25 << false;
    // Inverted, the same distance counts from the right end, so 25 becomes 100 - 25 = 75.
    QTest::newRow("inverted x 56 gives 75") << 0 << 56 << 75 << true;
}

void SmallWidgetsTest::sliderGroovePress()
{
    QFETCH(int, start);
    QFETCH(int, x);
    QFETCH(int, expected);
    QFETCH(bool, inverted);

    SliderProbe slider;
    setUpSlider(slider);
    slider.setInvertedAppearance(inverted);
    slider.setValue(start);
    QCOMPARE(slider.handleRect().width(), 24);
    // The press has to land on the groove. On the handle it would start a drag without a jump, and
    // the row would test something else.
    QVERIFY(!slider.handleRect().contains(x, 15));
    QSignalSpy clicked(&slider, &talSlider::clicked);

    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(x, 15));
    QCOMPARE(slider.value(), expected);
    // The handle is now under the pointer: the press started a drag, and
    // its release reports the value.
    QVERIFY(slider.isSliderDown());
    QCOMPARE(clicked.count(), 0);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(x, 15));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), expected);
    QVERIFY(!slider.isSliderDown());

    // Another button only gets the slider's own handling: no jump.
    slider.setValue(start);
    // The value was set back first, which takes the handle away from x again, so a jump would show
    // as a changed value.
    QTest::mousePress(&slider, Qt::RightButton, {}, QPoint(x, 15));
    QCOMPARE(slider.value(), start);
    QTest::mouseRelease(&slider, Qt::RightButton, {}, QPoint(x, 15));
}

void SmallWidgetsTest::sliderHandlePressDoesNotJump()
{
    SliderProbe slider;
    setUpSlider(slider);
    slider.setValue(50);
    const QRect handle = slider.handleRect();
    // The left edge is 50 * 176 / 100 = 88. The y and height are compared with themselves, so just
    // x and width are really checked.
    QCOMPARE(handle, QRect(88, handle.y(), 24, handle.height()));
    QSignalSpy clicked(&slider, &talSlider::clicked);
    // Off the handle's centre, where a jump would give 47.
    QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(95, 15));
    QCOMPARE(slider.value(), 50);
    // The move is built by hand to state that the left button is held. 44 pixels are a quarter of
    // the 176 pixels of travel, so the value goes from 50 to 75, and the release reports that
    // final value.
    QMouseEvent move(QEvent::MouseMove, QPointF(95 + 44, 15), QPointF(slider.mapToGlobal(QPoint(95 + 44, 15))),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &move);
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(95 + 44, 15));
    QCOMPARE(clicked.count(), 1);
    QCOMPARE(clicked.at(0).at(0).toInt(), 75);
}

void SmallWidgetsTest::sliderReleaseWithoutDragIsSilent()
{
    SliderProbe slider;
    setUpSlider(slider);
    slider.setValue(10);
    QSignalSpy clicked(&slider, &talSlider::clicked);
    QTest::keyClick(&slider, Qt::Key_Right);
    QCOMPARE(slider.value(), 11);
    // This release has no press before it, so the slider is not down and there is no drag to
    // report. The key step before it changes the value but must not raise the signal either.
    QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(150, 15));
    QCOMPARE(clicked.count(), 0);
}

void SmallWidgetsTest::tabWidgetSignalsBeforeItsLayout()
{
    myTabWidget tabs;
    auto* page = new QWidget;
    tabs.addTab(page, "Plot");
    tabs.resize(300, 200);
    tabs.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabs));
    const QSize before = page->size();
    QSize seen;
    // The slot records the page size while the signal is being sent. An unset QSize is -1 x -1, so
    // a match with the old size proves both that the slot ran and that the tab widget had not yet
    // laid out its page.
    connect(&tabs, &myTabWidget::sigResize, this, [&] { seen = page->size(); });
    tabs.resize(400, 300);
    QCOMPARE(seen, before);
    QVERIFY(page->size() != before);
}

void SmallWidgetsTest::dockTitleStyleAndFeatures()
{
    QFont font("Arial", 14);
    DockWidget dock("Results", QColor(73, 30, 136), font, true);
    QCOMPARE(dock.windowTitle(), QString("Results"));
    QCOMPARE(dock.allowedAreas(), Qt::AllDockWidgetAreas);
    QVERIFY(dock.features() != QDockWidget::NoDockWidgetFeatures);
    // The whole sheet is compared as text, so a changed space fails the test. The colour is 73,
    // 30, 136 written in hex: 49, 1e, 88.
    QCOMPARE(dock.styleSheet(),
             QString("QDockWidget { font: bold; font-size: 14px; color: white } "
                     "QDockWidget::title { background-color: #491e88; border: 1px solid black; "
                     "border-radius: 4px; text-align: left center } "
                     "QDockWidget::title:hover { background: #491e88; }"));
    font.setPointSize(18);
    // A new title font has to rebuild the sheet without losing the colour given to the
    // constructor.
    dock.setTitleFont(font);
    QVERIFY(dock.styleSheet().contains("font-size: 18px;"));
    QVERIFY(dock.styleSheet().contains("background-color: #491e88;"));

    DockWidget fixed("Image", Qt::red, font, false);
    QCOMPARE(fixed.features(), QDockWidget::NoDockWidgetFeatures);
    QCOMPARE(QString(DockWidget::staticMetaObject.className()), QString("DockWidget"));
}

void SmallWidgetsTest::dockRefusesClose()
{
    DockWidget dock("Results", Qt::darkGreen, QFont("Arial", 12), true);
    dock.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dock));
    QSignalSpy closed(&dock, &DockWidget::sigClosed);
    // QWidget::close returns false when the close event was ignored, and the widget then stays
    // open.
    QVERIFY(!dock.close());
    QVERIFY(dock.isVisible());
    // A QCloseEvent starts out accepted, so finding it not accepted shows that the dock itself
    // refused it.
    QCloseEvent event;
    QApplication::sendEvent(&dock, &event);
    QVERIFY(!event.isAccepted());
    QVERIFY(dock.isVisible());
    QCOMPARE(closed.count(), 0);
}

void SmallWidgetsTest::dockWheelOpacity()
{
    DockWidget dock("Results", Qt::darkGreen, QFont("Arial", 12), true);
    dock.resize(200, 100);
    // Sends one wheel event; 120 is one notch of an ordinary wheel. QVERIFY in a lambda leaves
    // just the lambda, so the test function goes on after a failure, although the failure is
    // recorded.
    auto wheel = [&](int delta) {
        QWheelEvent event(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        // Handled by the dock's filter.
        QVERIFY(QApplication::sendEvent(&dock, &event));
    };
    // With 0.1 per notch, ten notches are more than the way down needs, so the value has to stop
    // at 0.2 and keep the dock visible.
    for (int i = 0; i < 10; ++i)
        wheel(-120);
    QVERIFY(std::abs(dock.opacity() - 0.2) < 1e-6);
    // QWidget keeps its opacity in steps of 1/255, so 0.2 may come back as 50/255, about 0.196.
    // That is why this tolerance is wider than the one for the stored value.
    QVERIFY(std::abs(dock.windowOpacity() - 0.2) < 0.01);
    wheel(-120);
    QVERIFY(std::abs(dock.opacity() - 0.2) < 1e-6);
    // A wheel event without vertical movement counts neither as up nor as down.
    wheel(0);
    QVERIFY(std::abs(dock.opacity() - 0.2) < 1e-6);

    // Up again: the stored value goes to about 1.1 and stops there, the
    // window's opacity stays at 1.
    for (int i = 0; i < 12; ++i)
        wheel(120);
    QVERIFY(std::abs(dock.opacity() - 1.1) < 1e-6);
    QCOMPARE(dock.windowOpacity(), 1.0);
    // One notch takes the stored value from 1.1 to 1.0, which also shows the step size.
    wheel(-120);
    QVERIFY(std::abs(dock.opacity() - 1.0) < 1e-6);
}

namespace {
// Pixels are compared exactly, so these have to equal the painted colours to the last unit.
const QColor kIdle(72, 72, 72);
const QColor kDark(71, 178, 0);
const QColor kBright(50, 230, 10);
}

// Frame 0 is all grey. From frame 2 to frame 5 the bright square visits the quadrants in reading
// order with a dark one on each side in that order; frames 1 and 6 are the run-in and run-out.
void SmallWidgetsTest::busyFrames()
{
    // Quadrant colours by frame: top left, top right, bottom left, bottom right.
    const QList<QList<QColor>> table = {
        {kIdle, kIdle, kIdle, kIdle},   {kDark, kIdle, kIdle, kIdle},   {kBright, kDark, kIdle, kIdle},
        {kDark, kBright, kDark, kIdle}, {kIdle, kDark, kBright, kDark}, {kIdle, kIdle, kDark, kBright},
        {kDark, kIdle, kIdle, kDark},
    };
    talBusy busy;
    busy.resize(50, 50);
    QImage image = grabImage(&busy);
    // Idle: four grey quadrants of 24 x 24 with one-pixel gaps.
    for (const QPoint p : {QPoint(0, 0), QPoint(23, 23), QPoint(25, 0), QPoint(48, 23), QPoint(0, 25),
                           QPoint(25, 25), QPoint(48, 48)})
        QCOMPARE(pixel(image, p.x(), p.y()), kIdle);
    // At 50 x 50 the columns and rows 24 and 49 belong to no quadrant and stay transparent.
    for (const QPoint p : {QPoint(24, 10), QPoint(10, 24), QPoint(49, 10), QPoint(10, 49), QPoint(24, 24)})
        QCOMPARE(pixel(image, p.x(), p.y()), QColor(0, 0, 0, 0));

    busy.setIsBusy(true);
    // Two full cycles; no event loop runs in between, so the timer cannot
    // step the frame behind the test's back.
    for (int step = 0; step < 14; ++step) {
        const int frame = step % 7;
        QCOMPARE(busy.frame(), frame);
        image = grabImage(&busy);
        const QList<QColor> expected = table.at(frame);
        // The samples lie in the middle of the quadrants, which cover 0 to 23 and 25 to 48, well
        // away from the gaps.
        QCOMPARE(pixel(image, 12, 12), expected.at(0));
        QCOMPARE(pixel(image, 37, 12), expected.at(1));
        QCOMPARE(pixel(image, 12, 37), expected.at(2));
        QCOMPARE(pixel(image, 37, 37), expected.at(3));
        // Called by name in the same thread, the slot runs directly, so the frame has advanced
        // when the call returns.
        QMetaObject::invokeMethod(&busy, "Slot_tmrBusy_Animate");
    }
    busy.setIsBusy(false);
    QCOMPARE(busy.frame(), 0);
    QCOMPARE(pixel(grabImage(&busy), 12, 12), kIdle);
}

void SmallWidgetsTest::busyIdleInvisible()
{
    talBusy busy;
    busy.resize(20, 20);
    busy.setIdleVisible(false);
    // An empty rectangle means that no pixel differs from transparent: the widget painted nothing.
    QCOMPARE(inkBounds(grabImage(&busy), QColor(0, 0, 0, 0)), QRect());
    busy.setIsBusy(true);
    // Frame 0 looks like the idle picture, but while busy it is painted even though the idle state
    // is hidden.
    QCOMPARE(pixel(grabImage(&busy), 2, 2), kIdle);
    QMetaObject::invokeMethod(&busy, "Slot_tmrBusy_Animate");
    QCOMPARE(pixel(grabImage(&busy), 2, 2), kDark);
    busy.setIsBusy(false);
    QCOMPARE(inkBounds(grabImage(&busy), QColor(0, 0, 0, 0)), QRect());
}

void SmallWidgetsTest::busyStates()
{
    talBusy busy;
    QCOMPARE(busy.minimumSize(), QSize(10, 10));
    QCOMPARE(busy.focusPolicy(), Qt::NoFocus);
    QCOMPARE(busy.interval(), 250);
    auto* timer = busy.findChild<QTimer*>();
    QVERIFY(timer && !timer->isActive());

    busy.setIsBusy(true);
    QCOMPARE(timer->interval(), 250);
    QMetaObject::invokeMethod(&busy, "Slot_tmrBusy_Animate");
    QMetaObject::invokeMethod(&busy, "Slot_tmrBusy_Animate");
    QMetaObject::invokeMethod(&busy, "Slot_tmrBusy_Animate");
    // Setting busy again while it is already busy must not restart the cycle: the frame stays at
    // 3.
    busy.setIsBusy(true);
    QCOMPARE(busy.frame(), 3);

    // A new interval is taken up at the next start; the running timer keeps its 250 until busy
    // goes off and on again.
    busy.setInterval(40);
    QCOMPARE(timer->interval(), 250);
    busy.setIsBusy(false);
    QVERIFY(!timer->isActive());
    busy.setIsBusy(true);
    QCOMPARE(timer->interval(), 40);
    // The one place where the real timer drives the animation: the macro runs the event loop until
    // a frame has passed or its timeout ends.
    QTRY_VERIFY(busy.frame() > 0);
}

// The macro supplies main with a QApplication, which widgets need. The class with Q_OBJECT is
// defined in a .cpp, so its moc output is included right after it.
QTEST_MAIN(SmallWidgetsTest)
#include "SmallWidgetsTest.moc"
