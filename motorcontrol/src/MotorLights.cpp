// Ring and axial lights with the levels last set, the magnification mirror
// and the magnification motors; and their exports.
#include "ZHMotorControl.h"

#include "CPangolixMotor.h"
#include "MotorRegistry.h"

#include "NumText.h"

#include <algorithm>

using zh::platform::cformat;

namespace {
// Reply wait for the magnification motors, passed to sendTimedQuery.
constexpr int kMagnificationMotorSeconds = 10;
constexpr uint32_t kMaxLevel = 100;
constexpr int kLow = 2;   // mirror in, 2x
constexpr int kHigh = 10; // mirror out, 10x

// Groups and channels count from 1 and index the stored levels directly, so ringLevels needs at
// least 9 elements and axialLevels at least 3.
bool validGroup(uint32_t group) { return group >= 1 && group <= 8; }
bool validChannel(uint32_t channel) { return channel == 1 || channel == 2; }
} // namespace

// The level is stored only after the query has succeeded. Were it stored first, a failed query
// would make setLevel skip the next attempt as already done. The level is not capped here;
// setLevel does that.
void CPangolixMotor::set_ring_light(uint32_t group, uint32_t level)
{
    if (!validGroup(group))
        raise_error(-2, cformat("Error set_ring_light: group %u - should be between 1 and 8\r\n", group).c_str());
    sendQuery(cformat("SET:RING:LIGHT? %u %u\r\n", group, level));
    ringLevels[group] = static_cast<int32_t>(level);
}

void CPangolixMotor::set_axial_pwm(uint32_t channel, uint32_t level)
{
    if (!validChannel(channel))
        raise_error(-2, cformat("Error set_axial_pwm: index %u - should be 1 or 2\r\n", channel).c_str());
    sendQuery(cformat("SET:AXIAL:PWM? %u %u\r\n", channel, level));
    axialLevels[channel] = static_cast<int32_t>(level);
}

// Any factor but kLow sends the mirror out, yet the factor is stored as given, so callers must
// pass kLow or kHigh. As with the lights, it is stored after the query, so a failure leaves the
// old state.
void CPangolixMotor::set_mirror_flip(int factor)
{
    sendQuery(factor == kLow ? "MIRROR:FLIP:IN?\r\n" : "MIRROR:FLIP:OUT?\r\n");
    magnification = factor;
}

// The field magnification follows the mirror only; moving the motors leaves it alone.
void CPangolixMotor::set_magnification(int factor, bool relative)
{
    const char* command = factor == kLow ? (relative ? "LOW:MAG:RELATIVE?\r\n" : "GO:LOW:MAG?\r\n")
                                         : (relative ? "HIGH:MAG:RELATIVE?\r\n" : "GO:HIGH:MAG?\r\n");
    sendTimedQuery(command, kMagnificationMotorSeconds);
}

namespace {

// Sets a ring group's or axial channel's level (capped at 100) unless the
// handle already stores it; an index outside the valid ones is refused
// before the stored levels are compared.
template <size_t N>
int setLevel(CPangolixMotor* handle, uint32_t index, uint32_t level, bool (*valid)(uint32_t),
             int32_t (CPangolixMotor::*levels)[N], void (CPangolixMotor::*send)(uint32_t, uint32_t))
{
    return motorExport(handle, 4, 6, [=](CPangolixMotor& m) {
        uint32_t capped = std::min(level, kMaxLevel);
        // An invalid index must short-circuit here, or the comparison would read outside the
        // array; the send method's own check then reports it. For a valid one, level 250 is capped
        // to 100, and if 100 is already stored nothing is sent.
        if (!valid(index) || (m.*levels)[index] != static_cast<int32_t>(capped))
            (m.*send)(index, capped);
        return 0;
    });
}

// The level last set, without the board; -1 for an index outside the valid ones.
template <size_t N>
int storedLevel(CPangolixMotor* handle, uint32_t index, bool (*valid)(uint32_t), int32_t (CPangolixMotor::*levels)[N])
{
    // The handle's lock is still taken, so this waits for a call running on the handle. An
    // unregistered handle also gives -1, and lastError stays as it was.
    return motorExport(
        handle, -1, -1, [=](CPangolixMotor& m) { return valid(index) ? (m.*levels)[index] : -1; },
        OnSuccess::KeepError);
}

} // namespace

ZH_EXPORT int setRingLight(CPangolixMotor* handle, uint32_t group, uint32_t level)
{
    return setLevel(handle, group, level, validGroup, &CPangolixMotor::ringLevels, &CPangolixMotor::set_ring_light);
}

ZH_EXPORT int getRingLight(CPangolixMotor* handle, uint32_t group)
{
    return storedLevel(handle, group, validGroup, &CPangolixMotor::ringLevels);
}

ZH_EXPORT int setAxialPWM(CPangolixMotor* handle, uint32_t channel, uint32_t level)
{
    return setLevel(handle, channel, level, validChannel, &CPangolixMotor::axialLevels,
                    &CPangolixMotor::set_axial_pwm);
}

ZH_EXPORT int getAxialPWM(CPangolixMotor* handle, uint32_t channel)
{
    return storedLevel(handle, channel, validChannel, &CPangolixMotor::axialLevels);
}

namespace {
// One routine serves both old names; it reads nothing and does nothing.
int axialLightUnused() { return 0; }
} // namespace

// The handle is not looked at, so even a null or unregistered one gives 0.
ZH_EXPORT int setAxialLight(CPangolixMotor*, uint32_t) { return axialLightUnused(); }
ZH_EXPORT int getAxialLight(CPangolixMotor*) { return axialLightUnused(); }

ZH_EXPORT int setMagnificationMirror(CPangolixMotor* handle, int magnification)
{
    return motorExport(handle, 4, 6, [magnification](CPangolixMotor& m) {
        // The stored factor is 2 or 10 while callers use the ZH_MAGNIFICATION values, so each pair
        // is compared separately.
        bool there = (m.magnification == kLow && magnification == ZH_MAGNIFICATION_LOW) ||
                     (m.magnification == kHigh && magnification == ZH_MAGNIFICATION_HIGH);
        // Every value other than ZH_MAGNIFICATION_HIGH means low. A value that is neither constant
        // never counts as being there, so the mirror command is sent even if the mirror is already
        // in.
        if (!there)
            m.set_mirror_flip(magnification != ZH_MAGNIFICATION_HIGH ? kLow : kHigh);
        return 0;
    });
}

ZH_EXPORT int getMagnificationMirror(CPangolixMotor* handle)
{
    return motorExport(handle, -1, -1, [](CPangolixMotor& m) {
        // -1 stands for a stored factor that is neither 2 nor 10, as well as for a failed call.
        // Unlike the light getters, a successful call clears lastError.
        return m.magnification == kLow ? ZH_MAGNIFICATION_LOW : m.magnification == kHigh ? ZH_MAGNIFICATION_HIGH : -1;
    });
}

ZH_EXPORT int setMagnificationMotors(CPangolixMotor* handle, int magnification, bool relative)
{
    return motorExport(handle, 4, 6, [=](CPangolixMotor& m) {
        // No motor position is stored to compare with, so the command goes out on every call.
        m.set_magnification(magnification != ZH_MAGNIFICATION_HIGH ? kLow : kHigh, relative);
        return 0;
    });
}
