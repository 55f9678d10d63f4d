// The three axes: positions, relative and absolute moves with clipping at
// the travel limits and recovery from the end sensors, the wait for a move,
// homing; and their exports.
#include "ZHMotorControl.h"

#include "CPangolixMotor.h"
#include "MotorRegistry.h"
#include "ReplyText.h"

#include "Clock.h"
#include "ConsoleOutput.h"
#include "NumText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

using zh::motor::commandNumber;
using zh::motor::leadingSigned;
using zh::motor::splitTagged;
using zh::platform::cformat;
using zh::platform::consoleOutput;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr int kPositionQueries = 9;
constexpr int64_t kMovePollMs = 25;

// Keeps the index within the three focus entries of speed and minMove, since entries 3 and 4
// belong to scan and pan; a focusTable of 5 reads entry 2.
int focusTableIndex(const CPangolixMotor& m) { return std::clamp(m.focusTable, 0, 2); }

// Must run before a caller's axis number is used, because the per-axis arrays have three entries
// and are indexed unchecked.
void requireAxis(int axis)
{
    if (axis < 0 || axis > 2)
        throw ExportRefusal{4};
}

// Microsteps as a whole number cut towards zero, for any finite value (a
// far target does not fit a 64-bit integer).
std::string wholeSteps(double steps) { return cformat("%.0f", std::trunc(steps) + 0.0); }

// NaN has to be stopped here: it compares false with both travel limits, so the clipping in
// move_relative would let it through.
void requireFinite(double v)
{
    if (!std::isfinite(v))
        throw ExportRefusal{4};
}

} // namespace

double axis_min_move(const CPangolixMotor& m, int axis)
{
    return axis == 0 ? m.minMove[focusTableIndex(m)] : m.minMove[axis == 1 ? 3 : 4];
}

// One tag serves all repeats, so a late reply to an earlier repeat of the same call still counts,
// while a reply to another query does not. A failed exchange throws from sendQuery, so 0 means
// that replies came but none carried the tag; *value is then left unchanged.
int CPangolixMotor::taggedQuery(const std::string& commandWithoutTag, int queries, std::string* value)
{
    std::string tag = make_query_tag();
    std::string command = commandWithoutTag + " " + tag + "\r\n";
    for (int n = 1; n <= queries; ++n) {
        sendQuery(command);
        std::string v, t;
        splitTagged(reply, &v, &t);
        if (t == tag) {
            *value = v;
            return n;
        }
    }
    return 0;
}

void CPangolixMotor::read_motor(int axis)
{
    std::string value;
    int n = taggedQuery(cformat("READ:MOTOR? %d", axis), kPositionQueries, &value);
    int made = n > 0 ? n : kPositionQueries;
    if (made > 1)
        consoleOutput(cformat("\nRepeated READ::MOTOR? for %d times\n", made));
    // A value under another tag may be an older reading: never take it.
    if (n == 0)
        raise_error(-34, cformat("READ:MOTOR? %d: no reply carried its tag\r\n", axis).c_str());
    auto steps = leadingSigned(value);
    // Checked before anything is stored, so an unreadable reply leaves the last known position in
    // place.
    if (!steps)
        throw MotorFailure("position reply without digits: " + value);
    stepPosition[axis] = *steps;
    // With the default geometry 52,428,800 steps of focus are 1 mm, and the same count on pan is 2
    // mm.
    position[axis] = *steps / stepsPerMm[axis];
}

std::optional<bool> CPangolixMotor::move_busy(int axis)
{
    std::string value;
    if (taggedQuery(cformat("MOVE:COMPLETE? %d", axis), 1, &value) == 0)
        return std::nullopt;
    // Despite the wording of the command, "1" means still moving; a tagged reply with any other
    // value counts as standing still.
    return value == "1";
}

