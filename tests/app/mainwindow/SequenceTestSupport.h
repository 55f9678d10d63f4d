#pragma once
// What the sequence and manual-control tests need of the main window: the
// instrument panel's controls they drive, the motor control window (on the
// controller of ZH_CONTROLLER_ADDRESS and ZH_CONTROLLER_PORT, read when it
// is made), and a window that records the analysis request the capture
// ends with.

#include "Globals.h"
#include "MainWindow.h"
#include "MotorControlWin.h"
#include "snapshotView.h"
#include "talAnimateButton.h"
#include "talButton.h"
#include "talCheckBox.h"
#include "talFlatButton.h"
#include "talSlider.h"
#include "zhDriver.h"
#include "talLabel.h"
#include "talListWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include <memory>
#include <utility>
#include <vector>

// The window whose capture asks for the analysis by name: each request is
// counted here instead of being analysed.
class RecordingWindow : public MainWindow
{
    Q_OBJECT
public:
    int analyzeRequests = 0;
public slots:
    void slotAnalyzeImage() { ++analyzeRequests; }
};

namespace sequencetest {

// Every expected line, in this order, among the lines of a log; the index
// of the line after the last one found, -1 when one is missing (named
// unless quiet).
inline int findInOrder(const QStringList& log, const QList<QRegularExpression>& expected, int from = 0,
                       bool quiet = false)
{
    for (const QRegularExpression& e : expected) {
        while (from < log.size() && !e.match(log.at(from)).hasMatch())
            ++from;
        if (from == log.size()) {
            if (!quiet)
                qWarning() << "missing" << e.pattern();
            return -1;
        }
        ++from;
    }
    return from;
}

// The instrument panel's controls the tests drive, as the panel builders
// made them; the first one missing is named.
inline QString missingControl(MainWindow* w)
{
    const std::vector<std::pair<const char*, const QObject*>> controls = {
        {"exposureSlider", w->instrumentControls.widgets().exposureSlider}, {"exposureEdit", w->instrumentControls.widgets().exposureEdit}, {"gainSlider", w->instrumentControls.widgets().gainSlider},
        {"gainEdit", w->instrumentControls.widgets().gainEdit}, {"autoExposureBtn", w->instrumentControls.widgets().autoExposureBtn}, {"focusAnalyzeBtn", w->instrumentControls.widgets().focusAnalyzeBtn},
        {"flipMirrorBtn", w->instrumentControls.widgets().flipMirrorBtn}, {"magnificationSwitch", w->instrumentControls.widgets().magnificationSwitch},
        {"ringLightBtn", w->instrumentControls.widgets().ringLightBtn}, {"axialLightBtn", w->instrumentControls.widgets().axialLightBtn}, {"panHomeBtn", w->instrumentControls.widgets().panHomeBtn},
        {"focusUpBtn", w->instrumentControls.widgets().focusUpBtn}, {"focusSpeedCombo", w->instrumentControls.widgets().focusSpeedCombo}, {"focusStepBox", w->instrumentControls.widgets().focusStepBox},
        {"panSpeedEdit", w->instrumentControls.widgets().panSpeedEdit}, {"scanSpeedEdit", w->instrumentControls.widgets().scanSpeedEdit},
        {"panPositionLabel", w->instrumentControls.widgets().panPositionLabel}, {"focus min distance", w->minDistanceLabel(2)},
        {"centerLedEdit", w->instrumentControls.widgets().centerLedEdit}, {"westLedEdit", w->instrumentControls.widgets().westLedEdit}, {"northLedEdit", w->instrumentControls.widgets().northLedEdit},
        {"outerLedEdit", w->instrumentControls.widgets().outerLedEdit}, {"southLedEdit", w->instrumentControls.widgets().southLedEdit}, {"northLedIcon", w->instrumentControls.widgets().northLedIcon},
        {"stationEdit", w->stationEdit}, {"startTestBtn", w->startTestBtn},
        {"imageListWidget", w->imageListWidget}, {"lowMagView", w->lowMagView}, {"cameraView", w->cameraView}};
    for (const auto& control : controls)
        if (!control.second)
            return control.first;
    return QString();
}

// The window's motor control window, made here when the window has none
// (then the caller deletes it after the window).
inline MotorControlWin* ensureMotorWindow(MainWindow* w)
{
    if (w->motorControlWin)
        return nullptr;
    w->motorControlWin = new MotorControlWin;
    w->connectSequenceSignals();
    return w->motorControlWin;
}

// A window of its own driver (g_driver, g_microscope, g_mainWindow) on the
// controller at 127.0.0.1:port.
struct WindowOnController {
    std::unique_ptr<zhDriver> driver;
    RecordingWindow* w = nullptr;
    MotorControlWin* ownMotorWindow = nullptr;

    // The window's motor control window connects; true when its report
    // came, *connected saying what it reported.
    bool open(int port, bool* connected)
    {
        qputenv("ZH_CONTROLLER_ADDRESS", "127.0.0.1");
        qputenv("ZH_CONTROLLER_PORT", QByteArray::number(port));
        driver = std::make_unique<zhDriver>();
        g_driver = driver.get();
        g_microscope = driver.get();
        w = new RecordingWindow;
        g_mainWindow = w;
        ownMotorWindow = ensureMotorWindow(w);
        QSignalSpy reports(w->motorControlWin, &MotorControlWin::sigMotorConnected);
        w->motorControlWin->connectController();
        if (!QTest::qWaitFor([&] { return reports.count() > 0; }, 60000))
            return false;
        *connected = reports.first().first().toBool();
        return true;
    }

    void close()
    {
        if (w && w->motorControlWin)
            w->motorControlWin->closeConnection();
        delete w;
        w = nullptr;
        g_mainWindow = nullptr;
        delete ownMotorWindow;
        ownMotorWindow = nullptr;
        g_driver = nullptr;
        g_microscope = nullptr;
        driver.reset();
    }
};

} // namespace sequencetest
