// The local test sequence: camera start-up and the live view, Start Test
// and the capture (low-magnification location and centring, autofocus, the
// snapshot or the two-exposure pair), auto exposure, and the record of a new
// image. Everything runs on the GUI thread; the devices are reached through
// the driver and the motor control window.
//
// The capture's blocking moves and its focus runs wait while the GUI thread
// goes on processing events (zh::EventWait): the window repaints and shows
// the step the test is at. Meanwhile the controls that could start other
// work are off, and whatever arrives that would start work is refused or
// kept until the capture has returned; Exit, once confirmed, ends the
// capture after the step under way and then leaves the program.

#include "MainWindow.h"

#include "AgentLink.h"
#include "ConfigWin.h"
#include "DatabaseWin.h"
#include "EventWait.h"
#include "FileNames.h"
#include "Globals.h"
#include "ProfileWin.h"
#include "ReportsWin.h"
#include "StartupWin.h"
#include "Theme.h"
#include "WholeFile.h"
#include "IE_Thread.h"
#include "ImageLayer.h"
#include "ImageMetadata.h"
#include "JsonParser.h"
#include "MC_Thread.h"
#include "MotorControlWin.h"
#include "RavlinAPI.h"
#include "RavlinThread.h"
#include "ResultMetadata.h"
#include "XmlParser.h"
#include "cTrace.h"
#include "snapshotScene.h"
#include "snapshotView.h"
#include "talAnimateButton.h"
#include "talImage.h"
#include "talLabel.h"
#include "talMessageBox.h"
#include "talFlatButton.h"
#include "talButton.h"
#include "talCheckBox.h"
#include "talSlider.h"
#include "zhDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QStatusBar>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// The low-magnification scale in mm per pixel, as the centring uses it.
constexpr double kLowMagMmPerPixel = 0.00225;
constexpr int kLiveIntervalMs = 10;

// Receivers of the library callbacks: both run on the GUI thread (the
// cladding search is called there; the exposure callback runs inside the
// live view's frame fetch).
MainWindow* s_lmWindow = nullptr;
MainWindow* s_exposureWindow = nullptr;
// The exposure auto exposure has reached so far (0: none yet).
float g_pendingExposure = 0.0f;

QString number6(double value) { return QString::number(value, 'g', 6); }

QString timeStamp() { return QDateTime::currentDateTime().toString("yyyyMMddhhmmss"); }

QString fromLibrary(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

// The text between the first and the second ":" of a line (or its end).
QString infoField(const QString& line) { return line.section(':', 1, 1); }

QImage greyImage(const unsigned char* pixels, int width, int height)
{
    return QImage(pixels, width, height, width, QImage::Format_Grayscale8).copy();
}

void busyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
void restoreCursor() { QApplication::restoreOverrideCursor(); }

// The controls that could start other work (the camera, motor,
// magnification and analysis tabs, the motor control window, Load), off for
// the lifetime of this object and then each put back as it was, so that
// scopes nest.
class ControlsOff
{
public:
    explicit ControlsOff(MainWindow* w)
    {
        for (QWidget* widget : {w->instrumentControls.widgets().cameraTab, w->instrumentControls.widgets().magnificationTab, w->instrumentControls.widgets().analysisTab,
                                static_cast<QWidget*>(w->motorControlWin)})
            if (widget) {
                m_widgets.emplace_back(widget, widget->testAttribute(Qt::WA_ForceDisabled));
                widget->setEnabled(false);
            }
        if (w->menus.widgets().loadAct) {
            m_actions.emplace_back(w->menus.widgets().loadAct, w->menus.widgets().loadAct->isEnabled());
            w->menus.widgets().loadAct->setEnabled(false);
        }
    }
    ~ControlsOff()
    {
        for (const auto& widget : m_widgets)
            if (widget.first)
                widget.first->setEnabled(!widget.second);
        for (const auto& action : m_actions)
            if (action.first)
                action.first->setEnabled(action.second);
    }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;

private:
    std::vector<std::pair<QPointer<QWidget>, bool>> m_widgets;
    std::vector<std::pair<QPointer<QAction>, bool>> m_actions;
};

// While the devices start: Start Test and the controls of ControlsOff are
// off until every part of the start-up that is still under way (its steps,
// the motion controller's answer) has ended, and the status bar tells the
// operator why. A child of the window, found by its name.
void giveFocusBack(MainWindow* w)
{
    if (!w->isVisible() || (w->messageBox && w->messageBox->isVisible())
        || (w->startupWin && w->startupWin->isVisible()))
        return;
    QWidget* top = w;
    for (QWidget* window : {static_cast<QWidget*>(w->configWin), static_cast<QWidget*>(w->profileWin),
                            static_cast<QWidget*>(w->databaseWin), static_cast<QWidget*>(w->reportsWin)})
        if (window && window->isVisible())
            top = window;
    top->raise();
    top->activateWindow();
}

class DevicesStarting : public QObject
{
public:
    static constexpr const char* kName = "devicesStarting";

    explicit DevicesStarting(MainWindow* w)
        : QObject(w), m_window(w), m_controls(w), m_startTest(w->dut.widgets().startTestBtn),
          m_phase(w->instrumentControls.widgets().testPhaseLabel), m_status(w->statusItems.widgets().statusbar)
    {
        setObjectName(kName);
        if (m_startTest) {
            m_startTestOff = m_startTest->testAttribute(Qt::WA_ForceDisabled);
            m_startTest->setEnabled(false);
        }
        // Beside Start Test, where the steps of a test show.
        if (m_phase) {
            m_phase->setText(MainWindow::tr("Starting the microscope"));
            m_phase->show();
        }
        if (m_status)
            m_status->showMessage(MainWindow::tr("Starting the microscope, please wait ..."));
    }
    // Also when the window goes first: what is gone is left alone.
    ~DevicesStarting() override
    {
        if (m_phase) {
            m_phase->clear();
            m_phase->hide();
        }
        if (m_startTest)
            m_startTest->setEnabled(!m_startTestOff);
        if (m_status)
            m_status->clearMessage();
    }

    static DevicesStarting* of(MainWindow* w) { return w->findChild<DevicesStarting*>(kName, Qt::FindDirectChildrenOnly); }

    void begin() { ++m_parts; }
    // The last part to end takes the hold away and gives the operator back
    // the window they were on (the camera's notice had the focus), unless a
    // box or the launcher is up.
    void end()
    {
        if (--m_parts > 0)
            return;
        MainWindow* window = m_window;
        delete this;
        giveFocusBack(window);
    }

private:
    MainWindow* m_window;
    ControlsOff m_controls;
    QPointer<QWidget> m_startTest;
    QPointer<QLabel> m_phase;
    QPointer<QStatusBar> m_status;
    bool m_startTestOff = false;
    int m_parts = 0;
};

// Why a capture ended when the motion controller stopped answering.
QString controllerGoneText(const MotorControlWin* motor)
{
    return MainWindow::tr("The motion controller at %1:%2 does not answer")
        .arg(motor ? motor->controllerAddress : QString())
        .arg(motor ? motor->controllerPort : 0);
}

// Work asked for while the capture waits is not started inside the wait.
bool refusedWhileWaiting(const char* what)
{
    if (!zh::EventWait::waiting())
        return false;
    qDebug() << what << "refused: the capture is under way";
    return true;
}

} // namespace

