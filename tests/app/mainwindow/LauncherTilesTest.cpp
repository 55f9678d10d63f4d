// The operator's first steps, in a whole local run on the simulated
// microscope under Xvfb: the launcher at start-up is left by one choice
// (ZH_LAUNCHER_CHOICE: a tile's object name, "background" for a click on its
// picture, "escape"), which must leave the main window shown maximised with
// what the choice names, the program running past the camera's start-up,
// until the exit question ends it. The DUT Mode run then goes through the
// Settings side button to each window the launcher opens and back: the
// launcher is the topmost window with the focus, the window it opens lies
// over the main window, and its back button makes the main window active in
// one step, with no modal run left. Stacking is read from the X server
// (xwininfo lists the root's children topmost first).

#include "ConfigWin.h"
#include "DatabaseWin.h"
#include "DockWidget.h"
#include "Globals.h"
#include "LocalRunSupport.h"
#include "MainWindow.h"
#include "ProfileWin.h"
#include "StartupWin.h"
#include "talAnimateButton.h"
#include "talMessageBox.h"
#include "wMetroPanel.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cstdlib>

namespace {

const QString g_choice = QString::fromLatin1(qgetenv("ZH_LAUNCHER_CHOICE"));
constexpr char kPassword[] = "demo4711";

// The root window's mapped children, topmost first.
QList<WId> stacking()
{
    QProcess tool;
    tool.start("xwininfo", {"-root", "-children"});
    tool.waitForFinished(10000);
    QList<WId> ids;
    const QRegularExpression line("^\\s+(0x[0-9a-f]+) ");
    for (const QString& l : QString::fromLatin1(tool.readAllStandardOutput()).split('\n')) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch())
            ids << WId(m.captured(1).toULongLong(nullptr, 16));
    }
    return ids;
}

// True when upper lies above lower in the X server's stacking order.
bool above(QWidget* upper, QWidget* lower)
{
    const QList<WId> ids = stacking();
    const int u = ids.indexOf(upper->winId()), l = ids.indexOf(lower->winId());
    return u >= 0 && l >= 0 && u < l;
}

QWidget* windowOf(MainWindow* w, const QString& tile)
{
    if (tile == "setupBtn")
        return w->configWin;
    if (tile == "profileBtn")
        return w->profileWin;
    if (tile == "databaseBtn")
        return w->databaseWin;
    return nullptr;
}

QAbstractButton* backButtonOf(QWidget* window)
{
    for (const char* name : {"pbClose", "closeBtn", "backBtn"})
        if (auto* b = window->findChild<QAbstractButton*>(name))
            return b;
    return nullptr;
}

wMetroPanel* tile(MainWindow* w, const QString& name) { return w->startupWin->findChild<wMetroPanel*>(name); }

} // namespace

class LauncherTilesTest : public QObject
{
    Q_OBJECT
public:
    MainWindow* w = nullptr;

private:
    // The main window, maximised, active, with no launcher, no modal run
    // and no window of the launcher left over it.
    void checkBackInTheMainWindow()
    {
        QTRY_VERIFY(QApplication::activeWindow() == w);
        QVERIFY(w->isVisible());
        QVERIFY(w->isMaximized() || w->geometry().size() == QApplication::primaryScreen()->availableSize());
        QVERIFY(!w->startupWin->isVisible());
        QVERIFY(!QApplication::activeModalWidget());
        for (QWidget* window : {static_cast<QWidget*>(w->configWin), static_cast<QWidget*>(w->profileWin),
                                static_cast<QWidget*>(w->databaseWin)})
            QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    }

    // The window a tile opened: shown over the main window with the focus;
    // its back button leads to the main window.
    void checkWindowOverTheMainWindowAndBack(QWidget* window)
    {
        QTRY_VERIFY(window->isVisible());
        QTRY_VERIFY(QApplication::activeWindow() == window);
        QVERIFY(w->isVisible());
        QVERIFY(above(window, w));
        QAbstractButton* back = backButtonOf(window);
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(!window->isVisible());
        checkBackInTheMainWindow();
    }

private slots:
    void theChoiceLeavesTheOperatorInTheMainWindow()
    {
        // Past the camera's start-up, whose notice closing ended the
        // program when no window was shown.
        QTRY_VERIFY_WITH_TIMEOUT(w->cameraOpen, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!w->messageBox || !w->messageBox->isVisible(), 30000);
        QTest::qWait(7000);
        QVERIFY(w->isVisible());
        QVERIFY(w->isMaximized() || w->geometry().size() == QApplication::primaryScreen()->availableSize());

        if (QWidget* window = windowOf(w, g_choice)) {
            checkWindowOverTheMainWindowAndBack(window);
            return;
        }
        checkBackInTheMainWindow();
        if (g_choice == "DUTBtn") {
            QVERIFY(w->menus.widgets().viewDutAct->isChecked());
            QVERIFY(w->dockSet.widgets().dutDock->isVisible());
            QVERIFY(!w->dockSet.widgets().instrumentDock->isVisible());
            QVERIFY(w->dut.widgets().startTestBtn->isVisible() && w->dut.widgets().startTestBtn->isEnabled());
            QVERIFY(w->menus.widgets().dutToolBtn->isChecked() && !w->menus.widgets().instrumentToolBtn->isChecked());
        } else if (g_choice == "instrumentBtn") {
            QVERIFY(w->menus.widgets().viewInstrumentAct->isChecked());
            QVERIFY(w->dockSet.widgets().instrumentDock->isVisible());
            QVERIFY(!w->dockSet.widgets().dutDock->isVisible());
            QVERIFY(w->menus.widgets().instrumentToolBtn->isChecked() && !w->menus.widgets().dutToolBtn->isChecked());
        }
    }

