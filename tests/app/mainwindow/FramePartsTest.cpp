// The parts of the main window's frame on their own: the docks in their
// areas, when the instrument and DUT docks exclude each other, the status
// bar's labels per mode, and texts that stay the main window's for the
// translator.

#include "DockPanels.h"
#include "DockWidget.h"
#include "StatusBarItems.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

namespace {

// Builds the docks and the status bar items into a plain QMainWindow, with blank widgets standing
// in for the real panels. sevenPanels fills the contents through the addresses of their members
// and notes each widget in made, which records them without owning them. Each test makes its own
// window and parts, so no state passes from one to the next. The guards are checked by asking
// exclusive() inside the callbacks, and the texts by building while a translator is installed.
DockPanels::Contents sevenPanels(QList<QWidget*>& made)
{
    DockPanels::Contents c;
    for (QWidget** slot : {&c.instrument, &c.miniMap, &c.images, &c.lowMag, &c.results, &c.dut, &c.stream}) {
        *slot = new QWidget;
        made << *slot;
    }
    return c;
}

// Answers only for the main window's context.
class MainWindowTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        // QByteArray compares the characters, not the pointers. A null QString makes Qt go on to
        // its next translator and finally to the source text, so a text looked up under another
        // class's name stays English.
        if (QByteArray(context) != "MainWindow")
            return QString();
        if (QByteArray(source) == "Live Stream")
            return "Flux en direct";
        if (QByteArray(source) == "FPS: 0")
            return "IPS : 0";
        return QString();
    }
    // The base class calls itself empty until a translation file is loaded, and this one answers
    // from code instead.
    bool isEmpty() const override { return false; }
};

} // namespace

class FramePartsTest : public QObject
{
    Q_OBJECT
private slots:
    void docksSitInTheirAreasWithTheirNames()
    {
        QMainWindow window;
        QList<QWidget*> panels;
        const DockPanels::Contents contents = sevenPanels(panels);
        DockPanels docks;
        docks.build(window, Qt::darkGray, contents);

        // Each row names its content by member, so the order in which sevenPanels made the widgets
        // does not matter.
        struct Expected {
            const char* name;
            const char* title;
            Qt::DockWidgetArea area;
            QWidget* content;
        };
        // In the order of the View toggles' full-screen walk.
        const Expected expected[] = {
            {"instrumentMode", "Instrument Mode", Qt::LeftDockWidgetArea, contents.instrument},
            {"DUTMode", "DUT Mode", Qt::LeftDockWidgetArea, contents.dut},
            {"MiniMap", "MiniMap", Qt::RightDockWidgetArea, contents.miniMap},
            {"LowMag", "Low Mag", Qt::RightDockWidgetArea, contents.lowMag},
            {"LiveStream", "Live Stream", Qt::BottomDockWidgetArea, contents.stream},
            {"Images", "Images", Qt::RightDockWidgetArea, contents.images},
            {"Results", "Results", Qt::BottomDockWidgetArea, contents.results},
        };
        const QList<DockWidget*> order = docks.inToggleOrder();
        // QCOMPARE leaves the test on failure, so the loop below never indexes past a shorter
        // list.
        QCOMPARE(order.size(), 7);
        for (int i = 0; i < 7; ++i) {
            DockWidget* dock = order[i];
            QVERIFY2(dock, expected[i].name);
            QCOMPARE(dock->objectName(), QString(expected[i].name));
            QCOMPARE(dock->windowTitle(), QString(expected[i].title));
            QCOMPARE(window.dockWidgetArea(dock), expected[i].area);
            QCOMPARE(dock->widget(), expected[i].content);
            QCOMPARE(dock->parentWidget(), &window);
        }
        // Counts the window's docks themselves, which catches an extra one that the toggle order
        // leaves out.
        QCOMPARE(window.findChildren<DockWidget*>().size(), 7);
    }

