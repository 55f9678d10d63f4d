#pragma once
// The state of the local test sequence: what started the running analysis,
// whether it runs and at which magnification, the test's verdict so far,
// the capture under way (its snapshot role, the narrow focus, why it ended
// early, an exit asked for meanwhile), the low-magnification location's
// bounding values and the multi-fibre plan with its position. The window
// runs the steps (MainWindowSequence.cpp, MainWindowIntake.cpp) and keeps
// the names its callers know as references into this state.

#include <QList>
#include <QPointF>
#include <QString>

// What started the running analysis. The numbers are the ones the window's
// callers read and set as `_analysisState` (MainWindow keeps that name).
enum class AnalysisState : int {
    ManualMicroscope = 0,     // 0: "Instrument" mode; the live view keeps a low-magnification overview
    LoadedImage = 1,          // 1: "Analyze" of the "Analysis" tab: an image of the image list
    CameraPanelCapture = 2,   // 2: "Analyze" of the "Camera" tab: capture, then analysis
    FocusCaptureAnalysis = 3, // 3: "AutoFocus/Analyze": without restarting the live view
    LocalTest = 5,            // 5: construction and "DUT" mode in local mode
    InstrumentTest = 6,       // 6: construction and "DUT" mode in instrument-client mode
};

// The analysis state, also read and set as its number (a number outside the
// table is kept as it is and matches no named state).
class AnalysisStateValue
{
public:
    explicit AnalysisStateValue(AnalysisState state) : m_state(state) {}
    AnalysisStateValue& operator=(AnalysisState state)
    {
        m_state = state;
        return *this;
    }
    AnalysisStateValue& operator=(int value)
    {
        m_state = static_cast<AnalysisState>(value);
        return *this;
    }
    AnalysisStateValue(const AnalysisStateValue&) = delete;
    AnalysisStateValue& operator=(const AnalysisStateValue&) = delete;
    operator int() const { return static_cast<int>(m_state); }
    AnalysisState state() const { return m_state; }
    bool operator==(AnalysisState state) const { return m_state == state; }
    bool operator!=(AnalysisState state) const { return m_state != state; }

private:
    AnalysisState m_state;
};

class LocalSequence
{
public:
    explicit LocalSequence(bool instrumentClientMode);
    LocalSequence(const LocalSequence&) = delete;
    LocalSequence& operator=(const LocalSequence&) = delete;

    // ---- what started the running analysis
    AnalysisStateValue& analysisState() { return m_analysisState; }
    const AnalysisStateValue& analysisState() const { return m_analysisState; }
    // The "DUT" mode (and construction): a local test, or a test on the
    // companion instrument in instrument-client mode.
    void enterDutMode(bool instrumentClientMode);
    // The "Instrument" mode: manual use of the microscope.
    void enterInstrumentMode();
    // The analysis buttons that start a run of their own.
    void analyseLoadedImage();
    void captureFromCameraPanel();
    void focusCaptureAndAnalyse();

    // ---- the running analysis and the test's verdict so far
    void setAnalysisRunning(bool running) { m_analysisRunning = running; }
    bool analysisRunning() const { return m_analysisRunning; }
    // The magnification the running analysis was asked for (0 high, 1 low).
    void setAnalysisMagnification(int magnification) { m_analysisMagnification = magnification; }
    int analysisMagnification() const { return m_analysisMagnification; }
    // An image of the running test failed (the window's `testFailed`).
    bool& testFailed() { return m_testFailed; }
    // The running test met an image it could not judge (no zones or no
    // claddings).
    void markInspectionError() { m_inspectionError = true; }
    bool inspectionError() const { return m_inspectionError; }
    // The test's verdict was shown: the next test starts neither failed nor
    // in error.
    void clearTestVerdict()
    {
        m_testFailed = false;
        m_inspectionError = false;
    }