// ---- connections

void MainWindow::connectSequenceSignals()
{
    auto link = [this](auto* sender, auto signal, auto slot) {
        if (sender)
            connect(sender, signal, this, slot);
    };
    link(dut.widgets().startTestBtn, &QAbstractButton::clicked, &MainWindow::slotStartTest);
    link(liveStream.widgets().afBtn, &QAbstractButton::clicked, &MainWindow::slotDoAutoFocus);
    link(centralArea.widgets().snapshotBtn, &QAbstractButton::clicked, &MainWindow::slotSnapShot);
    link(mainView, &snapshotView::sigRefreshRate, &MainWindow::showRefreshRate);
    link(lowMagView, &snapshotView::sigFullScreenSnapShot, &MainWindow::slotFullScreenSnapShot);
    if (motorControlWin) {
        link(motorControlWin, &MotorControlWin::sigChangeMagnification, &MainWindow::slotChangeMagnification);
        link(motorControlWin, &MotorControlWin::sigSetRingLight, &MainWindow::slotSetRingLight);
        link(motorControlWin, &MotorControlWin::sigSetAxialPower10x, &MainWindow::slotSetAxialPower10x);
        link(motorControlWin, &MotorControlWin::sigSetAxialPower2x, &MainWindow::slotSetAxialPower10x);
        link(motorControlWin, &MotorControlWin::sigSpeedChanged, &MainWindow::setMotorControlFields);
        link(motorControlWin, &MotorControlWin::sigMotorConnected, &MainWindow::slotMotorConnected);
    }
    // The 3D page's reset (the instrument panel's controls are its own:
    // InstrumentPanel::connectSignals).
    link(centralArea.widgets().resetBtn, &QAbstractButton::clicked, &MainWindow::slotResetSettings);
    link(centralArea.widgets().resetBtn, &QAbstractButton::clicked, &MainWindow::slotResetCameraSettings);
    if (motorControlWin) {
        link(motorControlWin, &MotorControlWin::sigPanMoveComplete, &MainWindow::slotPanMoveComplete);
        link(motorControlWin, &MotorControlWin::sigPanHomeComplete, &MainWindow::slotPanHomeComplete);
        link(motorControlWin, &MotorControlWin::sigScanMoveComplete, &MainWindow::slotScanMoveComplete);
        link(motorControlWin, &MotorControlWin::sigScanHomeComplete, &MainWindow::slotScanHomeComplete);
        link(motorControlWin, &MotorControlWin::sigFocusMoveComplete, &MainWindow::slotFocusMoveComplete);
    }
}

// ---- camera start-up and the live view

void MainWindow::devicesStarting()
{
    // Instrument-client mode: its splash covers the start-up, and Start
    // Test follows the instrument's link alone.
    if (g_instrumentClientMode)
        return;
    if (!DevicesStarting::of(this))
        (new DevicesStarting(this))->begin();
    else
        DevicesStarting::of(this)->begin();
}

void MainWindow::devicesStarted()
{
    if (DevicesStarting* starting = DevicesStarting::of(this))
        starting->end();
}

