#pragma once
// What the local agent link needs of the main window: the camera controls
// that the agent's commands move, the camera values of the device under
// test, the snapshot, and whether a test or an analysis runs. The main
// window implements it and owns the link.

class QAbstractSlider;
class QLineEdit;

class AgentLinkHost {
public:
    virtual ~AgentLinkHost() = default;

    // The exposure and gain sliders and entry fields of the camera panel
    // (null while the panel is not built).
    virtual QAbstractSlider* exposureSlider() = 0;
    virtual QLineEdit* exposureField() = 0;
    virtual QAbstractSlider* gainSlider() = 0;
    virtual QLineEdit* gainField() = 0;
    // Connects the slider's value change to the slot that applies it to the
    // camera (slotSetExposureValue, slotSetGainValue).
    virtual void connectExposureSlider() = 0;
    virtual void connectGainSlider() = 0;

    // The high-magnification cladding exposure (µs) and gain (dB).
    virtual double claddingExposureHighMag() const = 0;
    virtual double claddingGainHighMag() const = 0;
    // Stores the exposure and gain shown and last applied.
    virtual void setCurrentCameraValues(double exposure, double gain) = 0;

    // Takes a snapshot (slotSnapShot).
    virtual void slotSnapShot() = 0;
    // True while a local test or an analysis runs.
    virtual bool testOrAnalysisRunning() const = 0;
};
