// The board simulator: the motion and illumination controller's text
// protocol on a TCP port of 127.0.0.1. Three axes that take time to move,
// with travel limits and end sensors; speed tables and smallest moves; ring
// and axial lights; the magnification mirror and motors; camera trigger
// pulses with the focus position at each; factory calibration; diagnostics;
// front-panel LEDs and push button. It logs every command line it receives
// and has fault switches for the failures a client must survive.
//
// Deterministic: no randomness; every position and trigger record is
// computed from the simulated time, which runs timeScale times faster than
// the real clock.
//
// Thread-safe: every member may be called from any thread. Trigger
// callbacks run on the simulator's own thread, in pulse order; keep them
// short and do not call stop() from one.
#pragma once
#include "SimAxis.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zh::sim {

struct BoardOptions {
    // Simulated seconds per real second, for motion, trigger pulses and the
    // magnification motors (tests use a large factor).
    double timeScale = 1.0;
    std::array<AxisGeometry, 3> axes = {focusAxisDefaults(), scanAxisDefaults(), panAxisDefaults()};
    // Smallest move of a speed table, in motor revolutions per unit of speed.
    double minMoveRevPerSpeed = 2e-5;
    // Simulated seconds the magnification motors take for a change.
    double magnificationMotorSeconds = 1.0;
    std::string identity = "Zanderhook,Motion Controller Simulator,SIM0001,1.0";
    std::string fpgaVersion = "1.04";
    std::array<double, 2> temperatures = {41.5, 38.25};           // TEMP1, TEMP2 in degrees C
    std::array<double, 6> rails = {24.05, 12.01, 1.351, 23.97, 2.502, 3.301}; // VIN 12V 1V35 24V 2V5 3V3
    std::map<std::string, std::string> calibration; // factory calibration store at power-up
    // Called with every command line as it is received (line end included),
    // on the serving thread, before the command runs.
    std::function<void(const std::string&)> commandSink;
};

struct AxisState {
    double positionMm = 0;
    int32_t microsteps = 0;
    bool moving = false;
    bool nearSensor = false; // latched end-sensor flags
    bool farSensor = false;
    int32_t phaseAngle = 0;  // last SET:PHASE:ANGLE? value
};

struct LedState {
    int32_t b = 0;
    int32_t c = 0;
};

struct BoardState {
    double simTime = 0; // seconds
    std::array<AxisState, 3> axes;
    int focusTable = 0;                           // selected focus speed table
    std::array<double, 3> focusTableSpeeds = {};  // full steps per second
    double scanSpeed = 0;
    double panSpeed = 0;
    std::array<int32_t, 9> ringLevels = {};  // groups 1 to 8 at their index
    std::array<int32_t, 3> axialLevels = {}; // channels 1 and 2 at their index
    bool mirrorIn = true;                    // low magnification (2x) when in, 10x when out
    int magnificationMotors = 0;             // 0 unknown, 2 low, 10 high
    bool magnificationMotorsMoving = false;
    uint32_t triggerRate = 0;                // pulses per second, 0 off
    uint64_t triggerPulses = 0;              // pulses of the current (or last) trigger run so far
    std::array<LedState, 3> leds = {};
    bool buttonDown = false;
    bool shutDown = false;
    size_t calibrationEntries = 0;
    size_t savedCalibrationEntries = 0;
};

// One camera trigger pulse.
struct TriggerPulse {
    uint64_t index = 0;          // from 0 at the trigger's switch-on
    double simTime = 0;          // seconds of simulated time
    int64_t monotonicUs = 0;     // the real clock (platform monotonicUs) at which it was due
    double focusMm = 0;          // focus position at the pulse
    double travelledMm = 0;      // focus distance since the switch-on (as the board reports it)
};
using TriggerCallback = std::function<void(const TriggerPulse&)>;

// A fault switch: applies to the next `count` command lines that begin with
// `prefix` (every line when empty; count -1 for ever).
struct FaultRule {
    enum class Kind {
        Silence,  // the line is ignored: no reply
        WrongTag, // executed; the reply carries another tag
        Late,     // executed; the reply goes out delayMs later
        Split,    // executed; the reply goes out in two pieces delayMs apart
        Reset,    // not executed; the connection is reset (RST)
        Close,    // not executed; the connection is closed (orderly end)
        Reply     // not executed; `text` is answered instead ("{tag}" becomes the line's tag)
    };
    Kind kind = Kind::Silence;
    std::string prefix;
    int count = 1;
    int delayMs = 0;
    std::string text;
};

class BoardSimulator {
public:
    explicit BoardSimulator(BoardOptions options = {});
    ~BoardSimulator();
    BoardSimulator(const BoardSimulator&) = delete;
    BoardSimulator& operator=(const BoardSimulator&) = delete;

    // Listens on 127.0.0.1 (port 0 takes a free port) and starts serving;
    // false when the port cannot be bound.
    bool start(int port = 0);
    void stop();
    int port() const;

    BoardState state() const;
    double simTime() const;
    // Places an axis at a position at once, sensors cleared.
    void placeAxis(int axis, double mm);

    // Every command line received, as received (line end included).
    std::vector<std::string> commandLog() const;
    void clearCommandLog();
    // Waits until the log holds at least count lines.
    bool waitForCommands(size_t count, int64_t timeoutMs) const;

    int subscribeTriggers(TriggerCallback callback);
    void unsubscribeTriggers(int id);

    void addFault(const FaultRule& rule);
    void clearFaults();
    // Drops every client connection with a reset, or with an orderly close.
    void resetConnections();
    void closeConnections();
    int connectionsAccepted() const;
    int openConnections() const;
    bool waitForOpenConnections(int count, int64_t timeoutMs) const;

    // The front-panel push button: a press (latched until read) and its state.
    void pressButton();
    void setButtonDown(bool down);
    // What :FAULt:SLOT? and :FAULt:DEVice? answer.
    void setFaultRegisters(uint8_t slot, uint8_t device);
    // FACT:CAL:SAVE? answers 0 (refused) while set.
    void setCalibrationSaveRefused(bool refused);
    std::map<std::string, std::string> calibration(bool saved) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace zh::sim