    void settingsRunsTheLauncherOnTopAndEachWindowLeadsBack()
    {
        for (const QString& name : {QString("setupBtn"), QString("profileBtn"), QString("databaseBtn")}) {
            QWidget* window = windowOf(w, name);
            bool launcherOnTop = false, launcherActive = false, buttonPressed = false, chosen = false;
            // The Settings button runs the launcher modally: what happens
            // during the run is driven by a timer of its own.
            QTimer driver;
            connect(&driver, &QTimer::timeout, this, [&] {
                if (chosen || !w->startupWin->isVisible())
                    return;
                if (QApplication::activeWindow() != w->startupWin)
                    return;
                launcherActive = true;
                launcherOnTop = above(w->startupWin, w);
                buttonPressed = w->menus.widgets().settingsToolBtn->isChecked();
                chosen = true;
                QTest::mouseClick(tile(w, name), Qt::LeftButton);
            });
            driver.start(100);
            QTimer::singleShot(0, w, [this] { QTest::mouseClick(w->menus.widgets().settingsToolBtn, Qt::LeftButton); });
            QTRY_VERIFY_WITH_TIMEOUT(chosen && !w->startupWin->isVisible(), 20000);
            driver.stop();
            QVERIFY2(launcherActive && launcherOnTop, qPrintable(name));
            QVERIFY(buttonPressed);
            QTRY_VERIFY(!w->menus.widgets().settingsToolBtn->isChecked());
            checkWindowOverTheMainWindowAndBack(window);
        }
    }
};

int main()
{
    localrun::LocalRun run;
    if (!run.start(PROGRAM_FOLDER, MICROSCOPE_SIM, CAMERA_SDK_DIR, false))
        return run.fail("the simulated microscope, the agent or the program folder did not come up");
    // The installation's supervisor password (the Database tile needs it).
    const std::string password = std::string("printf '%s\\n' ") + kPassword + " | python3 " SET_PASSWORD_SCRIPT
                                 " --config-dir config --iterations 1000";
    if (std::system(password.c_str()) != 0)
        return run.fail("the supervisor password could not be written");

    int checks = -1;
    localrun::OperatorServices services([&checks](MainWindow* window) {
        LauncherTilesTest test;
        test.w = window;
        // The round trip through the Settings button runs once, after DUT Mode.
        QStringList arguments{"LauncherTilesTest", "theChoiceLeavesTheOperatorInTheMainWindow"};
        if (g_choice == "DUTBtn")
            arguments << "settingsRunsTheLauncherOnTopAndEachWindowLeadsBack";
        checks = QTest::qExec(&test, arguments);
    });
    services.leaveLauncher = [](MainWindow* window) {
        StartupWin* launcher = window->startupWin;
        launcher->raise();
        launcher->activateWindow();
        launcher->slotSetPassword(kPassword);
        if (g_choice == "background")
            QTest::mouseClick(launcher, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        else if (g_choice == "escape")
            QTest::keyClick(launcher, Qt::Key_Escape);
        else if (wMetroPanel* t = tile(window, g_choice))
            QTest::mouseClick(t, Qt::LeftButton);
    };
    const int status = run.runProgram(services);

    if (services.timedOut)
        return run.fail("the program did not end within the time limit");
    if (checks == -1)
        return run.fail("the main window was never shown, or the program ended on its own");
    if (checks != 0)
        return run.fail("the checks failed (see above)");
    if (!services.exitAnswered)
        return run.fail("the program ended without the exit question");
    if (status != 0)
        return run.fail("the program ended with a status other than 0");
    run.stop();
    std::printf("PASS: leaving the launcher by %s\n", qPrintable(g_choice));
    return 0;
}

#include "LauncherTilesTest.moc"
