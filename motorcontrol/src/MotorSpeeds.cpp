// Speed tables, smallest moves and the board's motor parameters; and their
// exports.
#include "ZHMotorControl.h"

#include "CPangolixMotor.h"
#include "MotorRegistry.h"
#include "ReplyText.h"

#include "ConsoleOutput.h"
#include "NumText.h"

#include <algorithm>
#include <mutex>
#include <cmath>

using zh::motor::commandNumber;
using zh::motor::leadingDouble;
using zh::platform::cformat;

namespace {

// Radians in one turn of a motor, for turning the board's smallest moves into millimetres.
constexpr double kTwoPi = 6.28318530717958647692;

// The upper limit wins if the limits cross: 5 between 8 and 6 gives 6. std::clamp would be
// undefined there, and the limits can come from the board. NaN passes through unchanged.
double bounded(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// The pitch is the travel of one turn, so a reply of 3.14159 radians at a pitch of 2 mm gives
// about 1 mm.
double minMoveMm(const std::string& value, double pitch)
{
    auto radians = leadingDouble(value);
    if (!radians)
        throw MotorFailure("smallest move is not a number: " + value);
    return *radians / kTwoPi * pitch;
}

// One of the stored speeds or smallest moves; -1.0 for an index outside
// them. Nothing is sent and the last error stays.
float storedValue(CPangolixMotor* handle, double (CPangolixMotor::*values)[5], int index)
{
    // Slots 0 to 2 belong to the focus tables, 3 to scan and 4 to pan. The focus getters turn any
    // other table number into -1, so that 3 or 4 cannot reach the scan and pan slots.
    return motorExport(
        handle, -1.0f, -1.0f,
        [=](CPangolixMotor& m) { return index >= 0 && index < 5 ? static_cast<float>((m.*values)[index]) : -1.0f; },
        OnSuccess::KeepError);
}

// Needed before bounded, which would let a NaN through into the stored speeds and the commands.
void requireFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            throw ExportRefusal{4};
}

} // namespace

// Finds the n-th comma-separated number behind the first occurrence of key. With
// "min_speed:3,2,1", key "min_speed:" and n 1 the result is 2. A missing key or too few commas
// gives no value, text that is not a number throws, and an n outside 0 to 2 gives 0, which
// get_motor_params treats as no change.
std::optional<float> motor_param_value(const std::string& list, const std::string& key, int n)
{
    if (n < 0 || n > 2)
        return 0.0f;
    size_t p = list.find(key);
    if (p == std::string::npos)
        return std::nullopt;
    p += key.size();
    for (int i = 0; i < n; ++i) {
        size_t comma = list.find(',', p);
        if (comma == std::string::npos)
            return std::nullopt;
        p = comma + 1;
    }
    // For the last value find returns npos; the length is then larger than what is left, and
    // substr takes the rest of the list.
    std::string text = list.substr(p, list.find(',', p) - p);
    auto v = leadingDouble(text);
    if (!v)
        throw MotorFailure("motor parameter " + key + " is not a number: " + text);
    return static_cast<float>(*v);
}

// Keeps the three speeds in separate bands, at least 1 away from each band edge. With limits 1 and
// 20 and edges 5 and 10, the request 4, 12, 7 becomes 11, 9, 4.
void CPangolixMotor::clamp_focus_speeds(double high, double medium, double low)
{
    speed[0] = bounded(high, focusBandUpper + 1, focusSpeedMax);
    speed[1] = bounded(medium, focusBandLower + 1, focusBandUpper - 1);
    speed[2] = bounded(low, focusSpeedMin, focusBandLower - 1);
}

// Focus fills tables 2, 1 and 0 on the board. Scan and pan have one speed each, sent as table 0
// from slot axis + 2; any other axis sends nothing.
void CPangolixMotor::set_motor_table(int axis)
{
    if (axis == 0) {
        for (int t = 2; t >= 0; --t)
            sendQuery("MOTOR:TABLE:SET? " + std::to_string(t) + " " + commandNumber(speed[t]) + " 0\r\n");
    } else if (axis == 1 || axis == 2) {
        sendQuery("MOTOR:TABLE:SET? 0 " + commandNumber(speed[axis + 2]) + " " + std::to_string(axis) + "\r\n");
    }
}

