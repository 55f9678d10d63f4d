#pragma once
// One run of the whole program in local mode in this process, on the
// simulated microscope and agent (programs of their own on free loopback
// ports, stopped by their pids), with a program folder made from the
// simulated microscope's installation files in the working directory. The
// end-to-end test and the benchmark of a local test share it.

#include "EventWait.h"
#include "Globals.h"
#include "MainWindow.h"
#include "ProgramRunSupport.h"
#include "ProgramServices.h"
#include "StartupWin.h"
#include "Startup.h"
#include "talMessageBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTimer>

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace localrun {

// The arguments in a file of the program folder's source, one a line.
inline std::vector<std::string> argumentsOf(const std::string& folder, const char* name)
{
    std::vector<std::string> out;
    std::ifstream in(folder + "/" + name);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            out.push_back(line);
    return out;
}

inline bool listening(int port)
{
    for (int i = 0; i < 100; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        close(fd);
        if (ok)
            return true;
        usleep(100000);
    }
    return false;
}

// The names of the threads of this process besides the main thread.
inline QStringList otherThreads()
{
    QStringList names;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         it != std::filesystem::directory_iterator(); ++it) {
        if (it->path().filename() == std::to_string(getpid()))
            continue;
        QFile comm(QString::fromStdString(it->path().string() + "/comm"));
        names << (comm.open(QIODevice::ReadOnly) ? QString::fromLatin1(comm.readAll()).trimmed() : QString("?"));
    }
    return names;
}

// The command lines the simulated board received, as its --log file holds
// them (board.log in the test's folder).
inline QStringList boardLog()
{
    QFile file("board.log");
    QStringList lines;
    if (file.open(QIODevice::ReadOnly))
        for (const QByteArray& line : file.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                lines << QString::fromLatin1(line).trimmed();
    return lines;
}

// The lines of the run's trace file (empty when there is not exactly one).
inline QList<QByteArray> traceLines()
{
    const QStringList traces = QDir(g_tracesDir).entryList({"trace_*.txt"}, QDir::Files);
    QFile trace(traces.size() == 1 ? g_tracesDir + traces.first() : QString());
    if (!trace.open(QIODevice::ReadOnly))
        return {};
    return trace.readAll().trimmed().split('\n');
}

// The program's own objects; a timer plays the operator: it leaves the
// launcher through its sigCloseWin, runs the work once the main window is
// up, then answers the exit question "Yes".
class OperatorServices : public ProgramServices
{
public:
    explicit OperatorServices(std::function<void(MainWindow*)> work, int timeLimitMs = 600000)
        : m_work(std::move(work)), m_timeLimitMs(timeLimitMs)
    {
    }
    bool launcherLeft = false;
    bool exitAnswered = false;
    bool timedOut = false;
    // Paint events that reached the main window while the start-up's steps
    // waited (before the work began).
    int paintsWhileStarting = 0;
    // How the operator leaves the launcher (once it is shown); by default
    // its sigCloseWin.
    std::function<void(MainWindow*)> leaveLauncher;

    MainWindowServices* createMainWindow() override
    {
        MainWindowServices* window = ProgramServices::createMainWindow();
        auto* mainWindow = dynamic_cast<MainWindow*>(window);
        auto* timer = new QTimer(mainWindow);
        QObject::connect(timer, &QTimer::timeout, mainWindow, [this, mainWindow, timer] { step(mainWindow, timer); });
        timer->start(50);
        // A child of the window: it goes with it.
        new PaintCounter(mainWindow, [this] {
            if (!m_worked && zh::EventWait::waiting())
                ++paintsWhileStarting;
        });
        QTimer::singleShot(m_timeLimitMs, mainWindow, [this] {
            timedOut = true;
            QCoreApplication::exit(3);
        });
        return window;
    }

private:
    // Calls back for each paint event of a widget of the window.
    class PaintCounter : public QObject
    {
    public:
        PaintCounter(QWidget* window, std::function<void()> paint)
            : QObject(window), m_window(window), m_paint(std::move(paint))
        {
            qApp->installEventFilter(this);
        }
        ~PaintCounter() override { qApp->removeEventFilter(this); }

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && watched->isWidgetType()
                && static_cast<QWidget*>(watched)->window() == m_window)
                m_paint();
            return false;
        }

    private:
        QWidget* m_window;
        std::function<void()> m_paint;
    };

    std::function<void(MainWindow*)> m_work;
    int m_timeLimitMs;
    bool m_worked = false;

    void step(MainWindow* window, QTimer* timer)
    {
        if (!launcherLeft) {
            if (window->startupWin->isVisible()) {
                launcherLeft = true;
                if (leaveLauncher)
                    leaveLauncher(window);
                else
                    emit window->startupWin->sigCloseWin();
            }
            return;
        }
        if (!m_worked) {
            // The operator acts once the window is up and its start-up
            // steps have returned.
            if (!window->isVisible() || window->startupWin->isVisible() || zh::EventWait::busy())
                return;
            m_worked = true;
            timer->stop();
            m_work(window);
            timer->start(50);
            return;
        }
        if (exitAnswered)
            return;
        // A box without "Yes" (the camera notice) is waited out; with no box
        // on screen the operator asks to exit.
        if (window->messageBox && window->messageBox->isVisible()) {
            for (QPushButton* b : window->messageBox->findChildren<QPushButton*>())
                if (b->text() == "Yes" && b->isVisible()) {
                    exitAnswered = true;
                    b->click();
                    return;
                }
            return;
        }
        QMetaObject::invokeMethod(window, "promptExit", Qt::QueuedConnection);
    }
};

