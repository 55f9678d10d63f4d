// The window's frame: the seven dock toggles and their View actions, the
// full-screen view and the layout it keeps in the settings store, the
// instrument and DUT work modes (with the board simulator for the switch to
// low magnification), the settings button, and the language change with the
// program's own translations.

#include "BoardSimulator.h"
#include "FrameFixture.h"
#include "ConfigWin.h"
#include "DockWidget.h"
#include "Globals.h"
#include "MainWindow.h"
#include "MotorControlWin.h"
#include "StartupWin.h"
#include "snapshotView.h"
#include "talListWidget.h"
#include "talFlatButton.h"
#include "wMetroPanel.h"
#include "zhDriver.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// The temporary QSettings object serves only to learn where Qt keeps the store. The name pair must
// match the one the tests open, or cleanup() would remove some other file and a stored layout
// would carry over.
QString settingsFile()
{
    return QSettings("Quenvo", "ZanderhookInspector").fileName();
}

// Every text the language change may touch, for before/after comparisons.
QStringList visibleTexts(MainWindow* w)
{
    // The texts are appended in a fixed walk: docks, tabs, buttons with tooltips, labels, then
    // launcher tiles. Two results can be compared entry by entry only if no widget was added or
    // removed between the calls.
    QStringList texts;
    for (DockWidget* dock : w->dockPanels())
        texts << dock->windowTitle();
    for (int i = 0; i < w->instrumentControls.widgets().cameraTabs->count(); ++i)
        texts << w->instrumentControls.widgets().cameraTabs->tabText(i);
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        texts << b->text() << b->toolTip();
    for (QLabel* label : w->findChildren<QLabel*>())
        texts << label->text();
    for (wMetroPanel* tile : w->startupWin->findChildren<wMetroPanel*>())
        texts << tile->title();
    return texts;
}

// Finds the tile by its object name. An unknown name gives a readable text instead of a null
// pointer access, so a failing comparison prints which tile was not found.
QString tileTitle(MainWindow* w, const char* name)
{
    auto* tile = w->startupWin->findChild<wMetroPanel*>(name);
    return tile ? tile->title() : QString("(no tile %1)").arg(name);
}

} // namespace

// Each test builds its own Frame, but the settings store on disk belongs to the whole process.
// QtTest calls cleanup() after each test function and data row, failed ones included, which keeps
// one test's layout out of the next.
class MainWindowFrameTest : public QObject
{
    Q_OBJECT
private:
    // Holds the settings folder and deletes it with the test object, so it outlives the windows
    // that the tests build.
    QTemporaryDir config;

private slots:
    // Runs once, before the first test, so the redirected settings folder is in place before a
    // window is built.
    void initTestCase()
    {
        // The settings store and the program folder of this process.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // QFile::copy() does not create folders, so the target folder must exist before the loop.
        QDir().mkpath(g_programDir + "/languages");
        // QFile::copy() refuses to overwrite, so a file of the same name already in the target
        // ends the run here. A failure in initTestCase() keeps QtTest from running the tests at
        // all.
        for (const QString& name : QDir(ZH_LANGUAGES_DIR).entryList(QDir::Files))
            QVERIFY(QFile::copy(QString(ZH_LANGUAGES_DIR) + "/" + name, g_programDir + "/languages/" + name));
    }
    void cleanup()
    {
        QFile::remove(settingsFile());
        // A test that stops at a failed check may leave an override cursor behind. This takes one
        // off the stack and does nothing when there is none.
        QApplication::restoreOverrideCursor();
    }

