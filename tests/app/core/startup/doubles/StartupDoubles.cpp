/*
 * Stands in for the devices, workers and main window of a program start and notes each call
 * instead of doing the work. Calls go through record() into a locked list and, as "call ..."
 * lines, into the log, from which another process can read them back. Many entries add what held
 * at that moment, such as a global already set or the thread a worker is on, so a wrong order
 * shows up in the text. createApplication() has to come before the slow steps, since they measure
 * the GUI thread by the heartbeat timer it starts.
 */
#include "StartupDoubles.h"

#include "Globals.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMutex>
#include <QThread>
#include <QTimer>

#include <atomic>

namespace zh::startup::doubles {

namespace {
// Guards g_calls, because slow steps and workers record from threads other than the GUI thread.
QMutex g_lock;
QStringList g_calls;

// Counted up on the GUI thread and read from others, hence atomic.
std::atomic<int> g_beats{0};

// A step that takes kSlowStepMs: where it ran, and whether the GUI thread
// went on processing its events meanwhile.
QString slowStep()
{
    // Compares with the thread of the application object, so that object must already exist.
    const bool onGui = QThread::currentThread() == QCoreApplication::instance()->thread();
    const int before = g_beats.load();
    QThread::msleep(kSlowStepMs);
    // A 10 ms timer ticks many times in that time, even on a loaded machine,
    // unless the thread is blocked.
    const bool painted = g_beats.load() - before >= 3;
    return QString(onGui ? "on the GUI thread" : "off the GUI thread")
           + (painted ? ", events processed meanwhile" : ", no events meanwhile");
}

// Whether a worker runs on a thread of its own that is running (or, at its
// deletion, has finished).
QString threadState(const QObject* worker)
{
    if (worker->thread() == QCoreApplication::instance()->thread())
        return "on the GUI thread";
    // A finished thread is asked for first, because the last line would call it merely idle.
    if (worker->thread()->isFinished())
        return "on a finished thread";
    return worker->thread()->isRunning() ? "on a running thread" : "on an idle thread";
}
} // namespace

void record(const QString& call)
{
    {
        // The lock is released before the message is logged, so the message handler never runs
        // while it is held.
        QMutexLocker hold(&g_lock);
        g_calls << call;
    }
    // One trace line per call: a line break of a text stands escaped.
    qInfo().noquote() << "call" << QString(call).replace('\n', "\\n");
}

QStringList calls()
{
    QMutexLocker hold(&g_lock);
    // The copy is made under the lock, so the caller can go through it while other threads record.
    return g_calls;
}

void clearCalls()
{
    QMutexLocker hold(&g_lock);
    g_calls.clear();
}

std::unique_ptr<QCoreApplication> RecordingStartupServices::createApplication(int& argc,
                                                                               char** argv)
{
    record("createApplication");
    // Qt takes the options it knows, such as "-platform offscreen", out of argc and argv, which is
    // why argc is passed by reference.
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    // The window reads the status from a static member because it is created without arguments.
    // The caller has to set exitStatus on the services before this call.
    MainWindow::exitStatus = exitStatus;
    // The GUI thread's heartbeat: ticks only while it processes events.
    auto* heartbeat = new QTimer(app.get());
    // The timer is a child of the application object and is deleted with it.
    QObject::connect(heartbeat, &QTimer::timeout, [] { ++g_beats; });
    heartbeat->start(10);
    return app;
}

void RecordingStartupServices::showRefusalNotice(const QString& title, const QString& text)
{
    record("showRefusalNotice " + title + " | " + text);
}

void RecordingStartupServices::findComPorts()
{
    record("findComPorts");
}

QString RecordingStartupServices::configureCameraAdapter()
{
    // slowStep() runs before record() is entered, so the entry marks the end of the step.
    record("configureCameraAdapter " + slowStep());
    // Each mode has its own address, so the later "setPcAddress" entry shows that the result was
    // passed on and that the mode was set beforehand.
    return g_instrumentClientMode ? "127.0.0.3" : "127.0.0.2";
}

CreatedDriver RecordingStartupServices::createDriver()
{
    auto* driver = new zhDriver;
    return {driver, driver};
}

void RecordingStartupServices::deleteDriver(Microscope* microscope)
{
    // The pointers are compared before the deletion, while both are valid. Deleting through the
    // base type still has to reach ~zhDriver, whose entry follows this one in the expected calls.
    record(microscope == g_driver ? "deleteDriver through g_microscope" : "deleteDriver");
    delete microscope;
}

Created<cDatabase> RecordingStartupServices::createDatabase()
{
    // The constructor makes the entry itself, so nothing is recorded here.
    auto* database = new cDatabase;
    return {database, database};
}

Created<RavlinAPI> RecordingStartupServices::createRavlinAPI()
{
    auto* api = new RavlinAPI;
    return {api, api};
}

Created<RavlinThread> RecordingStartupServices::createRavlinThread(bool verbose)
{
    auto* worker = new RavlinThread(verbose);
    return {worker, worker};
}

void RecordingStartupServices::invokeDateTime(RavlinThread* worker)
{
    worker->invokeDateTime();
}

MainWindowServices* RecordingStartupServices::createMainWindow()
{
    return new MainWindow;
}

Created<IE_Thread> RecordingStartupServices::createIEThread()
{
    auto* worker = new IE_Thread;
    return {worker, worker};
}

void RecordingStartupServices::abandonIEThread(IE_Thread* worker)
{
    // Recorded once: main calls it again while the thread takes its time.
    static bool recorded = false;
    // A null worker leaves no entry, so a run without an engine worker shows none.
    if (!recorded && worker)
        record("abandonIEThread");
    recorded = true;
}

} // namespace zh::startup::doubles

