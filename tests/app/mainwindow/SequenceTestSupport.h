#pragma once
// What the sequence and manual-control tests give the main window: the
// instrument panel's controls and the views it lacks (the panel builders
// make them in the program), the motor control window on the controller of
// ZH_CONTROLLER_ADDRESS and ZH_CONTROLLER_PORT when the window has none, and
// a window that records the analysis request the capture ends with.

#include "MainWindow.h"
#include "MotorControlWin.h"
#include "snapshotView.h"
#include "talAnimateButton.h"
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

template <typename T, typename... Args>
void give(T*& member, QWidget* holder, Args&&... args)
{
    if (!member)
        member = new T(std::forward<Args>(args)..., holder);
}

inline QPushButton* checkable(QPushButton* button)
{
    button->setCheckable(true);
    return button;
}

// Every missing control, as a child of holder, then the window's connections.
inline void addMissingControls(MainWindow* w, QWidget* holder)
{
    give(w->exposureSlider, holder, Qt::Horizontal);
    give(w->gainSlider, holder, Qt::Horizontal);
    if (w->gainSlider->maximum() != 100)
        w->gainSlider->setRange(0, 100);
    for (QLineEdit** edit : {&w->exposureEdit, &w->gainEdit, &w->axialPowerEdit, &w->panSpeedEdit,
                             &w->scanSpeedEdit, &w->focusSpeedEdit, &w->centerLightEdit, &w->westLightEdit,
                             &w->innerLightEdit, &w->northLightEdit, &w->outerLightEdit, &w->eastLightEdit,
                             &w->southLightEdit, &w->stationEdit})
        give(*edit, holder);
    for (QAbstractButton** button : {&w->autoExposureBtn, &w->autoFocusBtn, &w->focusAnalyzeBtn,
                                     &w->cameraAnalyzeBtn, &w->mirrorBtn, &w->magnificationBtn,
                                     &w->ringLightBtn, &w->axialLightBtn, &w->xLeftBtn, &w->xRightBtn,
                                     &w->xHomeBtn, &w->yUpBtn, &w->yDownBtn, &w->yHomeBtn, &w->zUpBtn,
                                     &w->zDownBtn, &w->zHomeBtn})
        if (!*button)
            *button = checkable(new QPushButton(holder));
    give(w->decimationCheckBox, holder);
    if (!w->focusSpeedCombo) {
        w->focusSpeedCombo = new QComboBox(holder);
        w->focusSpeedCombo->addItems({"Coarse", "Medium", "Fine"});
        w->focusSpeedCombo->setProperty("Coarse", "1000");
        w->focusSpeedCombo->setProperty("Medium", "100");
        w->focusSpeedCombo->setProperty("Fine", "10");
        w->focusSpeedCombo->setCurrentIndex(1);
    }
    for (QDoubleSpinBox** box : {&w->xStepBox, &w->yStepBox, &w->zStepBox})
        if (!*box) {
            *box = new QDoubleSpinBox(holder);
            (*box)->setDecimals(4);
            (*box)->setRange(0.001, 1000);
        }
    for (QLabel** label : {&w->xPositionLabel, &w->yPositionLabel, &w->zPositionLabel, &w->xMinDistanceLabel,
                           &w->yMinDistanceLabel, &w->zMinDistanceLabel, &w->refreshRateLabel,
                           &w->resultBanner})
        give(*label, holder);
    for (talLabel** led : {&w->centerLed, &w->westLed, &w->innerLed, &w->northLed, &w->outerLed, &w->eastLed,
                           &w->southLed})
        give(*led, holder);
    give(w->startTestBtn, holder);
    give(w->imageListWidget, holder, false);
    if (!w->cameraTabs) {
        w->cameraTabs = new QTabWidget(holder);
        for (const char* tab : {"Camera", "Magnification", "Analysis"})
            w->cameraTabs->addTab(new QWidget, tab);
    }
    if (!w->lowMagView)
        w->lowMagView = new snapshotView(false, holder);
    if (!w->cameraView)
        w->cameraView = new snapshotView(false, holder);
    w->connectSequenceSignals();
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
