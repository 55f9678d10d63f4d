#pragma once
// What the local agent link needs of the main window: the camera controls
// that the agent's commands move, the camera values of the device under
// test, the snapshot, and whether a test or an analysis runs. The main
// window implements it and owns the link; the names carry "agent" so that
// they stand apart from the window's own members and slots.

class QAbstractSlider;
class QLineEdit;

class AgentLinkHost {
public:
    virtual ~AgentLinkHost() = default;

    // The exposure and gain sliders and entry fields of the camera panel
    // (null while the panel is not built).
    virtual QAbstractSlider* agentExposureSlider() = 0;
    virtual QLineEdit* agentExposureField() = 0;
    virtual QAbstractSlider* agentGainSlider() = 0;
    virtual QLineEdit* agentGainField() = 0;
    // Connects the slider's value change to the slot that applies it to the
    // camera (slotSetExposureValue, slotSetGainValue).
    virtual void reconnectExposureSlider() = 0;
    virtual void reconnectGainSlider() = 0;

    // The values a camera reset restores: the high-magnification cladding
    // exposure (µs) and gain (dB).
    virtual double agentResetExposure() const = 0;
    virtual double agentResetGain() const = 0;
    // Stores the exposure and gain shown and last applied.
    virtual void setCurrentCameraValues(double exposure, double gain) = 0;

    // Takes a snapshot (the host's slotSnapShot).
    virtual void takeAgentSnapshot() = 0;
    // True while a local test or an analysis runs.
    virtual bool testOrAnalysisRunning() const = 0;
};
