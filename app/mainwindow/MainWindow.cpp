// The main window's construction, the entry points main calls, and its
// destruction.

#include "MainWindow.h"

#include "AgentLink.h"
#include "ConfigWin.h"
#include "DatabaseWin.h"
#include "DutSetupWin.h"
#include "Globals.h"
#include "InspectionResult.h"
#include "InstrumentLinkPanel.h"
#include "JsonParser.h"
#include "MetaDataWin.h"
#include "MicroscopeWin.h"
#include "MotorControlWin.h"
#include "ProfileWin.h"
#include "RavlinAPI.h"
#include "RavlinThread.h"
#include "RemoteTestFlow.h"
#include "ReportsWin.h"
#include "StartupWin.h"
#include "StreamJpeg.h"
#include "XmlParser.h"
#include "cReports.h"
#include "restThread.h"
#include "snapshotView.h"
#include "talImage.h"
#include "talMessageBox.h"
#include "WholeFile.h"
#include "zhDriver.h"

#include <QComboBox>
#include <QDebug>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QTranslator>

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      instrumentLink(std::make_unique<InstrumentLinkPanel>(*this)),
      profileIndexList(instrumentLink->profileIndexList()),
      connectorIndexList(instrumentLink->connectorIndexList()),
      comPortThread(instrumentLink->comPortThread()),
      remoteFlow(std::make_unique<RemoteTestFlow>(*this)),
      fibreImageNames(remoteFlow->fibreImageNames()),
      lowMagImageNames(remoteFlow->lowMagImageNames()),
      overlayImageNames(remoteFlow->overlayImageNames()),
      testBaseName(remoteFlow->testBaseName()),
      endFaceFolder(remoteFlow->endFaceFolder())
{
    // 1. Members are default-constructed in the class; reportThread is made,
    //    not started (the agent link keeps its own request body).
    //    comPortThread is made, not started.

    // 2. The base form.
    setupUi(this);

    // 3. Icon and docks.
    setWindowIcon(QIcon(":/GxApexIcon"));
    setDockNestingEnabled(true);
    setDockOptions(QMainWindow::AllowTabbedDocks);

    // 4. The owned windows, without parent.
    startupWin = new StartupWin(g_instrumentClientMode);
    configWin = new ConfigWin(g_instrumentClientMode);
    databaseWin = new DatabaseWin;
    reportsWin = new ReportsWin;
    dutSetupWin = new DutSetupWin;
    profileWin = new ProfileWin;
    // It makes the motor worker and starts its thread.
    motorControlWin = new MotorControlWin;
    metaDataWin = new MetaDataWin;
    if (g_instrumentClientMode)
        microscopeWin = new MicroscopeWin;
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

    // 8. The five views first (the docks take two of them); menus, tool
    //    bar, dock panels and status bar come from their builders before the
    //    central area; then the central widget.
    createViews();
    createMenus(openIcon, saveIcon);
    createToolBar(openIcon, saveIcon, settingsIcon, threeDIcon, infoIcon, cancelIcon);
    createDockWidgets();
    createStatusBar();
    setCentralWidget(createCentralWidget());
    centralwidget = nullptr;  // the placeholder went with setCentralWidget

    // 9. The font size and style sheets.
    slotFontSizeChanged(1);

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

    // 13.
    uncheckHiddenDockToggles();

    // 14. At least the whole available screen area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setMinimumSize(screen->availableGeometry().size());

    // 15.
    sizeDocks();

    // Every file the program fails to write is named to the operator.
    zh::files::setWriteFailureListener([this](const zh::files::WriteFailure& failure) {
        QMetaObject::invokeMethod(
            this, [this, failure] { slotWriteFailed(failure.path, failure.diskFull); }, Qt::QueuedConnection);
    });
}

void MainWindow::initMembers()
{
    // The local host at 8081 (ZH_AGENT_PORT moves the port).
    agentBaseUrl = AgentLink::defaultBaseUrl();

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
    streamStartPending = true;

    snapshotRole = 2;
    localSequence->enterDutMode(g_instrumentClientMode);
    fiberType = 2;
    cameraInfo.clear();
    instrumentLink->setAddress(configWin->getMapPath());

    // The agent link with its HTTP worker (finished replies to its
    // handle_result) and request body; opened by startFerrydockLink.
    agentLink = new AgentLink(this, this);
    agentLink->setAgentBaseUrl(agentBaseUrl);

    reportWorker = new cReports;
    reportWorker->setDutFields(this);
    reportWorker->slotTemplateChanged(configWin->getTemplateName());
    reportWorker->moveToThread(&reportThread);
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

    menubar->hide();

    configWin->readSettings();
    if (g_ravlinAPI)
        g_ravlinAPI->dateTimeFormat = configWin->getDateTimeFormat();
    // The region-of-interest colour as read from the settings file (given
    // before the file is read, the saved colour would wait for the next
    // change in the settings window).
    for (snapshotView* view : {mainView, secondView, cameraView})
        view->setROIColor(configWin->getROIColor());

    // The fibre choices (of the panels that exist).
    if (instrumentControls.widgets().fiberCombo)
        instrumentControls.widgets().fiberCombo->setCurrentIndex(fiberType - 1);
    if (clientMode) {
        if (instrumentControls.widgets().cameraTabs)
            instrumentControls.widgets().cameraTabs->setCurrentIndex(2);
    } else {
        if (dutFiberCombo)
            dutFiberCombo->setCurrentIndex(fiberType - 1);
        for (QWidget* choice : {static_cast<QWidget*>(dutFiberCombo), static_cast<QWidget*>(dutMpoTypeCombo),
                                static_cast<QWidget*>(dutSettingsCombo)})
            if (choice)
                choice->setEnabled(true);
    }

    if (clientMode) {
        // The address as read: its host part goes to the stream view, the
        // address with "http://" in front to the instrument client.
        streamJpeg->setHost(instrumentLink->useAddress());
    }
}

