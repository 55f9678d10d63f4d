// The program's start as the README's first command makes it: the simulated
// microscope on 127.0.0.1 and the program in local mode ("ZH a") against it,
// run in this process. The launcher is left through its sigCloseWin, the main
// window must come up, and the exit question is answered "Yes"; the program
// must then end with status 0 through its exit path.

#include "ChildProgram.h"
#include "Globals.h"
#include "MainWindowTestSupport.h"
#include "MainWindow.h"
#include "MotorControlWin.h"
#include "LocalRunSupport.h"
#include "StartupWin.h"
#include "Startup.h"
#include "talMessageBox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

constexpr int kTimeLimitMs = 120000;

using programrun::Simulator;
using programrun::stopSimulator;

// The program's own objects, with the operator of a whole-program run: it
// notes that the main window came up, in which mode, and what the motor
// control window reported.
class SmokeServices : public localrun::OperatorServices
{
public:
    bool windowShown = false;
    bool shownInLocalMode = false;
    bool controllerConnected = false;

    SmokeServices()
        : OperatorServices(
              [this](MainWindow*) {
                  windowShown = true;
                  shownInLocalMode = !g_instrumentClientMode;
              },
              kTimeLimitMs)
    {
    }

    MainWindowServices* createMainWindow() override
    {
        MainWindowServices* window = OperatorServices::createMainWindow();
        auto* mainWindow = dynamic_cast<MainWindow*>(window);
        QObject::connect(mainWindow->motorControlWin, &MotorControlWin::sigMotorConnected, mainWindow,
                         [this](bool connected) { controllerConnected = connected; });
        return window;
    }
};

int fail(const char* what, Simulator& sim)
{
    std::fprintf(stderr, "FAIL: %s\n", what);
    stopSimulator(sim);
    return 1;
}

} // namespace

int main()
{
    Simulator sim;
    if (!programrun::startSimulator(sim, MICROSCOPE_SIM))
        return fail("zh-microscope-sim did not start", sim);

    programrun::pointProgramAt(sim, CAMERA_SDK_DIR);

    // The working directory is the program folder: the engine finds its
    // models and configuration in its "libs/".
    const QByteArray binDir = qgetenv("ZH_BIN_DIR");
    if (binDir.isEmpty() || symlink((binDir + "/libs").constData(), "libs") != 0)
        return fail("the deliverables folder ZH_BIN_DIR/libs cannot be linked", sim);

    char program[] = "ZanderhookInspector";
    char zh[] = "ZH";
    char argument[] = "a";
    char* argv[] = {program, zh, argument, nullptr};
    int argc = 3;
    SmokeServices services;
    const int status = zh::startup::runMain(argc, argv, services,
                                            "ZanderhookInspector-smoke-" + std::to_string(getpid()));

    if (services.timedOut)
        return fail("the program did not end within the time limit", sim);
    if (!services.launcherLeft)
        return fail("the launcher was not shown", sim);
    if (!services.windowShown || !services.shownInLocalMode)
        return fail("the main window did not come up in local mode", sim);
    if (!services.controllerConnected)
        return fail("the motor control window did not connect the simulated controller", sim);
    if (!services.exitAnswered)
        return fail("the exit question was not asked", sim);
    if (status != 0)
        return fail("the program ended with a status other than 0", sim);

    // The trace of the run holds the exit path.
    const QStringList traces = QDir(g_tracesDir).entryList({"trace_*.txt"}, QDir::Files);
    if (traces.size() != 1)
        return fail("no trace file of the run", sim);
    QFile trace(g_tracesDir + traces.first());
    if (!trace.open(QIODevice::ReadOnly))
        return fail("the trace file does not open", sim);
    const QByteArray text = trace.readAll();
    for (const char* line : {"slotCloseApp", "about to close", "delete reportThread", "exiting ret = 0"})
        if (!text.contains(line))
            return fail(qPrintable(QString("the trace lacks \"%1\"").arg(line)), sim);

    stopSimulator(sim);
    std::printf("PASS: the program came up in local mode against zh-microscope-sim and exited cleanly\n");
    return 0;
}