void MainWindow::slotMotorConnected(bool connected)
{
    // The answer that comes while the start-up (or a test) waits is taken
    // once that has returned, in its order.
    if (zh::EventWait::deferredWhileWaiting(this, [this, connected] { slotMotorConnected(connected); }))
        return;
    // The devices open off this thread, and a call that waits for the
    // stage's first moves (to the saved low-magnification place) waits
    // painting: the window goes on painting meanwhile.
    const zh::EventWait::Hold busy;
    if (connected && motorControlWin && g_driver) {
        uint32_t address = 0;
        if (MotorControlWin::parseIPv4Address(motorControlWin->controllerAddress.toLatin1().constData(), &address)) {
            const int port = motorControlWin->controllerPort;
            focusOpen = zh::EventWait::runElsewhereWhenBusy<bool>(
                [address, port] { return g_driver->initializeFocusControl(address, port); });
        }
        qDebug() << "Focus_Handle" << static_cast<void*>(g_driver->focusHandle);
        qDebug() << "initialize Focus_Handle" << focusOpen;
        if (instrumentControls.widgets().focusSpeedCombo) {
            const char* const classes[] = {"Coarse", "Medium", "Fine"};
            for (int table = 0; table < 3; ++table)
                instrumentControls.widgets().focusSpeedCombo->setProperty(classes[table], number6(motorControlWin->getFocusSpeed(table)));
        }
    } else if (!connected) {
        slotCloseMessageBox();
        slotShowMessageBox(tr("Camera"), tr("Could not connect to motor"), 1, false);
    }

    cameraOpen = g_driver && zh::EventWait::runElsewhereWhenBusy<bool>([] { return g_driver->initializeCamera(); });
    qDebug() << "camera handle:" << cameraOpen;
    if (motorControlWin)
        motorControlWin->showMagnification();

    if (cameraOpen) {
        applyImageDecimation(decimationOn);
        qDebug() << "getImageDecimation" << g_driver->getImageDecimation();
        const int code = zh::EventWait::runElsewhereWhenBusy<int>([] { return g_microscope->startStream(); });
        qDebug() << "startStream code:" << code;
        if (code == 0) {
            cameraInfo = fromLibrary(g_microscope->getCameraInfo());
            qDebug().noquote() << cameraInfo;
            qDebug() << "Temp:" << g_microscope->getCameraTemperature();
            qDebug() << "Camera Version:" << fromLibrary(g_microscope->getCameraVersion());
            const QStringList lines = cameraInfo.split("\n");
            const QString vendor = infoField(lines.value(1));
            const QString model = infoField(lines.value(2));
            if (agentLink && agentLink->agentLinkUp())
                agentLink->putCameraName(vendor);
            g_resultMetadata.setMicroscopeName(vendor);
            g_resultMetadata.setCamera(model);
            setExposureFields(g_microscope->getExposureTime(), false);
            setGainFields(g_driver->getGainDb(), false);
            if (!liveTimer) {
                liveTimer = new QTimer(this);
                connect(liveTimer, &QTimer::timeout, this, &MainWindow::processFrameAndUpdateGUI);
            }
            liveTimer->start(kLiveIntervalMs);
            fpsClock.start();
        }
    } else if (!instrumentControls.widgets().cameraErrorLabel && centralArea.widgets().cameraPage) {
        instrumentControls.widgets().cameraErrorLabel = new QLabel(tr("Could not connect to camera"));
        instrumentControls.widgets().cameraErrorLabel->setAlignment(Qt::AlignCenter);
        for (QWidget* widget :
             {static_cast<QWidget*>(cameraView), static_cast<QWidget*>(centralArea.widgets().snapshotBtn)})
            if (widget)
                widget->hide();
        if (QLayout* layout = centralArea.widgets().cameraPage->layout()) {
            if (!cameraView || !layout->replaceWidget(cameraView, instrumentControls.widgets().cameraErrorLabel))
                layout->addWidget(instrumentControls.widgets().cameraErrorLabel);
            if (centralArea.widgets().snapshotBtn)
                layout->removeWidget(centralArea.widgets().snapshotBtn);
        } else {
            instrumentControls.widgets().cameraErrorLabel->setParent(centralArea.widgets().cameraPage);
        }
    }

    if (connected)
        slotCloseMessageBox();
    if (DevicesStarting* starting = DevicesStarting::of(this))
        starting->end();
}

void MainWindow::startStreaming()
{
    qDebug() << "startStreaming ...";
    // The camera's start runs off this thread while a test holds it busy.
    if (cameraOpen && zh::EventWait::runElsewhereWhenBusy<int>([] { return g_microscope->startStream(); }) == 0) {
        fpsClock.restart();
        frameCount = 0;
        if (liveTimer)
            liveTimer->start(kLiveIntervalMs);
    }
}

void MainWindow::stopStreaming()
{
    qDebug() << "stopStreaming ...";
    // The live view's timer first, so that no frame is fetched while the
    // camera stops (off this thread while a test holds it busy).
    if (liveTimer)
        liveTimer->stop();
    if (cameraOpen)
        zh::EventWait::runElsewhereWhenBusy<int>([] { return g_microscope->stopStream(); });
}

int MainWindow::fetchFrame(unsigned char* buffer)
{
    QElapsedTimer clock;
    clock.start();
    int code = g_microscope->getImage(buffer);
    while (code != 0 && clock.elapsed() < instrumentControls.cameraValues().frameRetryMs) {
        QThread::msleep(10);
        code = g_microscope->getImage(buffer);
    }
    return code;
}

