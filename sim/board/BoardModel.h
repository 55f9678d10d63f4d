// The simulated board's state and its answer to each command line, without
// any input or output: the server feeds it lines and the simulated time and
// sends what it answers. Not thread-safe; the server holds a lock around it.
#pragma once
#include "BoardSimulator.h"
#include "SimAxis.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace zh::sim {

struct BoardResponse {
    enum class Kind {
        Reply,      // text (and a line end) goes back, `delay` simulated seconds later
        None,       // nothing goes back
        Restart,    // nothing goes back; the board restarts (connections dropped)
        Shutdown,   // nothing goes back; the board shuts down
        ButtonWait  // the reply waits for a button press or waitMs
    };
    Kind kind = Kind::Reply;
    std::string text; // without the line end
    std::string tag;  // the query tag that text ends with, when it carries one
    double delay = 0;
    uint32_t waitMs = 0;
};

class BoardModel {
public:
    explicit BoardModel(const BoardOptions& options);

    BoardResponse handle(const std::string& line, double t);
    BoardState state(double t) const;
    void placeAxis(int axis, double mm, double t);

    // Trigger pulses of the current (or last) run: pulse k is due at
    // pulseTime(k); pulsesDue counts those due up to t.
    uint64_t triggerRun() const { return m_triggerRun; }
    bool triggerRunning() const { return m_triggerRate != 0; }
    uint64_t pulsesDue(double t) const;
    double pulseTime(uint64_t k) const;
    TriggerPulse pulse(uint64_t k) const;

    void pressButton();
    void setButtonDown(bool down);
    bool buttonLatched() const { return m_buttonLatched; }
    // "<down>,<latched>", clearing the latch.
    std::string readButton();

    void setFaultRegisters(uint8_t slot, uint8_t device);
    void setCalibrationSaveRefused(bool refused) { m_calSaveRefused = refused; }
    const std::map<std::string, std::string>& calibration(bool saved) const
    {
        return saved ? m_savedCalibration : m_calibration;
    }

    // Power-up state; the axes keep their positions.
    void restart(double t);

private:
    struct Command {
        std::string word;
        std::vector<std::string> args;
        std::string rest; // everything after the word, trimmed
    };
    using Handler = BoardResponse (BoardModel::*)(const Command&, double);

    static Command parse(const std::string& line);
    BoardResponse reply(const std::string& text) const;
    BoardResponse tagged(const std::string& value, const Command& c, size_t tagIndex) const;
    // Notes the error in the error queue and answers it.
    BoardResponse error(int code, const std::string& message);
    bool axisArg(const Command& c, size_t i, int* axis) const;
    double axisSpeed(int axis) const;
    void resetOutputs(double t);
    void stopTrigger(double t);
    int magnificationMotorsAt(double t) const;

    BoardResponse goHome(const Command& c, double t);
    BoardResponse move(const Command& c, double t);
    BoardResponse moveComplete(const Command& c, double t);
    BoardResponse readMotor(const Command& c, double t);
    BoardResponse setPhaseAngle(const Command& c, double t);
    BoardResponse clearSensorFlags(const Command& c, double t);
    BoardResponse tableSet(const Command& c, double t);
    BoardResponse tableSelect(const Command& c, double t);
    BoardResponse minMove(const Command& c, double t);
    BoardResponse motorParams(const Command& c, double t);
    BoardResponse triggerSet(const Command& c, double t);
    BoardResponse triggerPosition(const Command& c, double t);
    BoardResponse ringLight(const Command& c, double t);
    BoardResponse axialPwm(const Command& c, double t);
    BoardResponse mirrorIn(const Command& c, double t);
    BoardResponse mirrorOut(const Command& c, double t);
    BoardResponse magnificationMotors(const Command& c, double t);
    BoardResponse fpgaVersion(const Command& c, double t);
    BoardResponse identity(const Command& c, double t);
    BoardResponse config(const Command& c, double t);
    BoardResponse info(const Command& c, double t);
    BoardResponse systemError(const Command& c, double t);
    BoardResponse traceData(const Command& c, double t);
    BoardResponse traceSize(const Command& c, double t);
    BoardResponse faultSlot(const Command& c, double t);
    BoardResponse faultDevice(const Command& c, double t);
    BoardResponse statusDevice(const Command& c, double t);
    BoardResponse testComm(const Command& c, double t);
    BoardResponse selfTest(const Command& c, double t);
    BoardResponse clearStatus(const Command& c, double t);
    BoardResponse resetCommand(const Command& c, double t);
    BoardResponse calStep(const Command& c, double t);
    BoardResponse calRead(const Command& c, double t);
    BoardResponse calWrite(const Command& c, double t);
    BoardResponse calSave(const Command& c, double t);
    BoardResponse calClear(const Command& c, double t);
    BoardResponse diagnostics(const Command& c, double t);
    BoardResponse ledSet(const Command& c, double t);
    BoardResponse ledGet(const Command& c, double t);
    BoardResponse button(const Command& c, double t);
    BoardResponse buttonWait(const Command& c, double t);
    BoardResponse restartCommand(const Command& c, double t);
    BoardResponse shutdownCommand(const Command& c, double t);

    static const std::map<std::string, Handler>& handlers();

    BoardOptions m_options;
    std::vector<SimAxis> m_axes;
    int32_t m_phaseAngle[3] = {};
    double m_focusSpeeds[3] = {};
    double m_scanSpeed = 0;
    double m_panSpeed = 0;
    int m_focusTable = 0;
    int32_t m_ring[9] = {};
    int32_t m_axial[3] = {};
    bool m_mirrorIn = true;
    int m_magFrom = 0;   // magnification motors before the latest change
    int m_magTo = 0;     // and after it (0 unknown, 2 low, 10 high)
    double m_magDoneAt = 0;
    uint32_t m_triggerRate = 0; // 0 while off
    uint32_t m_runRate = 0;     // rate of the current or last run
    double m_triggerOn = 0;
    double m_triggerOff = 0; // end of the run; infinity while it runs
    double m_triggerFocusSteps = 0;
    uint64_t m_triggerRun = 0;
    std::deque<std::string> m_errors;
    uint8_t m_faultSlot = 0;
    uint8_t m_faultDevice = 0;
    std::map<std::string, std::string> m_calibration;
    std::map<std::string, std::string> m_savedCalibration;
    bool m_calSaveRefused = false;
    LedState m_leds[3] = {};
    bool m_buttonDown = false;
    bool m_buttonLatched = false;
};

} // namespace zh::sim