void MainWindow::showStartupWin()
{
    if (g_instrumentClientMode) {
        QTimer::singleShot(10000, this, &MainWindow::slotCloseSplashScreen);
        startupWin->show();
    } else {
        runLauncher();
    }
}

void MainWindow::slotCloseSplashScreen()
{
    startupWin->close();
    showMaximized();
}

void MainWindow::setPcAddress(const QString& address)
{
    // Instrument-client mode: MicroscopeWin shows the address. Local mode
    // has no such window: nothing to do.
    if (microscopeWin)
        microscopeWin->pcAddress = address;
}

void MainWindow::startRestServer()
{
    restServer = new restThread;
    restServer->listenerFactory = [this] { return createRestListener(); };
    restServer->start(QThread::InheritPriority);
    qDebug().noquote() << QString("REST API: open http://127.0.0.1:%1/ in a browser on this computer")
                              .arg(restServer->port);
}

void MainWindow::startFerrydockLink()
{
    agentLink->startFerrydockLink();
    agentLinkUp = agentLink->agentLinkUp();
}

void MainWindow::connectMicroscope()
{
    // A malformed controller address is never tried, so no answer would
    // close the notice (and a visible notice drops the exit question).
    const QByteArray address = motorControlWin->controllerAddress.toLatin1();
    uint32_t ipv4 = 0;
    if (!MotorControlWin::parseIPv4Address(address.constData(), &ipv4)) {
        qWarning() << "connectMicroscope: controller address" << motorControlWin->controllerAddress
                   << "is not an IPv4 address";
        return;
    }
    slotShowMessageBox(tr("Camera"), tr("Please wait while camera tries to initialize"), talMessageBox::buttonsNone,
                       false);
    // The controls stay off until the answer has been taken.
    devicesStarting();
    // The answer arrives as sigMotorConnected.
    motorControlWin->connectController();
}

void MainWindow::connectOwnedObjects()
{
    connect(configWin, &ConfigWin::sigCloseWin, this, &MainWindow::slotCloseConfigWin);
    // The slot's last argument (busy) has a default the signal does not carry.
    connect(motorControlWin, &MotorControlWin::sigShowMessageBox, this,
            [this](QString title, QString text, int buttons) { slotShowMessageBox(title, text, buttons); });
}

void MainWindow::deleteCladdingList()
{
    qDeleteAll(claddingList);
    claddingList.clear();
}

MainWindow::~MainWindow()
{
    zh::files::setWriteFailureListener({});
    // No REST handler may wait for this thread from here on.
    if (restServer)
        restServer->shutdown();

    // 1. The live view and the serial switch-over watcher.
    if (liveTimer)
        liveTimer->stop();
    // The watcher stops within its pauses; waiting for it here lets a
    // program close while the adapter never appears.
    comPortThread.stopWatching();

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

    // 4. The motion controller.
    qDebug() << "closing MotorControl connection ...";
    motorControlWin->closeConnection();

    // 5.
    qDebug() << "about to delete msgBox ...";
    delete messageBox;
    messageBox = nullptr;

    // 6. The agent program is started detached and outlives the program;
    //    the dock panel's histogram traces go with the panel.

    // 7.
    deleteCladdingList();
    qDeleteAll(imageList);
    imageList.clear();
    currentImage = nullptr;
    qDeleteAll(inspectionResults);
    inspectionResults.clear();
    delete[] histogramX;
    histogramX = nullptr;

    // 8. The agent link with its socket; the windows (MicroscopeWin in
    //    client mode). The motor
    //    control window stops its worker's thread; the worker closes a
    //    controller connection that is still open.
    delete agentLink;
    agentLink = nullptr;
    delete translator;
    delete startupWin;
    delete configWin;
    delete databaseWin;
    delete reportsWin;
    delete dutSetupWin;
    delete profileWin;
    delete motorControlWin;
    motorControlWin = nullptr;
    delete metaDataWin;
    delete microscopeWin;
    microscopeWin = nullptr;

    // 9.
    reportThread.quit();
    reportThread.wait();
    delete reportWorker;
    reportWorker = nullptr;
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

    // 12. The dock views no dock took over; the widget tree deletes the rest.
    for (snapshotView* view : {miniMapView, lowMagView})
        if (view && !view->parent())
            delete view;
}
