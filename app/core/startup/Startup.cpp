#include "Startup.h"

#include "EventWait.h"
#include "Globals.h"
#include "MainWindowServices.h"
#include "StartupServices.h"
#include "TraceLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QThread>
#include <QTimer>
#include <QTranslator>

namespace zh::startup {

bool isInstrumentClientMode(const QStringList& arguments)
{
    if (arguments.size() == 2)
        return false;
    return !(arguments.size() > 1 && arguments.at(1) == QLatin1String("ZH"));
}

void createDataFolders()
{
    for (const QString* folder : {&g_dataRoot, &g_reportsDir, &g_resultsDir, &g_logsDir,
                                  &g_cacheDir, &g_tracesDir, &g_settingsDir}) {
        if (!QDir(*folder).exists())
            QDir().mkpath(*folder);
    }
}

bool loadTranslation(QTranslator& translator, const QString& programDir)
{
    QFile file(programDir + "/languages/.language.txt");
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString language = QString::fromUtf8(file.readAll());
    if (language == QLatin1String("mainwindow_en"))
        return false;
    if (!translator.load(programDir + "/languages/" + language))
        qDebug().noquote() << QString("Could not load %1 language file").arg(language);
    if (translator.language().isEmpty())
        return false;
    QCoreApplication::installTranslator(&translator);
    return true;
}

bool readDebugSwitch(const QString& tracesDir)
{
    QFile file(tracesDir + "debug.txt");
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(1).toInt() == 1;
}

namespace {
// While main waits for the engine worker's thread at exit.
constexpr int kExitPollMs = 10;

// Closes the trace log: messages from here on go to the default output.
void closeTraceLog()
{
    qInstallMessageHandler(nullptr);
    if (g_traceFile.isOpen())
        g_traceFile.close();
}

// The start-up steps after the launcher, in their order: the camera
// network adapter, then the REST server and the instrument's clock
// (instrument-client mode) or the agent link, the motion controller and the
// image-engine worker (local mode). The worker is returned.
QObject* startDevices(StartupServices& services, QThread& ieThread)
{
    // One sequence: what would start other work meanwhile (the exit among
    // it) waits until its last step has returned.
    const zh::EventWait::Hold busy;
    g_mainWindow->devicesStarting();

    // The adapter's search waits between its tries: off this thread.
    g_mainWindow->setPcAddress(
        zh::EventWait::runElsewhere<QString>([&services] { return services.configureCameraAdapter(); }));

    if (g_instrumentClientMode) {
        g_mainWindow->startRestServer();
        services.invokeDateTime(g_ravlinThread);
    } else {
        g_mainWindow->startFerrydockLink();
        g_mainWindow->connectMicroscope();
    }

    QObject* ieWorker = nullptr;
    if (!g_instrumentClientMode) {
        // The worker's constructor opens the analyser: it is made off this
        // thread and handed from there to its own.
        const Created<IE_Thread> created = zh::EventWait::runElsewhere<Created<IE_Thread>>([&services, &ieThread] {
            const Created<IE_Thread> made = services.createIEThread();
            if (made.object)
                made.object->moveToThread(&ieThread);
            return made;
        });
        g_ieThread = created.pointer;
        ieWorker = created.object;
        ieThread.start(QThread::InheritPriority);
    }

    g_mainWindow->devicesStarted();
    return ieWorker;
}

} // namespace

void stopWorkerThread(QThread& thread, const std::function<void()>& abandon)
{
    thread.quit();
    abandon();
    while (!thread.wait(kExitPollMs)) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, kExitPollMs);
        abandon();
    }
}

int runMain(int& argc, char** argv, StartupServices& services, const std::string& instanceKey)
{
    createDataFolders();

    if (openTraceFile(g_traceFile, g_tracesDir, QDateTime::currentDateTime()))
        qInstallMessageHandler(messageHandler);

    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::Floor);
    std::unique_ptr<QCoreApplication> app = services.createApplication(argc, argv);

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    g_instrumentClientMode = isInstrumentClientMode(arguments);

    zh::platform::SingleInstanceGuard instance(instanceKey);
    if (!instance.create()) {
        services.showRefusalNotice(
            kProgramTitle,
            QString("Cannot run multiple instances of %1.\nExiting Application.").arg(kProgramTitle));
        closeTraceLog();
        return 0;
    }

    services.findComPorts();

    QTranslator translator;
    loadTranslation(translator, g_programDir);

    const bool debugSwitch = readDebugSwitch(g_tracesDir);
    qDebug() << "debug" << debugSwitch;

    const CreatedDriver driver = services.createDriver();
    g_driver = driver.driver;
    g_microscope = driver.microscope;

    const Created<cDatabase> database = services.createDatabase();
    g_database = database.pointer;

    g_ravlinAPI = services.createRavlinAPI().pointer;

    QThread ravlinThread;
    const Created<RavlinThread> ravlinWorker = services.createRavlinThread(debugSwitch);
    g_ravlinThread = ravlinWorker.pointer;
    if (ravlinWorker.object)
        ravlinWorker.object->moveToThread(&ravlinThread);
    ravlinThread.start(QThread::InheritPriority);

    g_mainWindow = services.createMainWindow();
    g_mainWindow->showStartupWin();

    // The steps after the launcher run from the event loop, once the
    // window is up: it paints at once and goes on painting while they run.
    QThread ieThread;
    QObject* ieWorker = nullptr;
    QTimer::singleShot(0, app.get(), [&] { ieWorker = startDevices(services, ieThread); });

    const int status = app->exec();

    if (g_database)
        delete database.object;

    ravlinThread.quit();
    ravlinThread.wait();
    if (g_ravlinThread)
        delete ravlinWorker.object;

    if (!g_instrumentClientMode) {
        // An analysis may still run and wait for the main window to take a
        // record: the worker is told to give up, and posted calls are still
        // delivered until its thread has ended.
        stopWorkerThread(ieThread, [&] {
            if (g_ieThread)
                services.abandonIEThread(g_ieThread);
        });
        if (g_ieThread)
            delete ieWorker;
    }

    qDebug() << "about to delete mainWin";
    delete g_mainWindow;

    services.deleteDriver(g_microscope);

    qDebug() << "exiting ret =" << status;
    closeTraceLog();
    return status;
}

} // namespace zh::startup