void MainWindow::processFrameAndUpdateGUI()
{
    if (!cameraOpen)
        return;
    // The camera writes a frame of its present size: a buffer of another
    // size (the camera changed under the live view) is made anew first.
    if (!frameBuffer || g_microscope->getImageWidth() != frameWidth ||
        g_microscope->getImageHeight() != frameHeight)
        setFrameSize();
    if (g_microscope->getImage(frameBuffer) != 0)
        return;
    ++frameCount;
    const double elapsed = double(fpsClock.elapsed());
    if (elapsed > 1000.0) {
        showRefreshRate(number6(frameCount / (elapsed / 1000.0)));
        fpsClock.restart();
        frameCount = 0;
    }
    const QImage frame = greyImage(frameBuffer, frameWidth, frameHeight);
    if (cameraView)
        cameraView->setImage(frame, true);
    if (streamStartPending) {
        if (miniMapView)
            miniMapView->setImage(frame, false);
        qDebug() << "_analysisState" << _analysisState;
        qDebug() << "fullSnapShot" << lowMagImageTaken;
        qDebug() << "magnification" << magnification();
        if (_analysisState == AnalysisState::ManualMicroscope && !lowMagImageTaken && magnification() == 1) {
            lowMagImageTaken = true;
            const QString name = g_cacheDir + QString("%1_%2_2x.png").arg(timeStamp(), stationForName(QString()));
            zh::files::saveImageWhole(frame, name, "PNG");
            if (lowMagView) {
                lowMagView->setImage(frame, false);
                lowMagView->imageFile = name;
            }
        }
        if (cameraView) {
            cameraView->updateMiniZoom();
            if (instrumentControls.widgets().crosshairCheckBox && instrumentControls.widgets().crosshairCheckBox->isChecked()) {
                cameraView->clearOverlays(true);
                slotSetCrosshair(true);
            }
        }
    }
    streamStartPending = false;
}

void MainWindow::setCameraImage(QPixmap pixmap)
{
    if (cameraView)
        cameraView->setImage(pixmap.toImage(), true);
    streamStartPending = false;
}

void MainWindow::slotFullScreenSnapShot(QImage image)
{
    openImages.setFullScreenSnapshotPending(true);
    const QString style = Theme::kImageViewFrame;
    for (snapshotView* view : {mainView, secondView}) {
        if (!view)
            continue;
        view->clearAll();
        view->imageScene()->analysisTime = 0;
        view->imageScene()->itemCount = 0;
        view->setStyleSheet(style);
    }
    if (mainView)
        mainView->setImage(image, false);
}

// ---- Start Test and the capture

void MainWindow::showTestPhase(const QString& phase)
{
    if (!instrumentControls.widgets().testPhaseLabel)
        return;
    // Only while a test runs: the manual controls' own focus runs and
    // snapshots show nothing here.
    const bool testing = dut.widgets().startTestBtn && dut.widgets().startTestBtn->isBusy();
    instrumentControls.widgets().testPhaseLabel->setText(testing ? phase : QString());
    instrumentControls.widgets().testPhaseLabel->setVisible(testing && !phase.isEmpty());
}

void MainWindow::slotStartTest()
{
    // A second start (the button, REST) while the capture waits starts
    // nothing.
    if (refusedWhileWaiting("slotStartTest"))
        return;
    if (!g_instrumentClientMode && dut.widgets().startTestBtn && dut.widgets().startTestBtn->isBusy()) {
        qDebug() << "slotStartTest refused: a test is running";
        return;
    }
    // In instrument-client mode the instrument runs the test.
    if (g_instrumentClientMode) {
        startRemoteTest();
        return;
    }
    if (instrumentControls.widgets().cameraTabs)
        for (int i = 0; i < instrumentControls.widgets().cameraTabs->count(); ++i)
            if (instrumentControls.widgets().cameraTabs->tabText(i) == tr("Analysis"))
                instrumentControls.widgets().cameraTabs->setCurrentIndex(i);
    setStartTestIdle(false);
    showTestPhase(tr("Locating the fiber"));
    verdictBanner.clearVerdict();
    // The remote test's per-fibre image lists are emptied by the remote
    // flow, which owns them.
    slotCaptureAnalyzeImage();
    if (dut.widgets().printReportBtn)
        dut.widgets().printReportBtn->hide();
}

void MainWindow::abortCapture()
{
    qWarning().noquote() << "capture ended:" << localSequence->abortText();
    snapshotRole = 2;
    narrowFocus = false;
    mpoSequenceActive = false;
    restoreCursor();
    // The reason replaces a message still shown (a visible box would drop
    // it); none when the program is leaving (its exit sequence closes every
    // box).
    if (!localSequence->exitRequested()) {
        slotCloseMessageBox();
        const bool controller = localSequence->abortText() == controllerGoneText(motorControlWin);
        slotShowMessageBox(controller ? tr("Motion Controller") : tr("Camera"), localSequence->abortText(), 1, false);
    }
    setStartTestIdle(true);
}