// A bad index is reported by console text and -2, not by an exception, and nothing is sent.
// focusTable changes only after the query, so a failed one leaves the old selection recorded.
int CPangolixMotor::select_motor_table(unsigned table)
{
    if (table > 2) {
        zh::platform::consoleOutput(cformat(
            "%u Not a valid speed table index.  Use 0 for High, 1 for medium, and 2 for low.\n", table));
        return -2;
    }
    sendQuery(cformat("MOTOR:TABLE:SELECT? %u\r\n", table));
    focusTable = static_cast<int32_t>(table);
    return 0;
}

void CPangolixMotor::get_min_move(int axis)
{
    std::string value;
    if (axis == 0) {
        // The board answers for the table selected at the time, so each one is selected before it
        // is asked. The command is sent directly rather than through select_motor_table, which
        // would overwrite focusTable, the choice to be restored afterwards. A reply without the
        // tag keeps the old smallest move.
        for (int t = 2; t >= 0; --t) {
            sendQuery(cformat("MOTOR:TABLE:SELECT? %d\r\n", t));
            if (taggedQuery("GET:MIN:MOVE? 0", 1, &value))
                minMove[t] = minMoveMm(value, pitch[0]);
        }
        // The queries leave table 0 selected on the board: select the
        // library's table again so that both agree.
        if (focusTable != 0)
            select_motor_table(static_cast<unsigned>(std::clamp(focusTable, 0, 2)));
    } else if (axis == 1 || axis == 2) {
        if (taggedQuery("GET:MIN:MOVE? " + std::to_string(axis), 1, &value))
            minMove[axis + 2] = minMoveMm(value, pitch[axis]);
    }
}

// The index a must be 0, 1 or 2, as it indexes the arrays unchecked. False means that the tagged
// reply was missing, and then nothing has changed.
bool CPangolixMotor::get_motor_params(int a)
{
    std::string list;
    if (!taggedQuery("GET:MOTOR:PARAMS? " + std::to_string(a), 1, &list))
        return false;
    // Each value replaces the one in force unless it is 0 or missing.
    auto apply = [&](const char* key, int n, double factor, double* target) {
        std::optional<float> v = motor_param_value(list, key, n);
        if (!v)
            return;
        auto scaled = static_cast<float>(static_cast<double>(*v) * factor);
        if (scaled != 0.0f)
            *target = scaled;
    };
    // The order counts: for axis 1 the new scale must be in force before the pitch and the travel
    // limits are multiplied by it.
    apply("steps:", 0, 1.0, &stepsPerRev[a]);
    if (a == 1)
        apply("fov_linear:", 0, 1.0, &scale[1]);
    apply("pitch:", 0, scale[a], &pitch[a]);
    {
        // The range getters read the limits without the handle's lock.
        std::lock_guard<std::mutex> limits(limitsLock);
        apply("min_dist_mm:", 0, scale[a], &travelMin[a]);
        apply("max_dist_mm:", 0, scale[a], &travelMax[a]);
    }
    // Computed from the values now in force, whether replaced or kept. With 200 steps per turn, a
    // pitch of 2 mm and a factor of 16, this is 1600 steps per mm, and a lower limit of 0.5 mm is
    // step 800.
    stepsPerMm[a] = stepsPerRev[a] / pitch[a] * microstepFactor;
    minSteps[a] = stepsPerMm[a] * travelMin[a];
    maxSteps[a] = stepsPerMm[a] * travelMax[a];
    double* speedMax[] = {&focusSpeedMax, &scanSpeedMax, &panSpeedMax};
    double* speedMin[] = {&focusSpeedMin, &scanSpeedMin, &panSpeedMin};
    apply("max_speed:", 0, 1.0, speedMax[a]);
    // The third min_speed value is the lowest speed for every axis. For focus the first two are
    // the band edges, read below.
    apply("min_speed:", 2, 1.0, speedMin[a]);
    if (a == 0) {
        for (int t = 0; t < 3; ++t)
            apply("default_speed:", t, 1.0, &speed[t]);
        apply("min_speed:", 0, 1.0, &focusBandUpper);
        apply("min_speed:", 1, 1.0, &focusBandLower);
        // Must follow the limits and band edges above, or the default speeds would be fitted to
        // the old bands.
        clamp_focus_speeds(speed[0], speed[1], speed[2]);
    } else {
        apply("default_speed:", 0, 1.0, &speed[a + 2]);
        speed[3] = bounded(speed[3], scanSpeedMin, scanSpeedMax);
        speed[4] = bounded(speed[4], panSpeedMin, panSpeedMax);
    }
    return true;
}