    void enteringFullScreenHidesEveryDockAndKeepsTheLayout_data()
    {
        addModeRows();
    }
    void enteringFullScreenHidesEveryDockAndKeepsTheLayout()
    {
        QFETCH(bool, clientMode);
        Frame f(clientMode);
        f.w->show();
        // The shown docks as one comma-separated text, taken before entering so that the way back
        // can be compared with it.
        const QString before = f.shownDocks();

        f.w->menus.widgets().fullScreenAct->trigger();
        QVERIFY(f.w->menus.widgets().fullScreenAct->isChecked());
        QCOMPARE(f.shownDocks(), QString());
        QCOMPARE(f.checkedActions(), QStringList());
        QSettings store("Quenvo", "ZanderhookInspector");
        QCOMPARE(store.value("geometry").toByteArray(), f.w->saveGeometry());
        // The state is only checked for being there. It was saved with the docks visible, while a
        // fresh saveState() would now describe hidden ones, so the two could not be compared.
        QVERIFY(!store.value("windowState").toByteArray().isEmpty());

        // MiniMap alone may float over the full-screen view.
        f.w->menus.widgets().viewMiniMapAct->setChecked(true);
        QCOMPARE(f.shownDocks(), QString("MiniMap"));
        QVERIFY(f.w->menus.widgets().fullScreenAct->isChecked());
        // MiniMap is switched off again, so its return below has to come from the stored layout
        // and not from what is on the screen now.
        f.w->menus.widgets().viewMiniMapAct->setChecked(false);

        // Leaving brings back the docks as they were, with their actions.
        f.w->menus.widgets().fullScreenAct->trigger();
        QVERIFY(!f.w->menus.widgets().fullScreenAct->isChecked());
        QCOMPARE(f.shownDocks(), before);
        // The number of names is the number of commas plus one: "DUTMode,MiniMap,LowMag" has two
        // commas and three docks. This needs at least one shown dock, as an empty text would also
        // count as one.
        QCOMPARE(f.checkedActions().size(), before.count(",") + 1);
    }