void MainWindow::slotCaptureAnalyzeImage()
{
    if (g_instrumentClientMode || _analysisState == AnalysisState::InstrumentTest) {
        captureAnalyzeRemote();
        return;
    }
    if (refusedWhileWaiting("slotCaptureAnalyzeImage"))
        return;
    const bool fromAnalyzeButton = instrumentControls.widgets().captureAnalyzeBtn && sender() == instrumentControls.widgets().captureAnalyzeBtn;
    qDebug() << "slotCaptureAnalyzeImage(1) _analysisState" << _analysisState;
    // Marks the capture as running until this returns (the analysis it
    // hands over to marks itself).
    struct CaptureMark {
        bool& running;
        ~CaptureMark() { running = false; }
    } captureMark{localSequence->captureRunning()};
    localSequence->setCaptureRunning(true);
    busyCursor();
    localSequence->beginCapture();
    // Without the controller nothing can be captured; an analysis now would
    // judge an older image. A controller whose link was lost gets one
    // attempt to be opened again first.
    if (!motorConnected() && motorControlWin && motorControlWin->motorWorker)
        motorControlWin->motorWorker->invokeReopenIfLost();
    if (!motorConnected()) {
        localSequence->abortCapture(tr("Cannot start test\nthe motion controller is not connected"));
    }
    // A step of a local test that failed ends the capture.
    auto failed = [this] {
        const int focusResult = localSequence->focusResult();
        if (!localSequence->captureAborted() && focusResult != 0) {
            // A sweep fails when the controller went away: say so.
            if (motorControlWin && motorControlWin->motorWorker)
                motorControlWin->motorWorker->invokeReopenIfLost();
            localSequence->abortCapture(motorConnected() ? tr("Autofocus failed (%1)").arg(focusResult)
                                                         : controllerGoneText(motorControlWin));
        }
        return localSequence->captureAborted();
    };
    const bool fromStartTest = _analysisState == AnalysisState::LocalTest;
    if (!localSequence->captureAborted()) {
        // Busy until the capture has returned: what arrives meanwhile and
        // would start work waits for that; the controls are off.
        const zh::EventWait::Hold busy;
        const ControlsOff controlsOff(this);
        localSequence->clearExitRequest();
        const int mag = magnification();
        if (fiberType == 2 && (mag == 0 || fromStartTest)) {
            localSequence->beginMultiFibre();
            find_CladdingsLM();
            if (!failed())
                slotAutoFocus();
            narrowFocus = true;
            if (!failed() && slotSnapShot() && mpoStep < mpoMoves.size()) {
                const QPointF step = mpoMoves.at(mpoStep);
                qDebug().noquote() << "Pan left" << int(step.x()) << ": " << step.y();
                motorControlWin->panLeft(float(step.y()));
            }
        } else {
            mpoSequenceActive = false;
            if (fiberType == 1 && (mag == 0 || fromStartTest))
                snapshotRole = 0;
            if (fromStartTest) {
                find_CladdingsLM();
                if (!failed())
                    slotAutoFocus();
            }
            if (!failed())
                slotSnapShot();
        }
        if (!failed() && snapshotRole == 0) {
            // The second exposure of the pair, then the cladding values again.
            snapshotRole = 1;
            slotSetExposureValue(ferruleExposureHighMag);
            slotSetGainValue(ferruleGainHighMag);
            slotSnapShot();
            snapshotRole = 2;
            slotSetExposureValue(claddingExposureHighMag);
            slotSetGainValue(claddingGainHighMag);
        }
    }
    if (failed()) {
        abortCapture();
        qDebug() << "slotCaptureAnalyzeImage(2)";
        return;
    }

    restoreCursor();
    if (currentImage) {
        if (fromAnalyzeButton)
            localSequence->captureFromCameraPanel();
        // The analysis is the intake's; reached by name, so that a window
        // derived from this one can take the request instead.
        QMetaObject::invokeMethod(this, "slotAnalyzeImage", Qt::DirectConnection);
    } else {
        setStartTestIdle(true);
    }
    qDebug() << "slotCaptureAnalyzeImage(2)";
}

void MainWindow::findCladdingsLmCallback(ZH_FeatureHead** records, uint32_t count)
{
    MainWindow* w = s_lmWindow;
    if (!w || !records || count == 0 || !records[0] || records[0]->featureType != 1)
        return;
    const auto* cladding = reinterpret_cast<const ZH_Cladding*>(records[0]);
    w->localSequence->addLowMagCladding(cladding->centerX, cladding->centerY);
}