int64_t CPangolixMotor::move_bound_ms(int axis, double distanceMm) const
{
    // Speeds are taken as full steps per second; twice the time that gives,
    // and a margin, covers a board that is slower than that.
    double tableSpeed = axis == 0 ? speed[focusTableIndex(*this)] : speed[axis == 1 ? 3 : 4];
    // The floor of 1.0 keeps a zero table speed from causing a division by zero. Focus at speed
    // 1000 gives 1000 / 200 * 1.0 = 5 mm per second.
    double mmPerSecond = std::max(tableSpeed, 1.0) / stepsPerRev[axis] * pitch[axis];
    // A focus move of 2 mm at 5 mm per second takes 0.4 s, which gives 800 + 5000 = 5800 ms. The
    // cap of 3600 s limits the result to 7,205,000 ms.
    double seconds = std::min(std::fabs(distanceMm) / mmPerSecond, 3600.0);
    return static_cast<int64_t>(seconds * 2000.0) + 5000;
}

void CPangolixMotor::wait_for_move(int axis, int64_t boundMs)
{
    int64_t end = zh::platform::monotonicMs() + boundMs;
    for (;;) {
        // The pause comes before the first question, which gives the board time to start the move.
        // The deadline is tested after the question, so even a bound of 0 asks once.
        zh::platform::sleepMs(kMovePollMs);
        std::optional<bool> busy = move_busy(axis);
        if (busy && !*busy)
            return;
        // Still moving, or the reply belonged to another query: ask again.
        if (zh::platform::monotonicMs() > end) {
            consoleOutput(cformat("\nMove of axis %d not finished after %lld ms\n", axis,
                                  static_cast<long long>(boundMs)));
            throw MotorFailure("move did not finish");
        }
    }
}

int CPangolixMotor::move_axis(double radians, int axis)
{
    std::string command = "MOVE? " + commandNumber(radians) + " " + std::to_string(axis) + "\r\n";
    double distanceMm = radians / kTwoPi * pitch[axis];
    // The target is counted from stepPosition, so the caller must have read the position since the
    // last move. It is needed only when no reply comes.
    double expected = stepPosition[axis] + radians * stepsPerRev[axis] * microstepFactor / kTwoPi;
    // One attempt only: a relative move sent again would move twice.
    std::memset(reply, 0, sizeof reply);
    int rc = socket->SendRecvQuery(command.c_str(), reply);
    // Without a reply it is unknown whether the board took the command. The position decides: wait
    // until the axis stands still, read it, and compare it with the expected steps.
    if (rc < 0) {
        consoleOutput(cformat("\n CPangolixMotor::move_axis no reply to the move of axis %d, reading its position\n",
                              axis));
        wait_for_move(axis, move_bound_ms(axis, distanceMm));
        read_motor(axis);
        double missMm = std::fabs(stepPosition[axis] - expected) / stepsPerMm[axis];
        // The tolerance is the smallest move, but no less than two microsteps. Within it the move
        // counts as done, just as if the reply had arrived.
        if (missMm > std::max(axis_min_move(*this, axis), 2.0 / stepsPerMm[axis]))
            raise_error(rc, command.c_str());
        return 0;
    }
    std::string text = reply;
    // An end sensor stopped the move, so return at once without waiting; move_relative does the
    // recovery.
    if (text.rfind("Move Error", 0) == 0) {
        if (text.find("NEND_SENSOR") != std::string::npos)
            return -200;
        if (text.find("FEND_SENSOR") != std::string::npos)
            return -201;
    }
    wait_for_move(axis, move_bound_ms(axis, distanceMm));
    return 0;
}