// --- exports ---

ZH_EXPORT int setFocusMoveSpeeds(CPangolixMotor* handle, float high, float medium, float low)
{
    // The table is sent before the smallest moves are asked for, so that minMove belongs to the
    // new speeds.
    return motorExport(handle, 4, 6, [=](CPangolixMotor& m) {
        requireFinite({high, medium, low});
        m.clamp_focus_speeds(high, medium, low);
        m.set_motor_table(0);
        m.get_min_move(0);
        return 0;
    });
}

ZH_EXPORT float getFocusSpeed(CPangolixMotor* handle, int table)
{
    return storedValue(handle, &CPangolixMotor::speed, table >= 0 && table <= 2 ? table : -1);
}

ZH_EXPORT float getFocusMinDistance(CPangolixMotor* handle, int table)
{
    return storedValue(handle, &CPangolixMotor::minMove, table >= 0 && table <= 2 ? table : -1);
}

ZH_EXPORT int selectFocusSpeed(CPangolixMotor* handle, float targetMm, int firstTable)
{
    return motorExport(handle, 4, 6, [=](CPangolixMotor& m) {
        requireFinite({targetMm});
        // The sign of the target is dropped, and the result is held within the focus travel.
        float t = static_cast<float>(std::min(std::max(std::fabs(static_cast<double>(targetMm)), m.travelMin[0]),
                                              m.travelMax[0]));
        // Only 90 % of the distance counts, as a margin. With smallest moves 0.5, 0.2 and 0.05 and
        // 0.3 mm to go, the distance is 0.27: table 0 is too coarse and table 1 is chosen. Table 2
        // is the last resort, even if its smallest move is still too large.
        double distance = std::fabs(m.position[0] - t) * 0.9;
        int a = std::clamp(firstTable, 0, 2);
        while (m.minMove[a] > distance && a < 2)
            ++a;
        if (a != std::clamp(m.focusTable, 0, 2))
            m.select_motor_table(static_cast<unsigned>(a));
        return 0;
    });
}

ZH_EXPORT int setFocusSpeedIndex(CPangolixMotor* handle, int table)
{
    return motorExport(handle, 4, 6, [table](CPangolixMotor& m) {
        int t = std::clamp(table, 0, 2);
        if (t != std::clamp(m.focusTable, 0, 2))
            m.select_motor_table(static_cast<unsigned>(t));
        return 0;
    });
}

// Gives the library's record without asking the board; a successful call clears lastError.
ZH_EXPORT int getFocusSpeedIndex(CPangolixMotor* handle)
{
    return motorExport(handle, -1, -1, [](CPangolixMotor& m) { return std::clamp(m.focusTable, 0, 2); });
}

namespace {

int setAxisSpeed(CPangolixMotor* handle, int axis, float v)
{
    return motorExport(handle, 4, 6, [axis, v](CPangolixMotor& m) {
        requireFinite({v});
        // The speed is stored before set_motor_table, which reads it from this slot. The axis must
        // be 1 or 2, giving slot 3 or 4.
        m.speed[axis + 2] = axis == 1 ? bounded(v, m.scanSpeedMin, m.scanSpeedMax)
                                      : bounded(v, m.panSpeedMin, m.panSpeedMax);
        m.set_motor_table(axis);
        m.get_min_move(axis);
        return 0;
    });
}

} // namespace

ZH_EXPORT int setScanMoveSpeed(CPangolixMotor* handle, float speed) { return setAxisSpeed(handle, 1, speed); }
ZH_EXPORT int setPanMoveSpeed(CPangolixMotor* handle, float speed) { return setAxisSpeed(handle, 2, speed); }

ZH_EXPORT float getScanMoveSpeed(CPangolixMotor* handle) { return storedValue(handle, &CPangolixMotor::speed, 3); }
ZH_EXPORT float getPanMoveSpeed(CPangolixMotor* handle) { return storedValue(handle, &CPangolixMotor::speed, 4); }
ZH_EXPORT float getScanMinDistance(CPangolixMotor* handle) { return storedValue(handle, &CPangolixMotor::minMove, 3); }
ZH_EXPORT float getPanMinDistance(CPangolixMotor* handle) { return storedValue(handle, &CPangolixMotor::minMove, 4); }
