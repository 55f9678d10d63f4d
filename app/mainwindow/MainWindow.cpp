// The main window's construction, the entry points main calls, and its
// destruction.

#include "MainWindow.h"

#include "DutSetupWin.h"
#include "Globals.h"
#include "InspectionResult.h"
#include "JsonParser.h"
#include "MetaDataWin.h"
#include "ProfileWin.h"
#include "ReportsWin.h"
#include "StartupWin.h"
#include "StreamJpeg.h"
#include "XmlParser.h"
#include "restThread.h"
#include "talImage.h"
#include "talMessageBox.h"
#include "zhDriver.h"

#include <QDebug>
#include <QGuiApplication>
#include <QHostAddress>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QTranslator>
#include <QUdpSocket>

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent)
{
    // 1. Members are default-constructed in the class; reportThread is made,
    //    not started.  The request body of the agent link: created once
    //    OAICassette exists.  comPortThread: created once ComPort_Thread exists.

    // 2. The base form.
    setupUi(this);

    // 3. Icon and docks.
    setWindowIcon(QIcon(":/GxApexIcon"));
    setDockNestingEnabled(true);
    setDockOptions(QMainWindow::AllowTabbedDocks);

    // 4. The owned windows, without parent.
    startupWin = new StartupWin(g_instrumentClientMode);
    // configWin: created once ConfigWin exists (made with the mode flag).
    // databaseWin: created once DatabaseWin exists.
    reportsWin = new ReportsWin;
    dutSetupWin = new DutSetupWin;
    profileWin = new ProfileWin;
    // motorControlWin: created once MotorControlWin exists (it makes the
    // motor worker and its thread).
    metaDataWin = new MetaDataWin;
    // Instrument-client mode: microscopeWin, created once MicroscopeWin exists.
    xmlParser = new XmlParser;
    jsonParser = new JsonParser;
    streamJpeg = new StreamJpeg;

    // 5. Icons of the menus and the tool bar.
    openIcon = QIcon(":/Open48");
    saveIcon = QIcon(":/Save48");
    settingsIcon = QIcon(":/Settings48");
    threeDIcon = QIcon(":/ThreeD");
    infoIcon = QIcon(":/Info");
    cancelIcon = QIcon(":/Cancel");

    // 6.
    initMembers();

    // 7.
    installEventFilter(this);

    // 8. Menus, tool bar, dock panels and status bar come from their
    //    builders before the central area; then the central widget.
    setCentralWidget(createCentralWidget());
    centralwidget = nullptr;  // the placeholder went with setCentralWidget

    // 9. The font size and style sheets: applied by their own builder once
    //    it exists.

    // 10. The layouts and device-under-test settings (local mode), the
    //     device-under-test fields (both modes).
    if (!g_instrumentClientMode) {
        listMpoLayouts();
        listDutSettings();
    }
    loadCustomerDut();

    // 11.
    connectSignals();

    // 12.
    applyInitialState(g_instrumentClientMode);

    // 13. The View toggles of hidden docks are unchecked with the docks.

    // 14. At least the whole available screen area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setMinimumSize(screen->availableGeometry().size());

    // 15. The dock sizes are set with the docks.
}

void MainWindow::initMembers()
{
    agentBaseUrl = QString("http://%1:%2").arg(QHostAddress(QHostAddress::LocalHost).toString()).arg(8081);

    histogramBins = 256;
    histogramX = new double[histogramBins];
    for (int i = 0; i < histogramBins; ++i)
        histogramX[i] = double(i);
    distance2xTo10x = 28.0;

    fontSizes = {{0, "12"}, {1, "16"}, {2, "20"}};
    setFont(QFont("Arial", fontSizes.value(1).toInt()));

    messageBox = nullptr;
    liveTimer = nullptr;
    currentImage = nullptr;
    agentSocket = nullptr;
    closeConfirmed = false;
    fullScreenToggle = false;
    cameraOpen = false;
    focusOpen = false;
    decimationOn = false;
    narrowFocus = false;
    lowMagImageTaken = false;
    mpoSequenceActive = false;
    testFailed = false;
    agentLinkUp = false;
    fullScreenSnapshotPending = false;
    streamStartPending = true;

    highlightColor = QColor("#FF6F00");
    particleColor = QColor(Qt::red);
    particleColor.setAlphaF(0.85);
    instrumentParticleColor = QColor(Qt::blue);
    instrumentParticleColor.setAlphaF(0.85);
    scratchColor = QColor(Qt::green);
    scratchColor.setAlphaF(0.85);

    snapshotRole = 2;
    _analysisState = g_instrumentClientMode ? 6 : 5;
    fiberType = 2;
    lastFolder.clear();
    cameraInfo.clear();
    // The instrument address: ConfigWin::getMapPath, once ConfigWin exists.

    // The HTTP worker of the agent link (child of the window, finished
    // replies to handle_result): created once HttpRequestWorker exists.

    // The report worker is moved to reportThread (created once cReports
    // exists, given ConfigWin::getTemplateName); the thread runs from here on.
    reportThread.start(QThread::InheritPriority);

    translator = new QTranslator;

    g_inspectionResult.setDefaults();

    readCalibration();
    currentExposure = claddingExposureHighMag;
    currentGain = claddingGainHighMag;
}

