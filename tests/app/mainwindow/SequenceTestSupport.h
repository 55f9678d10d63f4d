#pragma once
// What the sequence and manual-control tests need of the main window: the
// instrument panel's controls they drive, the motor control window (on the
// controller of ZH_CONTROLLER_ADDRESS and ZH_CONTROLLER_PORT, read when it
// is made), and a window that records the analysis request the capture
// ends with.

#include "MainWindow.h"
#include "MotorControlWin.h"
#include "snapshotView.h"
#include "talAnimateButton.h"
#include "talButton.h"
#include "talCheckBox.h"
#include "talFlatButton.h"
#include "talSlider.h"
#include "talLabel.h"
#include "talListWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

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

// The instrument panel's controls the tests drive, as the panel builders
// made them; the first one missing is named.
inline QString missingControl(MainWindow* w)
{
    const std::vector<std::pair<const char*, const QObject*>> controls = {
        {"exposureSlider", w->exposureSlider}, {"exposureEdit", w->exposureEdit}, {"gainSlider", w->gainSlider},
        {"gainEdit", w->gainEdit}, {"autoExposureBtn", w->autoExposureBtn}, {"focusAnalyzeBtn", w->focusAnalyzeBtn},
        {"flipMirrorBtn", w->flipMirrorBtn}, {"magnificationSwitch", w->magnificationSwitch},
        {"ringLightBtn", w->ringLightBtn}, {"axialLightBtn", w->axialLightBtn}, {"panHomeBtn", w->panHomeBtn},
        {"focusUpBtn", w->focusUpBtn}, {"focusSpeedCombo", w->focusSpeedCombo}, {"focusStepBox", w->focusStepBox},
        {"panSpeedEdit", w->panSpeedEdit}, {"scanSpeedEdit", w->scanSpeedEdit},
        {"panPositionLabel", w->panPositionLabel}, {"focus min distance", w->minDistanceLabel(2)},
        {"centerLedEdit", w->centerLedEdit}, {"westLedEdit", w->westLedEdit}, {"northLedEdit", w->northLedEdit},
        {"outerLedEdit", w->outerLedEdit}, {"southLedEdit", w->southLedEdit}, {"northLedIcon", w->northLedIcon},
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

} // namespace sequencetest
