// The camera trigger: the pulse rate and the focus travel at each pulse.
#include "ZHMotorControl.h"

#include "CPangolixMotor.h"
#include "MotorRegistry.h"
#include "ReplyText.h"

#include "ConsoleOutput.h"
#include "NumText.h"

using zh::platform::cformat;

namespace {
// Sends the camera pulse rate to the motor board and reads back the focus travel at a trigger.
// Each export enters motorExport with its own fallback values and a lambda, which calls the member
// function that builds the command text. The members report trouble by a return code or an
// exception, and the exports turn that into plain numbers for the caller.
constexpr double kTwoPi = 6.28318530717958647692;
constexpr int kTriggerQueries = 9;
} // namespace

int CPangolixMotor::set_camera_trigger(unsigned rate)
{
    // 0 switches the trigger off; the board pulses at 10 to 300 per second.
    if (rate != 0 && (rate < 10 || rate > 300)) {
        zh::platform::consoleOutput(cformat(
            "%u Not a valid frame rate.  Use a value between 10 and 300. Set a value of 0 to disable.\n", rate));
        return -2;
    }
    sendQuery(cformat("CAMERA:TRIGGER:SET? %u\r\n", rate));
    return 0;
}

double CPangolixMotor::get_trigger_position(int index)
{
    std::string value;
    if (!taggedQuery(cformat("GET:TRIGGER:POSITION? %d", index), kTriggerQueries, &value))
        raise_error(-34, cformat("GET:TRIGGER:POSITION? %d: no reply carried its tag\r\n", index).c_str());
    auto radians = zh::motor::leadingDouble(value);
    if (!radians)
        throw MotorFailure("trigger position is not a number: " + value);
    // Dividing by a full turn gives revolutions, and pitch[0] scales them to travel: a reply of
    // 3.14159 with a pitch of 2 gives about 1.
    return *radians / kTwoPi * pitch[0];
}

ZH_EXPORT int setTriggerFrequency(CPangolixMotor* handle, int framesPerSecond)
{
    return motorExport(handle, 4, 6, [framesPerSecond](CPangolixMotor& m) {
        // A negative rate wraps in the cast, -1 becoming 4294967295, so the upper limit of 300
        // refuses it and the caller gets the refusal code 4.
        if (m.set_camera_trigger(static_cast<unsigned>(framesPerSecond)) != 0)
            throw ExportRefusal{4};
        return 0;
    });
}

ZH_EXPORT float getTriggerPosition(CPangolixMotor* handle, int triggerIndex)
{
    return motorExport(handle, -1.0f, -1.0f, [triggerIndex](CPangolixMotor& m) {
        return static_cast<float>(m.get_trigger_position(triggerIndex));
    });
}