void MainWindow::applyInitialState(bool clientMode)
{
    setViewToolsEnabled(false);

    // The region-of-interest colour of ConfigWin goes to the main, second and
    // camera views once both exist.
    menubar->hide();

    // ConfigWin::readSettings and its date-time format (into
    // g_ravlinAPI->dateTimeFormat): once ConfigWin exists.

    if (clientMode) {
        // The address as read: its host part goes to the stream view, the
        // address with "http://" in front to RavlinThread::baseUrl (once
        // RavlinThread exists).
        const QString asRead = instrumentAddress;
        if (!instrumentAddress.startsWith("http://"))
            instrumentAddress.prepend("http://");
        streamJpeg->setHost(asRead.section(':', 0, 0));
    }
}

void MainWindow::showStartupWin()
{
    if (g_instrumentClientMode) {
        QTimer::singleShot(10000, this, SLOT(slotCloseSplashScreen()));
        startupWin->show();
    } else {
        startupWin->exec();
    }
}

void MainWindow::slotCloseSplashScreen()
{
    startupWin->close();
    showMaximized();
}

void MainWindow::setPcAddress(const QString& address)
{
    // Instrument-client mode: MicroscopeWin shows the address, once it
    // exists. Local mode has no such window: nothing to do.
    Q_UNUSED(address);
}

void MainWindow::startRestServer()
{
    restHost = makeRestHost();
    restServer = new restThread;
    restServer->listenerFactory = [this] { return createRestListener(); };
    restServer->start(QThread::InheritPriority);
    qDebug().noquote() << QString("REST API: open http://127.0.0.1:%1/ in a browser on this computer")
                              .arg(restServer->port);
}

void MainWindow::startFerrydockLink()
{
    // The agent link is opened here once it exists.
}

void MainWindow::connectMicroscope()
{
    // Once MotorControlWin exists: the notice "Camera" / "Please wait while
    // camera tries to initialize" (no buttons) is shown and
    // MotorControlWin::connectController asked; the motor worker's answer
    // closes the notice. Until then nothing would close it, so none is shown.
}

void MainWindow::deleteCladdingList()
{
    qDeleteAll(claddingList);
    claddingList.clear();
}

MainWindow::~MainWindow()
{
    // No REST handler may wait for this thread from here on.
    if (restServer)
        restServer->shutdown();

    // 1. The live view; the serial switch-over watcher is asked to quit once
    //    ComPort_Thread exists.
    if (liveTimer)
        liveTimer->stop();

    // 2. The camera.
    if (cameraOpen) {
        g_microscope->stopStream();
        qDebug() << "deleting CC_Handle";
        g_driver->closeCamera();
        cameraOpen = false;
    }
    delete[] frameBuffer;
    frameBuffer = nullptr;

    // 3. The focus library.
    if (focusOpen) {
        qDebug() << "deleting Focus_Handle";
        g_driver->closeFocusControl();
        focusOpen = false;
    }

    // 4. The motion controller (MotorControlWin::closeConnection, once it
    //    exists).
    qDebug() << "closing MotorControl connection ...";

    // 5.
    qDebug() << "about to delete msgBox ...";
    delete messageBox;
    messageBox = nullptr;

    // 6. The agent process; the dock panel's histogram traces go with it.
    if (agentProcess.state() != QProcess::NotRunning)
        agentProcess.close();

    // 7.
    deleteCladdingList();
    qDeleteAll(imageList);
    imageList.clear();
    currentImage = nullptr;
    qDeleteAll(inspectionResults);
    inspectionResults.clear();
    delete[] histogramX;
    histogramX = nullptr;

    // 8. ConfigWin, DatabaseWin, MotorControlWin and (client mode)
    //    MicroscopeWin take their places here once they exist.
    delete agentSocket;
    delete translator;
    delete startupWin;
    delete reportsWin;
    delete dutSetupWin;
    delete profileWin;
    delete metaDataWin;

    // 9. The report worker is deleted after its thread, once cReports exists.
    reportThread.quit();
    reportThread.wait();
    qDebug() << "delete reportThread";

    // 10.
    delete streamJpeg;

    // 11.
    if (restServer) {
        restServer->quit();
        restServer->wait();
        delete restServer;
        restServer = nullptr;
        qDebug() << "delete rest";
    }

    delete xmlParser;
    delete jsonParser;
}