struct LocalRun {
    programrun::Simulator sim;
    zh::test::ChildProgram agent;
    int agentPort = 0;

    // The program folder in the working directory, the simulated
    // microscope (its board log in "board.log"), the agent under a name of
    // its own (which the program finds in the process list; its requests
    // printed to "agent.log"), and the environment pointing at them. With
    // array the microscope shows the multi-fibre ferrule of the folder's
    // layout (array.args) instead of the single fibre, marked by
    // array-marks.args.
    bool start(const std::string& folder, const char* simulator, const char* cameraSdkDir, bool marked,
               bool array = false)
    {
        std::error_code error;
        std::filesystem::copy(folder, ".", std::filesystem::copy_options::recursive, error);
        if (error || !programrun::linkDeliverables())
            return false;
        std::vector<std::string> args = argumentsOf(folder, "stage.args");
        if (array)
            for (const std::string& a : argumentsOf(folder, "array.args"))
                args.push_back(a);
        if (marked)
            for (const std::string& a : argumentsOf(folder, array ? "array-marks.args" : "marks.args"))
                args.push_back(a);
        args.insert(args.end(), {"--log", "board.log"});
        if (!programrun::startSimulator(sim, simulator, args))
            return false;
        programrun::pointProgramAt(sim, cameraSdkDir);
        agentPort = freePort();
        const std::string path =
            std::filesystem::current_path().string() + "/ZhAgentLocalRun-" + std::to_string(getpid()) + ".exe";
        if (symlink((qgetenv("ZH_BIN_DIR") + "/zh-agent-sim").constData(), path.c_str()) != 0)
            return false;
        agent.pid = zh::test::startWithOutputFile(path, {"--port", std::to_string(agentPort)}, "agent.log");
        qputenv("ZH_AGENT_PROGRAM", path.c_str());
        qputenv("ZH_AGENT_PORT", QByteArray::number(agentPort));
        qputenv("ZH_AGENT_UDP_PORT", QByteArray::number(programrun::freeUdpPort()));
        return agent.pid > 0 && listening(agentPort);
    }

    // The program's start-up in local mode ("ZH"), until it exits.
    int runProgram(OperatorServices& services)
    {
        char program[] = "ZanderhookInspector";
        char zh[] = "ZH";
        char* argv[] = {program, zh, nullptr};
        int argc = 2;
        return zh::startup::runMain(argc, argv, services, "ZanderhookInspector-local-" + std::to_string(getpid()));
    }

    void stop()
    {
        programrun::stopSimulator(sim);
        zh::test::stopChild(agent);
    }

    int fail(const char* what)
    {
        std::fprintf(stderr, "FAIL: %s\n", what);
        stop();
        return 1;
    }
};

} // namespace localrun
