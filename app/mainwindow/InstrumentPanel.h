#pragma once
// The instrument panel of local mode: the manual microscope controls in
// three tabs (camera and motor, magnification and lights, analysis), with
// the camera values they keep for the high magnification and the two notices
// shown outside the panel while the microscope works (the test phase beside
// Start Test, "Could not connect to camera" in the camera page). It builds
// its widgets (build), holds them as a form (widgets) and connects them to
// the window's slots (connectSignals); the window's slots do the work.

#include <QList>

class MainWindow;
class QAbstractButton;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTabWidget;
class QWidget;
class talButton;
class talCheckBox;
class talFlatButton;
class talLabel;

class InstrumentPanel
{
public:
    struct Widgets {
        QWidget* instrumentPanel = nullptr;
        QTabWidget* cameraTabs = nullptr;           // camera, magnification, analysis

        // Camera tab.
        QWidget* cameraTab = nullptr;
        QPushButton* autoExposureBtn = nullptr;
        QLabel* exposureLabel = nullptr;
        QSlider* exposureSlider = nullptr;
        QLineEdit* exposureEdit = nullptr;
        QLabel* gainLabel = nullptr;
        QSlider* gainSlider = nullptr;
        QLineEdit* gainEdit = nullptr;
        talCheckBox* decimationCheckBox = nullptr;  // "Image Decimated" (hidden)
        talCheckBox* crosshairCheckBox = nullptr;   // "Crosshair"
        QPushButton* captureAnalyzeBtn = nullptr;   // camera tab "Analyze"
        QPushButton* autoFocusBtn = nullptr;
        QPushButton* focusAnalyzeBtn = nullptr;     // "AutoFocus/Analyze" (hidden)
        QPushButton* motorControlHeading = nullptr;
        QLabel* panPositionLabel = nullptr;         // "X = ..."
        QLabel* scanPositionLabel = nullptr;        // "Y = ..."
        QLabel* focusPositionLabel = nullptr;       // "Z = ..."
        talButton* panLeftBtn = nullptr;
        talButton* panRightBtn = nullptr;
        talButton* panHomeBtn = nullptr;
        talButton* scanUpBtn = nullptr;
        talButton* scanDownBtn = nullptr;
        talButton* scanHomeBtn = nullptr;
        talButton* focusUpBtn = nullptr;
        talButton* focusDownBtn = nullptr;
        talButton* focusHomeBtn = nullptr;
        QDoubleSpinBox* panStepBox = nullptr;
        QDoubleSpinBox* scanStepBox = nullptr;
        QDoubleSpinBox* focusStepBox = nullptr;
        QList<QLabel*> minDistanceLabels;           // pan, scan, focus
        QLineEdit* panSpeedEdit = nullptr;
        QLineEdit* scanSpeedEdit = nullptr;
        QLineEdit* focusSpeedEdit = nullptr;
        QComboBox* focusSpeedCombo = nullptr;       // "Coarse", "Medium", "Fine"
        QPushButton* flipMirrorBtn = nullptr;       // "Flip Mirror - 10x"

        // Magnification tab.
        QWidget* magnificationTab = nullptr;
        talFlatButton* magnificationSwitch = nullptr;  // "10x" / "2x"
        QAbstractButton* axialLightBtn = nullptr;      // "Axial Light"
        QLineEdit* axialPowerEdit = nullptr;
        QPushButton* ringLightBtn = nullptr;
        QLineEdit* centerLedEdit = nullptr;
        QLineEdit* innerLedEdit = nullptr;
        QLineEdit* outerLedEdit = nullptr;
        QLineEdit* northLedEdit = nullptr;
        QLineEdit* eastLedEdit = nullptr;
        QLineEdit* southLedEdit = nullptr;
        QLineEdit* westLedEdit = nullptr;
        talLabel* centerLedIcon = nullptr;
        talLabel* innerLedIcon = nullptr;
        talLabel* outerLedIcon = nullptr;
        talLabel* northLedIcon = nullptr;
        talLabel* eastLedIcon = nullptr;
        talLabel* southLedIcon = nullptr;
        talLabel* westLedIcon = nullptr;

        // Analysis tab.
        QWidget* analysisTab = nullptr;
        QLabel* fiberLabel = nullptr;
        QComboBox* fiberCombo = nullptr;            // "Fiber"
        QLabel* mpoTypeLabel = nullptr;
        QComboBox* mpoTypeCombo = nullptr;          // "MPO Type"
        QPushButton* analyzeBtn = nullptr;
        QPushButton* metaDataBtn = nullptr;
        QPushButton* profilesBtn = nullptr;

        // Outside the panel: beside Start Test while a test runs, the step
        // it is at (the DUT panel's builder places it); in the camera page
        // when the camera cannot be opened (made then).
        QLabel* testPhaseLabel = nullptr;
        QLabel* cameraErrorLabel = nullptr;
    };

    // The camera values of the high magnification (from the device under
    // test's illumination set) and of a two-exposure capture's second
    // exposure, and how long a frame is fetched again while the camera
    // reports an error.
    struct CameraValues {
        int exposureHighMag = 0;
        int gainHighMag = 0;
        int secondExposure = 0;
        int secondGain = 0;
        int frameRetryMs = 2000;
    };

    Widgets& widgets() { return m_widgets; }
    const Widgets& widgets() const { return m_widgets; }
    CameraValues& cameraValues() { return m_values; }
    const CameraValues& cameraValues() const { return m_values; }

    // Builds the panel with the window's widget factories; the exposure and
    // gain start at the window's current values, the pan and scan speeds at
    // its motor window's (when it has one).
    void build(MainWindow& window);
    // The panel's controls to the window's slots (those that exist).
    void connectSignals(MainWindow& window) const;

    // The "Min Distance (mm)" label of an axis: 0 pan, 1 scan, 2 focus.
    QLabel* minDistanceLabel(int axis) const { return m_widgets.minDistanceLabels.value(axis); }

private:
    Widgets m_widgets;
    CameraValues m_values;
};
