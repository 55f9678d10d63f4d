// The main window's live view on the simulated camera: frames per second of
// the 10 ms live timer as the window shows them, over a few seconds, at full
// sensor size and decimated.
//   liveview_bench [seconds per setting, default 5]
// Runs offscreen with its own data root in a temporary folder.

#include "BoardSimulator.h"
#include "Globals.h"
#include "MainWindow.h"
#include "MicroscopeCoupling.h"
#include "MotorControlWin.h"
#include "zhDriver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

void runFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

int main(int argc, char** argv)
{
    // The window's folders come from the data root when the program starts:
    // a fresh one, then the program again.
    if (!std::getenv("ZH_DATA_ROOT")) {
        char folder[] = "/tmp/liveview-bench-XXXXXX";
        if (!mkdtemp(folder))
            return 1;
        setenv("ZH_DATA_ROOT", (std::string(folder) + "/").c_str(), 1);
        setenv("ZH_LIVEVIEW_BENCH_ROOT", folder, 1);
        execv("/proc/self/exe", argv);
        return 1;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    for (const char* name : {"SVS_SDK_BIN_64", "GENICAM_GENTL64_PATH", "SVS_GENICAM_ROOT", "SVS_GENICAM_CACHE",
                             "SVS_GENICAM_CLPROTOCOL"})
        setenv(name, CAMERA_SDK_DIR, 1);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QApplication app(argc, argv);

    zh::sim::BoardSimulator board;
    if (!board.start(0))
        return 1;
    zh::sim::MicroscopeCoupling coupling(board);
    qputenv("ZH_CONTROLLER_ADDRESS", "127.0.0.1");
    qputenv("ZH_CONTROLLER_PORT", QByteArray::number(board.port()));
    zhDriver driver;
    g_driver = &driver;
    g_microscope = &driver;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    {
        MainWindow window;
        window.motorControlWin->connectController();
        QElapsedTimer wait;
        wait.start();
        while (!window.cameraOpen && wait.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!window.cameraOpen || !window.liveTimer) {
            std::fprintf(stderr, "liveview_bench: the camera did not open\n");
            return 1;
        }
        for (bool decimated : {false, true}) {
            window.slotSetDecimation(decimated);
            runFor(1500);
            std::printf("live view %d x %d:", window.frameWidth, window.frameHeight);
            for (int i = 0; i < seconds; ++i) {
                runFor(1000);
                std::printf(" %s", qPrintable(window.statusItems.widgets().fpsLabel
                                                  ? window.statusItems.widgets().fpsLabel->text()
                                                  : QString("-")));
            }
            std::printf("\n");
        }
        window.motorControlWin->closeConnection();
    }
    g_driver = nullptr;
    g_microscope = nullptr;
    if (const char* own = std::getenv("ZH_LIVEVIEW_BENCH_ROOT"))
        QDir(own).removeRecursively();
    return 0;
}