// Turns the distance into a rotation, clips it to the travel, moves, and backs off if an end
// sensor was hit. It starts from stepPosition, which must be current on entry and is read again at
// the end.
int CPangolixMotor::move_relative(double mm, int axis)
{
    double radians = mm / pitch[axis] * kTwoPi;
    double target = radians * stepsPerRev[axis] * microstepFactor / kTwoPi + stepPosition[axis];
    auto clipLine = [&](const char* side, double limit) {
        consoleOutput(cformat("\nRequested move %s %s %s travel limits on axis %d - clipping\n",
                              wholeSteps(target).c_str(), side, wholeSteps(limit).c_str(), axis));
        // The rotation is replaced by the one that ends at the limit. Focus at 3.0 mm asked for 1
        // mm more would reach 209,715,200 steps, above the maximum of 183,500,800; the remaining
        // 26,214,400 steps are half a revolution, so it moves pi radians, or 0.5 mm.
        radians = (limit - stepPosition[axis]) / stepsPerRev[axis] / microstepFactor * kTwoPi;
    };
    if (target > maxSteps[axis])
        clipLine("above MAX", maxSteps[axis]);
    else if (target < minSteps[axis])
        clipLine("below MIN", minSteps[axis]);
    int result = move_axis(radians, axis);
    if (result == -200 || result == -201) {
        // Noted before table 1 is selected, so that the table in use can be put back after the
        // focus axis has backed off.
        int table = focusTableIndex(*this);
        if (axis == 0)
            select_motor_table(1);
        if (result == -200) {
            set_phase_angle(axis);
            move_axis(kPi, axis); // half a revolution away from the near end
        } else {
            // The far end is left in the opposite direction. Half a revolution is half the pitch:
            // 0.5 mm on focus and 1 mm on pan by default.
            move_axis(-kPi, axis);
        }
        if (axis == 0)
            select_motor_table(static_cast<unsigned>(table));
        // Cleared only after the axis has backed off from the sensor.
        clear_sensor_flags(axis);
    }
    // The sensor code is returned even after a recovery, but position now holds where the axis
    // really stands, which set_position compares with its target.
    read_motor(axis);
    return result;
}

void CPangolixMotor::set_phase_angle(int axis)
{
    read_motor(axis);
    // The mask keeps the low 20 bits, the position modulo 1,048,576, which is four times the
    // default microstepFactor. A position of 1,048,580 sends 4, and -1 sends 1,048,575.
    sendQuery(cformat("SET:PHASE:ANGLE? %u %d\r\n", static_cast<uint32_t>(stepPosition[axis]) & 0xFFFFFu, axis));
}

void CPangolixMotor::clear_sensor_flags(int axis) { sendQuery(cformat("CLEAR:SENSOR:FLAGS? %d\r\n", axis)); }

int CPangolixMotor::set_position(double targetMm, int axis)
{
    read_motor(axis);
    double d = targetMm - position[axis];
    // A distance the axis cannot resolve counts as arrived, and no move is sent.
    if (std::fabs(d) <= axis_min_move(*this, axis))
        return 0;
    int result = move_relative(d, axis);
    // A target beyond the travel is clipped to it; the axis is then where it should be at the limit.
    double reachable = std::clamp(targetMm, minSteps[axis] / stepsPerMm[axis], maxSteps[axis] / stepsPerMm[axis]);
    // Positions are whole microsteps, so the tolerance is never less than one, even if the
    // smallest move is 0.
    double threshold = std::max(axis_min_move(*this, axis), 1.0 / stepsPerMm[axis]);
    bool missed = std::fabs(reachable - position[axis]) > threshold;
    if (missed)
        consoleOutput(cformat("\nMoved ERROR:%d dst: %g actual: %g min_d %g\n", axis, reachable, position[axis],
                              axis_min_move(*this, axis)));
    if (result != 0)
        consoleOutput(cformat("\nMove of axis %d stopped at the %s end sensor\n", axis, result == -200 ? "near" : "far"));
    // A sensor code takes precedence over a miss, since an axis that backed off is usually away
    // from its target as well.
    return result != 0 ? result : (missed ? -1 : 0);
}

void CPangolixMotor::go_home(int axis)
{
    int table = focusTableIndex(*this);
    double scanSpeed = speed[3];
    double panSpeed = speed[4];
    sendQuery(cformat("GO:HOME? %d\r\n", axis));
    // The bound covers the full travel and 1 mm more, wherever the axis starts. Focus at speed
    // 1000 gets 4.5 mm / 5 mm per second = 0.9 s, hence 6800 ms.
    wait_for_move(axis, move_bound_ms(axis, travelMax[axis] + 1.0));
    // Homing runs with the board's own table: put the library's back.
    if (axis == 0) {
        select_motor_table(static_cast<unsigned>(table));
    } else if (axis == 1) {
        // The speed noted before homing is kept within the scan limits, 19 to 1862 by default,
        // before the table is sent again.
        speed[3] = std::min(std::max(scanSpeed, scanSpeedMin), scanSpeedMax);
        set_motor_table(1);
    } else {
        speed[4] = std::min(std::max(panSpeed, panSpeedMin), panSpeedMax);
        set_motor_table(2);
    }
    // Position and smallest move are read last, when homing is over and the table is back in
    // place.
    read_motor(axis);
    get_min_move(axis);
}