using zh::startup::doubles::record;
using zh::startup::doubles::threadState;

int MainWindow::exitStatus = 0;

Microscope::~Microscope() = default;

zhDriver::zhDriver()
{
    record("zhDriver");
}

zhDriver::~zhDriver()
{
    record("~zhDriver");
}

cDatabase::cDatabase()
{
    record(QString("cDatabase") + (g_driver ? " (driver set)" : ""));
}

cDatabase::~cDatabase()
{
    record("~cDatabase");
}

RavlinAPI::RavlinAPI()
{
    record(QString("RavlinAPI") + (g_database ? " (database set)" : ""));
}

RavlinAPI::~RavlinAPI()
{
    record("~RavlinAPI");
}

RavlinThread::RavlinThread(bool verbose) : verbose(verbose)
{
    record(QString("RavlinThread verbose=%1").arg(verbose) + (g_ravlinAPI ? " (api set)" : ""));
}

RavlinThread::~RavlinThread()
{
    // The worker's thread object must still exist at this point, because threadState() asks it for
    // its state.
    record("~RavlinThread " + threadState(this));
}

void RavlinThread::invokeDateTime()
{
    record("invokeDateTime " + threadState(this));
}

IE_Thread::IE_Thread()
{
    // The slow step is part of the argument, so it has finished before the entry is made, and it
    // runs on whichever thread constructs the worker.
    record(QString("IE_Thread") + (g_mainWindow ? " (main window set) " : " ") + zh::startup::doubles::slowStep());
}

IE_Thread::~IE_Thread()
{
    record("~IE_Thread " + threadState(this));
}

// Static, so that it can be set before a window exists; the start-up child uses it to fail while
// the launcher shows.
std::function<void()> MainWindow::onShowStartupWin;

MainWindow::MainWindow()
{
    record(QString("MainWindow") + (g_ravlinThread ? " (worker set)" : ""));
}

MainWindow::~MainWindow()
{
    record("~MainWindow");
}

void MainWindow::showStartupWin()
{
    // The suffix appears only if the pointer was stored in g_mainWindow before the launcher was
    // shown.
    record(QString("showStartupWin") + (this == g_mainWindow ? " (g_mainWindow)" : ""));
    if (onShowStartupWin)
        onShowStartupWin();
}

void MainWindow::setPcAddress(const QString& address)
{
    record("setPcAddress " + address);
}

void MainWindow::startRestServer()
{
    record("startRestServer");
}

void MainWindow::startFerrydockLink()
{
    record("startFerrydockLink");
}

void MainWindow::connectMicroscope()
{
    record("connectMicroscope");
}

void MainWindow::devicesStarting()
{
    record("devicesStarting");
}

void MainWindow::devicesStarted()
{
    record("devicesStarted");
    const int status = exitStatus;
    // The exit is left to the event loop, since QCoreApplication::exit() has no effect before the
    // loop runs. With this as context the call is dropped if the window is deleted first.
    QTimer::singleShot(0, this, [status] { QCoreApplication::exit(status); });
}
