// Front-panel LEDs and push button, restart and shut-down of the board.
#include "ZHMotorControl.h"

#include "CPangolixMotor.h"
#include "MotorRegistry.h"

#include "NumText.h"

#include <cctype>

using zh::platform::cformat;

namespace {

// The two digits of a "<digit>,<digit>" reply; anything else fails.
void twoDigits(const char* reply, int* first, int* second)
{
    auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    if (!digit(reply[0]) || reply[1] != ',' || !digit(reply[2]))
        throw MotorFailure(std::string("reply is not two digits: ") + reply);
    *first = reply[0] - '0';
    *second = reply[2] - '0';
}

int buttonState(const char* reply)
{
    int pressed, second;
    twoDigits(reply, &pressed, &second);
    return pressed + 2 * second;
}

int writeOnly(CPangolixMotor* handle, const char* command)
{
    return motorExport(handle, 4, 6, [command](CPangolixMotor& m) {
        m.send_command(command);
        return 0;
    });
}

} // namespace

ZH_EXPORT int setFrontPanelLed(CPangolixMotor* handle, int a, int b, int c)
{
    return motorExport(handle, 4, 6, [=](CPangolixMotor& m) {
        if (a > 2 || b > 3 || c > 2)
            throw ExportRefusal{4};
        m.sendQuery(cformat("PROC:LED %d %d %d\r\n", a, b, c));
        return 0;
    });
}

ZH_EXPORT int getFrontPanelLed(CPangolixMotor* handle, int n, int* first, int* second)
{
    return motorExport(handle, 4, 6, [=](CPangolixMotor& m) {
        if (!first || !second)
            throw ExportRefusal{4};
        m.sendQuery(cformat("PROC:LED? %d\r\n", n));
        int f, s;
        twoDigits(m.reply, &f, &s);
        *first = f;
        *second = s;
        return 0;
    });
}

ZH_EXPORT int getPushButton(CPangolixMotor* handle)
{
    return motorExport(handle, 0, 0, [](CPangolixMotor& m) {
        m.sendQuery("PROC:PB?\r\n");
        return buttonState(m.reply);
    });
}

ZH_EXPORT int waitPushButton(CPangolixMotor* handle, uint32_t milliseconds)
{
    return motorExport(handle, 0, 0, [milliseconds](CPangolixMotor& m) {
        // The board answers when the button is pressed or the time is up;
        // the reply is awaited a second longer than the whole seconds.
        int seconds = static_cast<int>(milliseconds / 1000 + 1);
        m.sendTimedQuery(cformat("PROC:PB:WAIT? %u\r\n", milliseconds), seconds);
        return buttonState(m.reply);
    });
}

ZH_EXPORT int restart(CPangolixMotor* handle) { return writeOnly(handle, "PROC:RESTart\r\n"); }
ZH_EXPORT int shutdown_board(CPangolixMotor* handle) { return writeOnly(handle, "PROC:SHUTdown\r\n"); }