void MainWindow::find_CladdingsLM()
{
    if (!motorControlWin || !g_driver)
        return;
    // 1., 2. Low magnification under the ring light at its centre.
    motorControlWin->setPanMoveSpeed(1000.0f);
    motorControlWin->flipMagnificationMirror(false);
    motorControlWin->setAxialPower(0);
    for (int channel : {1, 3, 5, 7})
        motorControlWin->setRingLight(channel, motorControlWin->ringLightLevels[size_t(channel - 1)]);
    motorControlWin->setPanPosition(motorControlWin->panCenterLowMag, true);
    if (captureEndedAfterMove())
        return;
    motorControlWin->setScanPosition(motorControlWin->scanCenterLowMag, true);
    if (captureEndedAfterMove())
        return;

    // 3.
    applyCameraValues(exposureLowMag, gainLowMag);

    // 4.
    slotAutoFocus();
    if (localSequence->focusResult() != 0 || localSequence->captureAborted())
        return;
    showTestPhase(tr("Locating the fiber"));

    // 5., 6.
    stopStreaming();
    if (!cameraOpen) {
        localSequence->abortCapture(tr("Could not connect to camera"));
        return;
    }
    if (decimationOn) {
        g_driver->setImageDecimation(false);
        setFrameSize();
    }

    // 7. One frame.
    const int width = qMax(0, g_microscope->getImageWidth());
    const int height = qMax(0, g_microscope->getImageHeight());
    QByteArray pixels(qMax(1, width * height), char(48));
    unsigned char* buffer = reinterpret_cast<unsigned char*>(pixels.data());
    // The camera's work runs off this thread, which goes on painting.
    const int code = zh::EventWait::runElsewhere<int>([this, buffer] {
        g_microscope->startStream();
        const int fetched = fetchFrame(buffer);
        qDebug() << "retval" << fetched;
        g_microscope->stopStream();
        return fetched;
    });
    if (code != 0 || width == 0 || height == 0) {
        localSequence->abortCapture(tr("No image from the camera"));
        return;
    }

    // 8.
    const QImage image = greyImage(reinterpret_cast<const unsigned char*>(pixels.constData()), width, height);
    const QString name = g_cacheDir + QString("%1_%2_2x.png").arg(timeStamp(), stationForName(QString()));
    // Compressing the overview takes a second or more: off this thread.
    if (!zh::EventWait::runElsewhere<bool>([&image, &name] { return zh::files::saveImageWhole(image, name, "PNG"); }))
        qWarning() << "find_CladdingsLM: cannot save" << name;
    lowMagImageTaken = true;
    if (lowMagView) {
        lowMagView->setImage(image.copy(), false);
        lowMagView->imageFile = name;
    }

    ZH_Image input{};
    input.nmPerPixel = 2250.0f;
    input.width = width;
    input.height = height;
    input.bitsPerPixel = image.depth();
    input.data = reinterpret_cast<uint8_t*>(pixels.data());
    ZH_ArraySettings settings{};
    settings.settings.dirtSensitivity = 0.5f;
    settings.settings.chipSensitivity = 0.5f;
    settings.settings.ferruleSensitivity = 0.5f;
    settings.settings.scratchSensitivity = 0.5f;
    settings.settings.coreDiameterUm = 9.0f;
    settings.settings.claddingDiameterUm = 125.0f;
    settings.settings.outerZoneDiameterUm = 250.0f;
    settings.settings.zoneLimitUm = 999.0f;
    settings.settings.scratchDetection = 1;
    settings.settings.darkScratchDetection = 0;
    settings.cols = mpoColumns;
    settings.rows = mpoRows;
    settings.hSpacing = fiberHSpacingUM;
    settings.vSpacing = fiberVSpacingUM;
    settings.pinSize = float(pinDiameterUM);

    // The bounding values start empty: the found claddings alone make the
    // centre (with none, the image centre stays).
    localSequence->clearLowMagBounds();
    s_lmWindow = this;
    const int found = zh::EventWait::runElsewhere<int>(
        [&] { return g_driver->findCladdingsLM(&input, fiberType, &settings, findCladdingsLmCallback); });
    s_lmWindow = nullptr;
    qDebug() << "find_CladdingsLM - error" << found;
    const double halfWidth = width / 2, halfHeight = height / 2;
    const QPointF centre = localSequence->lowMagCentre(QPointF(halfWidth, halfHeight));
    qDebug() << "centerPoint" << centre;

    motorControlWin->flipMagnificationMirror(true);
    motorControlWin->setAxialPower(80);
    for (int channel = 1; channel <= 8; ++channel)
        motorControlWin->setRingLight(channel, 0);

    qDebug() << "panOffsetMM" << (centre.x() - halfWidth) * kLowMagMmPerPixel << "scanOffsetMM"
             << (centre.y() - halfHeight) * kLowMagMmPerPixel;
    const QPointF target = localSequence->highMagTarget(
        centre, QPointF(halfWidth, halfHeight),
        QPointF(motorControlWin->panCenterLowMag, motorControlWin->scanCenterLowMag), distance2xTo10x);
    const double panTarget = target.x(), scanTarget = target.y();
    qDebug() << "moveLeft" << panTarget << "moveDown" << scanTarget;
    motorControlWin->setPanPosition(float(panTarget), true);
    if (captureEndedAfterMove())
        return;
    motorControlWin->setScanPosition(float(scanTarget), true);
    if (captureEndedAfterMove())
        return;

    applyCameraValues(claddingExposureHighMag, claddingGainHighMag);
}

bool MainWindow::captureEndedAfterMove()
{
    if (!localSequence->captureAborted() && !motorConnected()) {
        localSequence->abortCapture(controllerGoneText(motorControlWin));
    }
    return localSequence->captureAborted();
}

void MainWindow::applyCameraValues(int exposure, int gain)
{
    currentExposure = exposure;
    if (instrumentControls.widgets().exposureEdit)
        instrumentControls.widgets().exposureEdit->setText(number6(currentExposure));
    setCameraExposure(float(currentExposure), true);
    currentGain = gain;
    if (instrumentControls.widgets().gainEdit)
        instrumentControls.widgets().gainEdit->setText(number6(currentGain));
    setCameraGain(float(currentGain), true);
}

// ---- autofocus