    // Pairs an action's text with the dock name that shownDocks() reports; the two differ, as in
    // "Low Mag" and "LowMag". MiniMap has no row because showing it does not end full screen.
    void checkingADockInFullScreenLeavesItWithoutRestoring_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("dock");
        QTest::newRow("Instrument") << "Instrument" << "instrumentMode";
        QTest::newRow("DUT") << "DUT" << "DUTMode";
        QTest::newRow("Low Mag") << "Low Mag" << "LowMag";
        QTest::newRow("Live Stream") << "Live Stream" << "LiveStream";
        QTest::newRow("Images") << "Images" << "Images";
        QTest::newRow("Results") << "Results" << "Results";
    }
    void checkingADockInFullScreenLeavesItWithoutRestoring()
    {
        QFETCH(QString, action);
        QFETCH(QString, dock);
        Frame f(false);
        f.w->show();
        f.w->menus.widgets().fullScreenAct->trigger();
        QCOMPARE(f.shownDocks(), QString());

        // The action is looked up by its text. If none matched, nothing would be checked and the
        // next check would find full screen still on.
        for (QAction* a : f.w->dockActions())
            if (a->text() == action)
                a->setChecked(true);
        QVERIFY(!f.w->menus.widgets().fullScreenAct->isChecked());
        // The full-screen slot did not run: nothing else came back.
        QCOMPARE(f.shownDocks(), dock);
    }

    void f11EntersAndLeavesFullScreenInLocalMode()
    {
        Frame f(false);
        f.w->show();
        // Exchanges the instrument dock for the DUT dock, since the two exclude each other. The
        // list below therefore has no instrumentMode, and leaving full screen must bring back
        // exactly this list.
        f.w->menus.widgets().viewDutAct->setChecked(true);
        QCOMPARE(f.shownDocks(), QString("DUTMode,MiniMap,LowMag,LiveStream,Images,Results"));

        // The split screen is applied again shortly after the switch.
        f.w->centralArea.widgets().splitScreenBtn->setChecked(true);
        QVERIFY(!f.w->secondView->isHidden());
        // Hidden by hand so that the delayed step can be seen: right after F11 the view is still
        // hidden, and within a second it must be shown again.
        f.w->secondView->hide();

        QTest::keyClick(f.w.get(), Qt::Key_F11);
        QCOMPARE(f.shownDocks(), QString());
        QVERIFY(f.w->menus.widgets().fullScreenAct->isChecked());
        QVERIFY(f.w->secondView->isHidden());
        QTRY_VERIFY_WITH_TIMEOUT(!f.w->secondView->isHidden(), 1000);
        QTest::keyClick(f.w.get(), Qt::Key_F11);
        QCOMPARE(f.shownDocks(), QString("DUTMode,MiniMap,LowMag,LiveStream,Images,Results"));
        QVERIFY(!f.w->menus.widgets().fullScreenAct->isChecked());

        // Pressed where the operator works (an image view, the image list),
        // F11 still reaches the window, in and out of full screen.
        for (QWidget* focused : {static_cast<QWidget*>(f.w->mainView),
                                 static_cast<QWidget*>(f.w->imagesPanel.widgets().imageListWidget)}) {
            // The first pass presses both keys on the main view; the second enters from the image
            // list and leaves from the main view. A widget that kept the key to itself would leave
            // the action unchanged, and the message names its class.
            QTest::keyClick(focused, Qt::Key_F11);
            QVERIFY2(f.w->menus.widgets().fullScreenAct->isChecked(), focused->metaObject()->className());
            QTest::keyClick(f.w->mainView, Qt::Key_F11);
            QVERIFY2(!f.w->menus.widgets().fullScreenAct->isChecked(), focused->metaObject()->className());
        }
    }

    void leavingWithoutEnteringRestoresTheStoredLayout()
    {
        {
            // This window exists only to write a layout without Images into the store. It is gone
            // before the next one is built, so the store is the one link between them.
            Frame earlier(false);
            earlier.w->show();
            earlier.w->menus.widgets().viewImagesAct->setChecked(false);
            earlier.w->toggleFullScreen(true);
        }
        Frame f(false);
        f.w->show();
        // A new window does not take up the stored layout by itself. Without this check the later
        // absence of Images would prove nothing.
        QVERIFY(f.shownDocks().contains("Images"));
        f.w->toggleFullScreen(false);
        QVERIFY(!f.shownDocks().contains("Images"));
        QVERIFY(!f.w->menus.widgets().viewImagesAct->isChecked());
        // Results was visible in the stored layout, so it must survive; a restore that merely hid
        // docks would fail here.
        QVERIFY(f.shownDocks().contains("Results"));

        // A damaged store changes nothing.
        QSettings("Quenvo", "ZanderhookInspector").setValue("windowState", QByteArray("garbage"));
        // The temporary QSettings above writes its value out when it is destroyed at the end of
        // its statement, so the bad bytes are in the store before the restore reads it.
        const QString shown = f.shownDocks();
        f.w->restoreWindowSettings();
        QCOMPARE(f.shownDocks(), shown);
    }

    void instrumentAndDutDocksShowOneAtATime_data()
    {
        addModeRows();
    }
    void instrumentAndDutDocksShowOneAtATime()
    {
        QFETCH(bool, clientMode);
        Frame f(clientMode);
        // The spy is made in local mode only and stays null in client mode, so each use of it must
        // sit behind the same condition.
        std::unique_ptr<QSignalSpy> switchToggles;
        if (!clientMode)
            switchToggles = std::make_unique<QSignalSpy>(f.w->instrumentControls.widgets().magnificationSwitch, SIGNAL(toggled(bool)));

        f.w->slotSetDUTMode();
        QVERIFY(f.w->dockSet.widgets().instrumentDock->isHidden());
        QVERIFY(!f.w->dockSet.widgets().dutDock->isHidden());
        QVERIFY(!f.w->menus.widgets().viewInstrumentAct->isChecked());
        QCOMPARE(f.w->instrumentControls.widgets().cameraTabs->currentIndex(), 2);
        QCOMPARE(f.w->_analysisState, clientMode ? 6 : 5);
        if (!clientMode) {
            QVERIFY(f.w->instrumentControls.widgets().magnificationSwitch->isChecked());
            // The switch ends up checked although toggled(bool) was never emitted, so entering DUT
            // mode does not run what is connected to that signal.
            QCOMPARE(switchToggles->count(), 0);
        }

        f.w->slotSetInstrumentMode();
        QVERIFY(!f.w->dockSet.widgets().instrumentDock->isHidden());
        QVERIFY(f.w->dockSet.widgets().dutDock->isHidden());
        QVERIFY(!f.w->menus.widgets().viewDutAct->isChecked());
        QCOMPARE(f.w->_analysisState, 0);
        // No override cursor may remain once the mode change has returned.
        QVERIFY(!QApplication::overrideCursor());
    }

    void dutModeSwitchesTheMicroscopeToLowMagnification()
    {
        zh::sim::BoardOptions options;
        options.timeScale = 20;
        zh::sim::BoardSimulator board(options);
        // Port 0 conventionally asks for a free port. The number is read back with board.port(),
        // so the board must be started before the environment is filled in.
        QVERIFY(board.start(0));
        qputenv("ZH_CONTROLLER_ADDRESS", "127.0.0.1");
        qputenv("ZH_CONTROLLER_PORT", QByteArray::number(board.port()));
        zhDriver driver;
        g_driver = &driver;
        g_microscope = &driver;
        {
            // The inner block destroys the window before the global pointers are cleared and the
            // board stops. The globals point to a local driver and must not outlive it.
            Frame f(false);
            MotorControlWin* motor = f.w->motorControlWin;
            // The spy is attached before connecting, or an early signal could be missed.
            QSignalSpy connected(motor, SIGNAL(sigMotorConnected(bool)));
            motor->connectController();
            QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 30000);
            // The signal count does not tell whether the connection succeeded, so the handle is
            // checked as well.
            QVERIFY(motor->getMotorHandle());
            motor->setMagnificationTab(0);
            motor->slotMagTabChanged(0);
            // Waits for the mirror to be out first. If it were still in, the wait after
            // slotSetDUTMode() would pass at once without any movement.
            QTRY_VERIFY_WITH_TIMEOUT(!board.state().mirrorIn, 30000);

            f.w->slotSetDUTMode();
            QTRY_VERIFY_WITH_TIMEOUT(board.state().mirrorIn, 30000);
            QCOMPARE(motor->getMagnification(), 1);
            QVERIFY(!QApplication::overrideCursor());
            motor->closeConnection();
        }
        g_driver = nullptr;
        g_microscope = nullptr;
        board.stop();
    }

    void settingsButtonRunsTheLauncherOrTheSettingsWindow()
    {
        {
            // Local mode: pressing the button runs the launcher modally; once
            // the run ends the button is released again, without a second run.
            Frame f(false);
            int runs = 0;
            bool wasModal = false;
            bool pressedDuringRun = false;
            // Queues a zero timer that fires inside the launcher's own event loop, where the modal
            // state can be observed. It also closes the launcher; otherwise the call that opened
            // it would not return.
            auto watch = [&] {
                QTimer::singleShot(0, f.w.get(), [&] {
                    ++runs;
                    wasModal = f.w->startupWin->isVisible() && QApplication::activeModalWidget() == f.w->startupWin;
                    pressedDuringRun = f.w->menus.widgets().settingsToolBtn->isChecked();
                    f.w->startupWin->close();
                });
            };
            // Must come before the button is checked, because setChecked(true) returns only after
            // the launcher has closed.
            watch();
            f.w->menus.widgets().settingsToolBtn->setChecked(true);
            QVERIFY(wasModal);
            QVERIFY(pressedDuringRun);
            QCOMPARE(runs, 1);
            QVERIFY(!f.w->menus.widgets().settingsToolBtn->isChecked());
            QVERIFY(!f.w->configWin->isVisible());
            f.w->slotShowSettings(false);
            QTest::qWait(50);
            QCOMPARE(runs, 1);
        }
        Frame f(true);
        // Checked beforehand so that opening the settings can be seen to release it.
        f.w->menus.widgets().microscopeToolBtn->setChecked(true);
        f.w->slotShowSettings(true);
        QVERIFY(f.w->configWin->isVisible());
        QVERIFY(!f.w->menus.widgets().microscopeToolBtn->isChecked());
        QVERIFY(!f.w->startupWin->isVisible());
        f.w->slotShowSettings(false);
        QVERIFY(!f.w->configWin->isVisible());
    }

    void languageChangeRetitlesAndAMissingFileChangesNothing()
    {
        Frame f(true);
        // Reads the DUT dock's labels afresh at each call, to show that the language change leaves
        // them as they were.
        auto dutTexts = [&f] {
            QStringList texts;
            for (QLabel* label : f.w->dockSet.widgets().dutDock->findChildren<QLabel*>())
                texts << label->text();
            return texts;
        };
        const QStringList dutBefore = dutTexts();
        QVERIFY(!dutBefore.isEmpty());

        f.w->slotLanguageChanged("mainwindow_fr");
        // Qt posts the language change to the top-level windows, so the texts are not settled
        // until the queue has been processed.
        QCoreApplication::processEvents();
        // English and French expectations stand side by side: tr() returns its source text where
        // the translator has no entry.
        QCOMPARE(f.w->dockSet.widgets().instrumentDock->windowTitle(), QString("Work Flow"));
        QCOMPARE(f.w->dockSet.widgets().resultsDock->windowTitle(), QString("Result Table"));
        QCOMPARE(f.w->dockSet.widgets().streamDock->windowTitle(), QString("LiveStream"));
        QCOMPARE(f.w->dockSet.widgets().dutDock->windowTitle(), QString("DUT Mode"));
        QCOMPARE(f.w->instrumentControls.widgets().cameraTabs->tabText(0), QString("Caméra"));
        QCOMPARE(f.w->instrumentControls.widgets().cameraTabs->tabText(1), QString("Magnification"));
        QCOMPARE(f.w->instrumentControls.widgets().cameraTabs->tabText(2), QString("Analyse"));
        QCOMPARE(f.w->viewTools.button(ViewTools::ZoomRect)->toolTip(), QString("Zoom Window"));
        QCOMPARE(f.w->centralArea.widgets().drawLabel->text(), QString("Drawing"));
        QCOMPARE(f.w->centralArea.widgets().fullScreenBtn->text(), QString("FullScreen"));
        QCOMPARE(f.w->windowTitle(), QString("GlintraxAPEX"));
        QCOMPARE(dutTexts(), dutBefore);
        QCOMPARE(f.w->menus.widgets().loadToolBtn->text(), QString("Ouvrir l'image"));
        QCOMPARE(f.w->menus.widgets().saveAsToolBtn->text(), QString("Save Test"));
        QCOMPARE(f.w->menus.widgets().fileMenu->title(), QString("Fichier"));
        QCOMPARE(f.w->menus.widgets().microscopeToolBtn->text(), QString("Microscope"));
        QCOMPARE(f.w->resultsPanel.widgets().fiberTable->horizontalHeaderItem(0)->text(), QString("Fiber"));
        QCOMPARE(tileTitle(f.w.get(), "DUTBtn"), QString("DUT AWARE Mode"));
        QCOMPARE(tileTitle(f.w.get(), "profileBtn"), QString("Profils"));

        const QStringList french = visibleTexts(f.w.get());
        // No language file has this name, so the whole list of texts must stay French, not fall
        // back to English.
        f.w->slotLanguageChanged("mainwindow_xx");
        QCoreApplication::processEvents();
        QCOMPARE(visibleTexts(f.w.get()), french);

        // The English base brings the English texts back.
        f.w->slotLanguageChanged("mainwindow_en");
        QCoreApplication::processEvents();
        QCOMPARE(f.w->instrumentControls.widgets().cameraTabs->tabText(0), QString("Camera"));
        QCOMPARE(f.w->menus.widgets().loadAct->text(), QString("Open Image"));
        QCOMPARE(tileTitle(f.w.get(), "profileBtn"), QString("Profiles"));
        QCOMPARE(f.w->dockSet.widgets().instrumentDock->windowTitle(), QString("Work Flow"));
    }
};

// Makes the QApplication that the widgets need and runs the private slots. The moc file is
// included below because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(MainWindowFrameTest)
#include "MainWindowFrameTest.moc"