    // ---- a capture
    // A capture starts: an ordinary image, a full focus sweep, nothing ended.
    void beginCapture();
    void setCaptureRunning(bool running) { m_captureRunning = running; }
    // Ends the capture with why (the reason the operator is shown).
    void abortCapture(const QString& why);
    bool captureAborted() const { return m_captureAborted; }
    QString abortText() const { return m_captureAbortText; }
    // The next field of view of a multi-fibre test starts afresh, unless an
    // exit was asked for meanwhile (it keeps the capture ended).
    void resumeForNextField();
    // Exit was confirmed while the capture waited.
    void requestExit(const QString& why);
    bool exitRequested() const { return m_exitDuringCapture; }
    void clearExitRequest() { m_exitDuringCapture = false; }
    // The last autofocus run's code (0: focused).
    void setFocusResult(int code) { m_lastFocusResult = code; }
    int focusResult() const { return m_lastFocusResult; }

    // ---- the multi-fibre plan
    // The stage moves of a connector of rows x columns fibres, spaced
    // vSpacing and hSpacing micrometres: (step number, millimetres) in
    // ascending step order. Step 0 pans right, 1 scans down, 2 and 3 pan
    // left, 4 scans up, 5 pans right.
    void planMoves(int rows, int columns, float vSpacing, float hSpacing);
    // Where the stage goes once the low-magnification overview has given
    // the centre of the fibres (pixels of an image whose middle is
    // imageCentre, 2250 nm per pixel): the low-magnification centre moved
    // onto it, shifted by the offset between the two views, plus the plan's
    // first step (and its scan step 1 right after it), which are then used.
    QPointF highMagTarget(const QPointF& centre, const QPointF& imageCentre, const QPointF& lowMagCentreMm,
                          double distance2xTo10x);
    // A multi-fibre test has a field of view left to take.
    bool fieldsRemain() const { return m_mpoSequenceActive && m_mpoStep < m_mpoMoves.size(); }
    // The field just taken is done: the next step of the plan, (step
    // number, millimetres), or none when no step is left.
    bool nextStep(QPointF* step);
    void beginMultiFibre();
    // A field of view of n fibres: the number of its first fibre (1-based,
    // counted over the fields of the test).
    int countFibres(int n);
    // The test ends: no multi-fibre sequence, a full sweep next.
    void endTest();

    // ---- the low-magnification location
    void clearLowMagBounds() { m_lmBoundsSet = false; }
    // The centre of a cladding found at low magnification.
    void addLowMagCladding(double x, double y);
    // The middle of the found claddings' bounding values; imageCentre when
    // none was found.
    QPointF lowMagCentre(const QPointF& imageCentre) const;

    // ---- the state the window's callers know by its own names
    int& snapshotRole() { return m_snapshotRole; }
    bool& narrowFocus() { return m_narrowFocus; }
    bool& lowMagImageTaken() { return m_lowMagImageTaken; }
    bool& mpoSequenceActive() { return m_mpoSequenceActive; }
    QList<QPointF>& mpoMoves() { return m_mpoMoves; }
    int& mpoStep() { return m_mpoStep; }
    bool& captureRunning() { return m_captureRunning; }
    bool& captureAbortedFlag() { return m_captureAborted; }
    QString& captureAbortTextRef() { return m_captureAbortText; }

private:
    AnalysisStateValue m_analysisState;
    bool m_analysisRunning = false;
    int m_analysisMagnification = 0;
    bool m_testFailed = false;
    bool m_inspectionError = false;
    // 0: the first image of a two-exposure pair; 1: its second exposure (to
    // the engine only); 2: an ordinary image.
    int m_snapshotRole = 2;
    bool m_narrowFocus = false;
    bool m_lowMagImageTaken = false;
    bool m_mpoSequenceActive = false;
    // (step number, millimetres) in ascending step order; m_mpoStep is the
    // index of the present step.
    QList<QPointF> m_mpoMoves;
    int m_mpoStep = 0;
    int m_mpoFibresCounted = 0;
    bool m_captureRunning = false;
    bool m_captureAborted = false;
    QString m_captureAbortText;
    int m_lastFocusResult = 0;
    bool m_exitDuringCapture = false;
    bool m_lmBoundsSet = false;
    double m_lmMinX = 0, m_lmMaxX = 0, m_lmMinY = 0, m_lmMaxY = 0;
};
