#include "Startup.h"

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
    g_mainWindow->setPcAddress(services.configureCameraAdapter());

    if (g_instrumentClientMode) {
        g_mainWindow->startRestServer();
        services.invokeDateTime(g_ravlinThread);
    } else {
        g_mainWindow->startFerrydockLink();
        g_mainWindow->connectMicroscope();
    }

    QThread ieThread;
    QObject* ieWorker = nullptr;
    if (!g_instrumentClientMode) {
        const Created<IE_Thread> created = services.createIEThread();
        g_ieThread = created.pointer;
        ieWorker = created.object;
        if (ieWorker)
            ieWorker->moveToThread(&ieThread);
        ieThread.start(QThread::InheritPriority);
    }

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