// --- exports ---

namespace {

int moveExport(CPangolixMotor* handle, int axis, float mm)
{
    return motorExport(handle, 4, 6, [axis, mm](CPangolixMotor& m) {
        requireFinite(mm);
        // Both end-sensor codes and a missed target end as the same failure for the caller, even
        // if the axis recovered and can be moved again.
        if (m.set_position(mm, axis) != 0)
            throw MotorFailure("the axis did not reach its target");
        return 0;
    });
}

float positionExport(CPangolixMotor* handle, int axis)
{
    return motorExport(handle, -1.0f, -1.0f, [axis](CPangolixMotor& m) {
        // Asks the board each time instead of returning the stored position, so the call takes at
        // least one exchange.
        m.read_motor(axis);
        return static_cast<float>(m.position[axis]);
    });
}

float rangeExport(CPangolixMotor* handle, int axis, bool max)
{
    // Works without the handle's lock, so a range can be read while a long move holds it. It sends
    // nothing and returns the stored limits, or -1 if the handle is not found.
    auto entry = findUnlocked(handle);
    if (!entry)
        return -1.0f;
    const CPangolixMotor& m = *entry->handle;
    std::lock_guard<std::mutex> limits(m.limitsLock);
    return static_cast<float>(max ? m.travelMax[axis] : m.travelMin[axis]);
}

} // namespace

ZH_EXPORT int goHome(CPangolixMotor* handle, int axis)
{
    return motorExport(handle, 4, 6, [axis](CPangolixMotor& m) {
        requireAxis(axis);
        // Flags left by an earlier stop at an end sensor are cleared before homing starts.
        m.clear_sensor_flags(axis);
        m.go_home(axis);
        return 0;
    });
}

ZH_EXPORT int clearSensorFlags(CPangolixMotor* handle, int axis)
{
    return motorExport(handle, 4, 6, [axis](CPangolixMotor& m) {
        requireAxis(axis);
        m.clear_sensor_flags(axis);
        return 0;
    });
}

// These exports fix the axis themselves (0 focus, 1 scan, 2 pan), so they need no requireAxis.
ZH_EXPORT int setFocusPosition(CPangolixMotor* handle, float mm) { return moveExport(handle, 0, mm); }
ZH_EXPORT float getFocusPosition(CPangolixMotor* handle) { return positionExport(handle, 0); }
ZH_EXPORT int setScanPosition(CPangolixMotor* handle, float mm) { return moveExport(handle, 1, mm); }
ZH_EXPORT float getScanPosition(CPangolixMotor* handle) { return positionExport(handle, 1); }
ZH_EXPORT int setPanPosition(CPangolixMotor* handle, float mm) { return moveExport(handle, 2, mm); }
ZH_EXPORT float getPanPosition(CPangolixMotor* handle) { return positionExport(handle, 2); }

ZH_EXPORT float getFocusRangeMin(CPangolixMotor* handle) { return rangeExport(handle, 0, false); }
ZH_EXPORT float getFocusRangeMax(CPangolixMotor* handle) { return rangeExport(handle, 0, true); }
ZH_EXPORT float getScanRangeMin(CPangolixMotor* handle) { return rangeExport(handle, 1, false); }
ZH_EXPORT float getScanRangeMax(CPangolixMotor* handle) { return rangeExport(handle, 1, true); }
ZH_EXPORT float getPanRangeMin(CPangolixMotor* handle) { return rangeExport(handle, 2, false); }
ZH_EXPORT float getPanRangeMax(CPangolixMotor* handle) { return rangeExport(handle, 2, true); }
