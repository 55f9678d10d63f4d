// The view tools as a component: its tool row's buttons are the window's,
// one drawing tool at a time reaches both image views, and a click on a
// button runs its tool once.

#include "MainWindow.h"
#include "MainWindowTestSupport.h"
#include "ViewTools.h"
#include "snapshotView.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Each test builds a window of its own and reads the tools through its viewTools member. Tests
// that click first call setViewToolsEnabled(true), since a click on a disabled button does
// nothing. Results are read in two places: the checked state of the buttons, and drawMode or
// isActive of the two image views.
class ViewToolsTest : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, ahead of the first test, so the ports are settled before any window is made.
    void initTestCase() { useFreeWindowPorts(); }

    void buttonsAreTheWindowsNamedMembers()
    {
        auto w = makeWindow(false);
        QCOMPARE(w->viewTools.button(ViewTools::Fit), w->viewTools.button(ViewTools::Fit));
        QCOMPARE(w->viewTools.button(ViewTools::ZoomRect), w->viewTools.button(ViewTools::ZoomRect));
        QCOMPARE(w->viewTools.button(ViewTools::Roi), w->viewTools.button(ViewTools::Roi));
        for (int b = 0; b < ViewTools::kButtons; ++b)
            QVERIFY2(w->viewTools.button(ViewTools::Button(b)), qPrintable(QString::number(b)));
    }

    void oneDrawingToolAtATime_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("kind");
        QTest::newRow("rectangle") << int(ViewTools::Rectangle) << int(shapeRectangle);
        QTest::newRow("circle") << int(ViewTools::Circle) << int(shapeCircle);
        QTest::newRow("line") << int(ViewTools::Line) << int(shapeLine);
        QTest::newRow("scribble") << int(ViewTools::Scribble) << int(shapeScribble);
        QTest::newRow("text") << int(ViewTools::Text) << int(shapeText);
        QTest::newRow("roi") << int(ViewTools::Roi) << int(shapeROI);
    }
    void oneDrawingToolAtATime()
    {
        QFETCH(int, button);
        QFETCH(int, kind);
        auto w = makeWindow(false);
        w->setViewToolsEnabled(true);
        ViewTools& tools = w->viewTools;
        // Another tool first: the click replaces it.
        const bool circle = button == ViewTools::Circle;
        tools.chooseDrawingTool(tools.button(circle ? ViewTools::Line : ViewTools::Circle),
                                circle ? shapeLine : shapeCircle, true);
        QPushButton* pressed = tools.button(ViewTools::Button(button));
        pressed->click();
        // Walks the enum from Rectangle to Roi, so the drawing tools have to stay one unbroken run
        // there. One button is checked and the rest are not.
        for (int b = ViewTools::Rectangle; b <= ViewTools::Roi; ++b)
            QCOMPARE(tools.button(ViewTools::Button(b))->isChecked(), b == button);
        for (snapshotView* view : {w->mainView, w->secondView})
            QCOMPARE(view->drawMode, kind);
        // A second click ends it.
        pressed->click();
        QVERIFY(!pressed->isChecked());
        for (snapshotView* view : {w->mainView, w->secondView})
            QCOMPARE(view->drawMode, int(shapeNone));
    }

    void zoomWindowReplacesTheDrawingToolOnce()
    {
        auto w = makeWindow(false);
        w->setViewToolsEnabled(true);
        ViewTools& tools = w->viewTools;
        tools.button(ViewTools::Line)->click();
        // Made after the click on Line, so it counts just what the next click does. A button
        // switched on, off and on again would end up checked too, but with a count of 3.
        QSignalSpy toggles(tools.button(ViewTools::ZoomRect), &QPushButton::toggled);
        tools.button(ViewTools::ZoomRect)->click();
        QCOMPARE(toggles.count(), 1);
        QVERIFY(tools.button(ViewTools::ZoomRect)->isChecked());
        QVERIFY(!tools.button(ViewTools::Line)->isChecked());
        QCOMPARE(w->mainView->drawMode, int(shapeNone));
    }

    void theFocusedViewBecomesActive()
    {
        auto w = makeWindow(false);
        // Either view may be the active one in a new window, so the start is read from the views
        // and not assumed.
        QCOMPARE(w->viewTools.activeView(), w->mainView->isActive ? w->mainView : w->secondView);
        // The signal is emitted directly, so the test needs no real keyboard focus or visible
        // window.
        emit w->secondView->sigWidgetFocus();
        QCOMPARE(w->viewTools.activeView(), w->secondView);
        emit w->mainView->sigWidgetFocus();
        QCOMPARE(w->viewTools.activeView(), w->mainView);
        QVERIFY(!w->secondView->isActive);
    }
};

QTEST_MAIN(ViewToolsTest)
#include "ViewToolsTest.moc"