void MainWindow::slotAutoFocus()
{
    if (refusedWhileWaiting("slotAutoFocus"))
        return;
    qDebug() << "slotAutoFocus(1)";
    if (!focusOpen || !g_driver)
        return;
    showTestPhase(tr("Focusing"));
    busyCursor();
    qDebug() << "stopStreaming(1)";
    stopStreaming();
    qDebug() << "stopStreaming(2)";

    ZH_FocusRequest request{};
    const bool hasMotor = motorConnected();
    const float present = hasMotor ? motorControlWin->getFocusPosition() : 0.0f;
    request.resultPosition = motorControlWin ? motorControlWin->focusRef : 0.0f;
    request.startPosition = narrowFocus ? present - 0.1f : (hasMotor ? g_driver->getFocusRangeMin() : 0.5f);
    request.stopPosition = narrowFocus ? present + 0.1f : (hasMotor ? g_driver->getFocusRangeMax() : 3.5f);
    request.scanPosition = motorControlWin ? motorControlWin->getScanCenter() : 0.0f;
    request.panPosition = motorControlWin ? motorControlWin->getPanCenter() : 0.0f;
    request.resultMeasure = 0.0f;
    qDebug() << "focusStart" << request.startPosition << "focusEnd" << request.stopPosition << "scanPos"
             << request.scanPosition << "panPos" << request.panPosition;

    const int mode = fiberType != 1 ? 1 : 0;
    const int mag = magnification();
    // The sweep runs on a thread of its own while this one waits for it,
    // painting; the controls are off meanwhile.
    Microscope* microscope = g_microscope;
    const auto sweep = [&](int (Microscope::*run)(int, ZH_FocusRequest*)) {
        const ControlsOff controlsOff(this);
        return zh::EventWait::runElsewhere<int>([=, &request] { return (microscope->*run)(mode, &request); });
    };
    if (mag == 0) {
        qDebug() << "doFocusHighMag(1)";
        localSequence->setFocusResult(sweep(&Microscope::doFocusHighMag));
        qDebug() << "doFocusHighMag(2)" << localSequence->focusResult();
    } else {
        qDebug() << "doFocusLowMag(1)";
        localSequence->setFocusResult(sweep(&Microscope::doFocusLowMag));
        qDebug() << "doFocusLowMag(2)" << localSequence->focusResult();
    }

    if (_analysisState != AnalysisState::FocusCaptureAnalysis) {
        qDebug() << "startStream(1)";
        startStreaming();
        streamStartPending = true;
        qDebug() << "startStream(2)";
    }
    setMotorControlFields();
    restoreCursor();
    if (mag == 1)
        lowMagImageTaken = false;
    if (motorControlWin)
        motorControlWin->saveFocusPosition(motorControlWin->getFocusPosition());
    qDebug() << "slotAutoFocus(2)";
}

void MainWindow::slotFocusAndAnalysis()
{
    if (refusedWhileWaiting("slotFocusAndAnalysis"))
        return;
    qDebug() << "slotFocusAndAnalysis(1)";
    if (instrumentControls.widgets().focusAnalyzeBtn && sender() == instrumentControls.widgets().focusAnalyzeBtn)
        localSequence->focusCaptureAndAnalyse();
    slotAutoFocus();
    slotCaptureAnalyzeImage();
    qDebug() << "slotFocusAndAnalysis(2)";
}

void MainWindow::slotDoAutoFocus()
{
    if (zh::EventWait::deferredWhileWaiting(this, [this] { slotDoAutoFocus(); }))
        return;
    if (liveStream.widgets().afBtn && sender() == liveStream.widgets().afBtn) {
        if (g_ravlinThread)
            g_ravlinThread->invokeAutoFocus();
    } else if (liveStream.widgets().afBtn) {
        liveStream.widgets().afBtn->animateClick(100);
    }
    enableRavlinState(false);
}

// ---- snapshots

QString MainWindow::stationForName(const QString& placeholder)
{
    const QString station = zh::files::safeFileNameComponent(dut.lineField(5) ? dut.lineField(5)->text() : QString());
    return station.isEmpty() ? placeholder : station;
}

bool MainWindow::slotSnapShot()
{
    if (refusedWhileWaiting("slotSnapShot"))
        return false;
    qDebug() << "slotSnapShot(1)";
    if (!cameraOpen) {
        localSequence->abortCapture(tr("Could not connect to camera"));
        qDebug() << "slotSnapShot(2)";
        return false;
    }
    showTestPhase(tr("Capturing"));
    busyCursor();
    if (_analysisState != AnalysisState::FocusCaptureAnalysis) {
        qDebug() << "stopStreaming(1)";
        stopStreaming();
        qDebug() << "stopStreaming(2)";
    }
    qDebug() << "setImageDecimation(1) - false";
    applyImageDecimation(false);
    qDebug() << "setImageDecimation(2)/startStream(1)";
    unsigned char* buffer = frameBuffer;
    // The camera's work runs off this thread, which goes on painting.
    const int code = zh::EventWait::runElsewhere<int>([this, buffer] {
        g_microscope->startStream();
        qDebug() << "startStream(2)/getImage(1)";
        const int fetched = fetchFrame(buffer);
        qDebug() << "getImage(2)/stopStream(1)" << fetched;
        g_microscope->stopStream();
        qDebug() << "stopStream(2)";
        return fetched;
    });
    if (code != 0) {
        localSequence->abortCapture(tr("No image from the camera"));
        restoreCursor();
        qDebug() << "slotSnapShot(2)";
        return false;
    }
    setSnapShot(greyImage(frameBuffer, frameWidth, frameHeight));
    restoreCursor();
    qDebug() << "slotSnapShot(2)";
    return true;
}

