// Factory calibration store, temperatures and supply rails.
#include "ZHMotorControl.h"

#include "CPangolixMotor.h"
#include "MotorRegistry.h"
#include "ReplyText.h"

#include "NumText.h"

#include <cmath>
#include <cstring>
#include <limits>

using zh::platform::cformat;

namespace {

// Keys and values go into one command line: a line end in either would
// start another command, and a blank in a key would move the value.
void requireCalibrationText(const char* text, bool isKey)
{
    // A null key or value is refused, but only a key must be non-empty: an empty value passes.
    // Blanks are also allowed in a value, because it is the last part of the command line.
    if (!text || (isKey && !*text) || std::strpbrk(text, isKey ? "\r\n \t" : "\r\n"))
        throw ExportRefusal{4};
}

// A number at the start of the reply: no number gives last error 4, one out
// of range 6.
double diagnosticValue(CPangolixMotor& m, const std::string& command)
{
    m.sendQuery(command);
    bool outOfRange = false;
    auto v = zh::motor::leadingDouble(m.reply, &outOfRange);
    if (!v) {
        if (outOfRange)
            throw MotorFailure("diagnostic value out of range");
        throw ExportRefusal{4};
    }
    return *v;
}

// The failure value of the two diagnostic getters. NaN compares unequal even to itself, so callers
// must test it with isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// The reply is copied into the handle's calibrationText because the next query brings a new
// m.reply. The returned pointer holds until the next read on the same handle, or until the handle
// is destroyed.
ZH_EXPORT const char* factoryCalRead(CPangolixMotor* handle, const char* key)
{
    return motorExport(handle, static_cast<const char*>(nullptr), static_cast<const char*>(nullptr),
                       [key](CPangolixMotor& m) {
                           requireCalibrationText(key, true);
                           m.sendQuery(std::string("FACT:CAL:READ? ") + key + " \r\n");
                           m.calibrationText = m.reply;
                           return m.calibrationText.c_str();
                       });
}

// Both texts are checked before anything is sent, so a refusal gives 4 and leaves the board
// untouched. Key "K" with value "1 2" goes out as "FACT:CAL:WRITE? K 1 2 ". The reply is not
// examined: 0 means that the query ended without an error.
ZH_EXPORT int factoryCalWrite(CPangolixMotor* handle, const char* key, const char* value)
{
    return motorExport(handle, 4, 6, [key, value](CPangolixMotor& m) {
        requireCalibrationText(key, true);
        requireCalibrationText(value, false);
        m.sendQuery(std::string("FACT:CAL:WRITE? ") + key + " " + value + " \r\n");
        return 0;
    });
}

ZH_EXPORT int factoryCalSave(CPangolixMotor* handle)
{
    return motorExport(handle, 4, 6, [](CPangolixMotor& m) {
        m.sendQuery("FACT:CAL:SAVE? \r\n");
        // A reply that does not start with '1' becomes both the return value and lastError
        // ZH_MOTOR_SAVE_REFUSED, which sets it apart from a failed query (6).
        if (m.reply[0] != '1')
            throw ExportRefusal{ZH_MOTOR_SAVE_REFUSED};
        return 0;
    });
}

ZH_EXPORT int factoryCalClear(CPangolixMotor* handle)
{
    return motorExport(handle, 4, 6, [](CPangolixMotor& m) {
        m.sendQuery("FACT:CAL:CLEAR? \r\n");
        return 0;
    });
}

ZH_EXPORT double getTemperature(CPangolixMotor* handle, int sensor)
{
    return motorExport(handle, kNaN, kNaN, [sensor](CPangolixMotor& m) {
        // The unsigned cast lets one comparison catch negative indexes too: -1 becomes 4294967295.
        auto s = static_cast<uint32_t>(sensor);
        if (s != 1 && s != 2)
            m.raise_error(-2, cformat("Error getTemperature: index %u - should be 1 or 2\r\n", s).c_str());
        return diagnosticValue(m, cformat("FACT:DIAG? TEMP%u \r\n", s));
    });
}

ZH_EXPORT double getVoltageRail(CPangolixMotor* handle, int rail)
{
    // The position in this table is the public rail number less one: rail 3 reads RAIL_1V35.
    // Reordering the names would change what callers get.
    static const char* const kRails[] = {"RAIL_VIN", "RAIL_12V", "RAIL_1V35", "RAIL_24V", "RAIL_2V5", "RAIL_3V3"};
    return motorExport(handle, kNaN, kNaN, [rail](CPangolixMotor& m) {
        auto r = static_cast<uint32_t>(rail);
        // The check must end the call before the table look-up below, which has entries only for 1
        // to 6.
        if (r < 1 || r > 6)
            m.raise_error(-2, cformat("Error getVoltageRail: index %u - should be between 1 and 6\r\n", r).c_str());
        return diagnosticValue(m, cformat("FACT:DIAG? %s \r\n", kRails[r - 1]));
    });
}