    void partnerDocksExcludeEachOtherOutsideTheirGuards()
    {
        DockPanels docks;
        QVERIFY(docks.exclusive());
        // Starts as the opposite of what is expected, so a callback that is never run fails the
        // test too. It is set back to true before the second guard for the same reason.
        bool inside = true;
        docks.whileEnteringFullScreen([&] { inside = docks.exclusive(); });
        QVERIFY(!inside);
        QVERIFY(docks.exclusive());
        inside = true;
        docks.whileSyncingPartner([&] { inside = docks.exclusive(); });
        QVERIFY(!inside);
        QVERIFY(docks.exclusive());
        // A partner synced while full screen is entered: still guarded after
        // the inner change, free after the outer one.
        bool afterInner = true;
        // If the inner guard simply cleared a flag shared with the outer one, exclusive() would
        // already be true again here.
        docks.whileEnteringFullScreen([&] {
            docks.whileSyncingPartner([] {});
            afterInner = docks.exclusive();
        });
        QVERIFY(!afterInner);
        QVERIFY(docks.exclusive());
    }

    void statusBarHoldsTheLabelsOfItsMode_data()
    {
        // Qt Test runs the function of the same name without _data once for each of these rows.
        QTest::addColumn<bool>("clientMode");
        QTest::newRow("local: clock") << false;
        QTest::newRow("client: instrument link") << true;
    }
    void statusBarHoldsTheLabelsOfItsMode()
    {
        QFETCH(bool, clientMode);
        QMainWindow window;
        StatusBarItems items;
        // The bar is handed over before build, which puts its labels into it.
        items.widgets().statusbar = window.statusBar();
        items.build(clientMode, &window);
        const StatusBarItems::Widgets& ui = items.widgets();

        QVERIFY(ui.fpsLabel && ui.pathLabel && ui.versionLabel);
        QCOMPARE(ui.fpsLabel->text(), QString("FPS: 0"));
        QVERIFY(ui.versionLabel->text().startsWith("Version: "));
        for (QLabel* label : {ui.fpsLabel, ui.pathLabel, ui.versionLabel})
            QVERIFY(window.statusBar()->isAncestorOf(label));

        // Comparing presence with the mode checks both directions: the labels of a mode exist, and
        // those of the other are null.
        QCOMPARE(ui.linkIconLabel != nullptr, clientMode);
        QCOMPARE(ui.assetLabel != nullptr, clientMode);
        QCOMPARE(ui.clockLabel != nullptr, !clientMode);
        QCOMPARE(ui.clockTimer != nullptr, !clientMode);
        if (clientMode) {
            QCOMPARE(ui.linkIconLabel->toolTip(), QString("Disconnected"));
            QVERIFY(!ui.linkIconLabel->pixmap(Qt::ReturnByValue).isNull());
            QCOMPARE(items.height(), window.statusBar()->height());
            items.showTime("yyyy");  // no clock: nothing to show, no crash
            return;
        }
        // The window starts the clock; the part only makes it.
        QVERIFY(!ui.clockTimer->isActive());
        QCOMPARE(ui.clockTimer->parent(), &window);
        // The quotes keep "at" as plain text; without them its letters could be read as format
        // codes.
        items.showTime("'at' yyyy");
        QCOMPARE(ui.clockLabel->text(), "at " + QString::number(QDate::currentDate().year()));
    }

    void textsStayTheMainWindows()
    {
        MainWindowTranslator translator;
        // Installed before both builds, because that is when the texts are looked up. Once set,
        // they stay translated after the translator is removed.
        QCoreApplication::installTranslator(&translator);
        QMainWindow window;
        QList<QWidget*> panels;
        DockPanels docks;
        docks.build(window, Qt::darkGray, sevenPanels(panels));
        StatusBarItems items;
        items.widgets().statusbar = window.statusBar();
        items.build(false, &window);
        QCoreApplication::removeTranslator(&translator);

        QCOMPARE(docks.widgets().streamDock->windowTitle(), QString("Flux en direct"));
        // The translator knows no "Results", so this title shows the fallback to the source text.
        QCOMPARE(docks.widgets().resultsDock->windowTitle(), QString("Results"));
        QCOMPARE(items.widgets().fpsLabel->text(), QString("IPS : 0"));
    }
};

QTEST_MAIN(FramePartsTest)
#include "FramePartsTest.moc"
