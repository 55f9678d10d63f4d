// The motor library handle: one per board address and port, shared by
// reference count through the registry. It owns the TCP connection, the
// values the board reported (geometry, travel limits, speeds, smallest
// moves), the last positions read, the light levels and mirror state last
// set, and the reply of the latest exchange. Every member is used under the
// handle's lock (MotorRegistry); the travel limits, which the range getters
// read without it, are also written under limitsLock.
#pragma once
#include "CSocket.h"

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

// A failed command or refused argument inside an export; the export frame
// turns it into the export's failure value.
class MotorFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CPangolixMotor {
public:
    CPangolixMotor();
    virtual ~CPangolixMotor();
    CPangolixMotor(const CPangolixMotor&) = delete;
    CPangolixMotor& operator=(const CPangolixMotor&) = delete;

    // The five-attempt exchange: 0 once an attempt was answered (the reply is
    // in `reply`); raises after the fifth failed attempt.
    int sendQuery(const std::string& command);
    // One attempt with the given wait: the reply's length; raises on failure.
    int sendTimedQuery(const std::string& command, int seconds);
    // Writes the command without awaiting a reply: the count sent; raises on
    // failure.
    int send_command(const std::string& command);
    // Sets lastError to code; for a negative code with a message writes
    // "Error: <code> <message>\r\n" and a NUL to standard output and throws.
    void raise_error(int code, const char* message);

    // Brings board and handle to the known state (lights off, motor
    // parameters, speed tables, smallest moves, focus table 0, mirror in):
    // run at the first open and at the last close.
    int init_board();

    // Axes and moves (axis 0 focus, 1 scan, 2 pan).
    // Reads the position (a tagged query, repeated on a foreign tag).
    void read_motor(int axis);
    // True while the axis moves; nothing when the reply carried another tag.
    std::optional<bool> move_busy(int axis);
    // Polls until the axis stands still; fails after boundMs.
    void wait_for_move(int axis, int64_t boundMs);
    // How long a move of the distance may take at the axis' speed, with a margin.
    int64_t move_bound_ms(int axis, double distanceMm) const;
    // A relative rotation: 0, or -200 / -201 for the near / far end sensor.
    int move_axis(double radians, int axis);
    int move_relative(double mm, int axis);
    void set_phase_angle(int axis);
    void clear_sensor_flags(int axis);
    // Moves to a position: 0 there (or already within the smallest move),
    // -200 / -201 after an end-sensor recovery, -1 not where it should be.
    int set_position(double targetMm, int axis);
    void go_home(int axis);

    // Speed tables and motor parameters.
    void clamp_focus_speeds(double high, double medium, double low);
    void set_motor_table(int axis);
    int select_motor_table(unsigned table);
    void get_min_move(int axis);
    bool get_motor_params(int axis);

    // Camera trigger.
    int set_camera_trigger(unsigned rate);
    double get_trigger_position(int index);

    // Lights, mirror and magnification motors.
    void set_ring_light(uint32_t group, uint32_t level);
    void set_axial_pwm(uint32_t channel, uint32_t level);
    void set_mirror_flip(int factor);
    void set_magnification(int factor, bool relative);

    // Sends a tagged query (the five-attempt exchange, repeated while the
    // reply carries another tag, at most `queries` times): the number of
    // queries made when the tag came back (its value in *value), 0 when it
    // never did.
    int taggedQuery(const std::string& commandWithoutTag, int queries, std::string* value);

    double travelMin[3] = {0.5, 0.1577, 0.5};
    double travelMax[3] = {3.5, 3.18554, 57.5};
    int32_t lastError = 0;
    std::string fpgaVersionText, idnText, configText, infoText, systemErrorText, traceDataText, calibrationText;
    std::unique_ptr<CSocket> socket;
    double microstepFactor = 262144.0;
    double focusSpeedMax = 1909, focusBandUpper = 636.6, focusBandLower = 95.5, focusSpeedMin = 20;
    double scanSpeedMax = 1862, scanSpeedMin = 19;
    double panSpeedMax = 1520, panSpeedMin = 16;
    double speed[5] = {1000, 300, 30, 300, 600};
    double scale[3] = {1.0, 0.3154, 1.0};
    double stepsPerRev[3] = {200, 48, 200};
    double pitch[3] = {1.0, 0.38453568, 2.0};
    double stepsPerMm[3] = {};
    double minSteps[3] = {};
    double maxSteps[3] = {};
    int32_t focusTable = 0;
    double minMove[5] = {};
    int32_t stepPosition[3] = {};
    double position[3] = {};
    int32_t magnification = -1;
    int32_t axialLevels[3] = {};
    int32_t ringLevels[9] = {};
    char reply[CSocket::kReplySize + 1] = {};
    // Guards travelMin and travelMax between a motor-parameter read (which
    // holds the handle's lock as well) and the range getters (which do not).
    mutable std::mutex limitsLock;
};

// The smallest move of an axis in mm: the focus table in use, the scan or the pan table.
double axis_min_move(const CPangolixMotor& m, int axis);

// The value number n (0 to 2) after a key of a motor parameter list (items
// "key:value,value,"): nothing when the key is missing or holds fewer
// values; any other n gives 0. Text that is not a number fails.
std::optional<float> motor_param_value(const std::string& list, const std::string& key, int n);

// Four characters of the query-tag alphabet, from the library's own
// generator reseeded with the monotonic clock.
std::string make_query_tag();