void MainWindow::writeSnapshotMetadata(const QString& path, float nmPerPixel)
{
    ImageAcquisition acquisition = imageAcquisition();
    acquisition.nmPerPixel = nmPerPixel;
    // Off this thread while the test holds it busy.
    if (!zh::EventWait::runElsewhereWhenBusy<bool>(
            [&path, &acquisition] { return writeImageMetadata(path, acquisition); }))
        qWarning() << "setSnapShot: no metadata in" << path;
}

void MainWindow::setSnapShot(QImage image)
{
    const QString station = stationForName("Station");
    busyCursor();
    const bool high = magnification() == 0;
    // A second snapshot within the same second takes "_2", "_3" ... before
    // the ending: every snapshot keeps a file of its own.
    const QString base = g_cacheDir + QString("%1_%2_%3").arg(timeStamp(), station, high ? "10x" : "2x");
    const QString name = zh::files::freeFileName(base, ".png");
    const float scale = high ? 450.0f : 2250.0f;
    if (xmlParser)
        xmlParser->nmPerPixel = scale;
    if (jsonParser)
        jsonParser->nmPerPixel = scale;
    if (snapshotRole == 1) {
        if (g_ieThread)
            g_ieThread->invokeInitializeImage2(image, name, scale);
    } else {
        // The image is in the cache folder, with its metadata, before it
        // joins the image list.
        if (saveImageFile(image, name))
            writeSnapshotMetadata(name, scale);
        else
            qWarning() << "setSnapShot: cannot save" << name;
        zh::EventWait::processPending();
        qDebug() << "loadThisImage (1)";
        loadThisImage(image, name);
        qDebug() << "loadThisImage (2)";
    }
    restoreCursor();
}

// ---- auto exposure

ZH_Cladding* MainWindow::centralCladding(int width, int height)
{
    if (!currentImage)
        return nullptr;
    ZH_Cladding* best = nullptr;
    double bestDistance = 0;
    const int cx = width / 2, cy = height / 2;
    for (ZH_Cladding* cladding : currentImage->claddings) {
        const double distance = std::hypot(cladding->centerX - cx, cladding->centerY - cy);
        if (!best || distance < bestDistance) {
            best = cladding;
            bestDistance = distance;
        }
    }
    return best;
}

void MainWindow::slotSetAutoExposure(bool enable)
{
    busyCursor();
    if (!cameraOpen || !g_driver) {
        if (instrumentControls.widgets().autoExposureBtn)
            instrumentControls.widgets().autoExposureBtn->setChecked(false);
        restoreCursor();
        return;
    }
    const bool high = magnification() == 0;
    const float inner = high ? 0.0f : 62.0f;
    const float outer = high ? 62.0f : 248.0f;
    float scale = jsonParser ? jsonParser->nmPerPixel : (high ? 450.0f : 2250.0f);
    if (decimationOn)
        scale *= 2;
    qDebug() << "radius" << 62 << "minRadius" << inner << "maxRadius" << outer << "nmpp" << scale;

    float x = -1.0f, y = -1.0f, radius = 62.0f;
    if (currentImage && !currentImage->claddings.isEmpty()) {
        const QImage& image = *currentImage->layers[currentImage->currentLayer]->image;
        const ZH_Cladding* cladding =
            fiberType == 1 ? currentImage->claddings.first() : centralCladding(image.width(), image.height());
        if (cladding) {
            x = cladding->centerX;
            y = cladding->centerY;
            radius = cladding->diameterUm * 0.5f;
            qDebug() << "setAutoExposure" << "center x: " << x << "y: " << y << "radius: " << radius;
        }
    }
    s_exposureWindow = this;
    const int code = g_driver->setAutoExposure(enable, 235.0f, x, y, radius, inner, outer, scale, autoExposureCallback);
    if (magnification() == 1)
        lowMagImageTaken = false;
    if (instrumentControls.widgets().autoExposureBtn)
        instrumentControls.widgets().autoExposureBtn->setChecked(false);
    // The callback ends the busy cursor; a request the camera refused never
    // calls it.
    if (code != 0) {
        qWarning() << "setAutoExposure refused" << code;
        restoreCursor();
    }
}

void MainWindow::autoExposureCallback(float exposure)
{
    qDebug() << "callbackFunc exposure time" << exposure;
    if (exposure != -1.0f) {
        g_pendingExposure = exposure;
        qDebug() << "exposure" << g_pendingExposure;
        return;
    }
    MainWindow* w = s_exposureWindow;
    if (!w)
        return;
    if (g_pendingExposure == 0.0f && w->instrumentControls.widgets().exposureEdit)
        g_pendingExposure = w->instrumentControls.widgets().exposureEdit->text().toFloat();
    qDebug() << "exposure" << g_pendingExposure;
    w->setExposureFields(g_pendingExposure, false);
    g_pendingExposure = 0.0f;
    restoreCursor();
}

// ---- the histogram of a new image

QVector<double> MainWindow::computeHistogram(QImage image, int bins)
{
    QVector<double> counts(qMax(0, bins), 0.0);
    if (bins <= 0 || image.isNull())
        return counts;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            const int grey = qGray(line[x]);
            counts[(bins * grey) / 256] += 1.0;
        }
    }
    return counts;
}
