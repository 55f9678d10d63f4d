// Recording stand-in of the motion controller library: the exports the driver binds.
#include "StandinLog.h"
#include "ZHMotorControl.h"

using standin::call;

// Every motor export logs first and answers second, so the log shows a call even when its answer
// signals an error. Results come from the shared answers, not from earlier calls: a setter leaves
// nothing behind for its getter to read.
ZH_EXPORT CPangolixMotor* initializeMotorControl(uint32_t address, int32_t port)
{
    call("initializeMotorControl", address, port);
    // Each open gives the same fixed address, or null after setOpenFails(true).
    return static_cast<CPangolixMotor*>(standin::openHandle("motor"));
}

ZH_EXPORT int closeConnection(CPangolixMotor* handle)
{
    // The handle remains usable by name after this call; a later use of it would still be logged
    // as "motor".
    call("closeConnection", handle);
    return standin::intAnswer();
}

ZH_EXPORT const char* getCameraID(CPangolixMotor* handle)
{
    // Belongs to the motor exports despite its name, which the handle in the log makes visible:
    // "getCameraID(motor)".
    call("getCameraID", handle);
    return standin::textAnswer();
}

ZH_EXPORT int getLastError(CPangolixMotor* handle)
{
    // Answers the same int as the other int exports, so a failing command and its error code need
    // a setAnswers call in between if they are to differ.
    call("getLastError", handle);
    return standin::intAnswer();
}

ZH_EXPORT const char* getMotorControlVersion(void)
{
    // Takes no handle, so it can be asked before a connection is opened and logs empty brackets.
    call("getMotorControlVersion");
    return standin::textAnswer();
}

ZH_EXPORT int goHome(CPangolixMotor* handle, int axis)
{
    // The axis number is logged unchecked, so a number without an axis is answered like any other.
    call("goHome", handle, axis);
    return standin::intAnswer();
}

ZH_EXPORT int setFocusPosition(CPangolixMotor* handle, float mm)
{
    // The value is logged as received, without a range check: 2.5f gives "setFocusPosition(motor,
    // 2.5)".
    call("setFocusPosition", handle, mm);
    return standin::intAnswer();
}

ZH_EXPORT float getFocusPosition(CPangolixMotor* handle)
{
    call("getFocusPosition", handle);
    // The preset float, which is also what the scan, pan, range and speed getters answer until it
    // is set again.
    return standin::floatAnswer();
}

ZH_EXPORT int setScanPosition(CPangolixMotor* handle, float mm)
{
    call("setScanPosition", handle, mm);
    return standin::intAnswer();
}

ZH_EXPORT float getScanPosition(CPangolixMotor* handle)
{
    call("getScanPosition", handle);
    return standin::floatAnswer();
}

ZH_EXPORT int setPanPosition(CPangolixMotor* handle, float mm)
{
    call("setPanPosition", handle, mm);
    return standin::intAnswer();
}

ZH_EXPORT float getPanPosition(CPangolixMotor* handle)
{
    call("getPanPosition", handle);
    return standin::floatAnswer();
}

ZH_EXPORT float getFocusRangeMin(CPangolixMotor* handle)
{
    call("getFocusRangeMin", handle);
    // Minimum and maximum come from the same preset float; a test that needs a real range must set
    // a new answer between the two calls.
    return standin::floatAnswer();
}

ZH_EXPORT float getFocusRangeMax(CPangolixMotor* handle)
{
    call("getFocusRangeMax", handle);
    return standin::floatAnswer();
}

ZH_EXPORT int setFocusMoveSpeeds(CPangolixMotor* handle, float high, float medium, float low)
{
    // Three values of one type stand side by side, so a swap would still compile; the order in the
    // log is what reveals it.
    call("setFocusMoveSpeeds", handle, high, medium, low);
    return standin::intAnswer();
}

ZH_EXPORT float getFocusSpeed(CPangolixMotor* handle, int table)
{
    // The table number is logged but does not select anything: each table answers the same float.
    call("getFocusSpeed", handle, table);
    return standin::floatAnswer();
}

ZH_EXPORT float getFocusMinDistance(CPangolixMotor* handle, int table)
{
    call("getFocusMinDistance", handle, table);
    return standin::floatAnswer();
}

ZH_EXPORT int setFocusSpeedIndex(CPangolixMotor* handle, int table)
{
    call("setFocusSpeedIndex", handle, table);
    return standin::intAnswer();
}

ZH_EXPORT int getFocusSpeedIndex(CPangolixMotor* handle)
{
    call("getFocusSpeedIndex", handle);
    // Does not follow setFocusSpeedIndex; the index read back is the preset int.
    return standin::intAnswer();
}

ZH_EXPORT int setScanMoveSpeed(CPangolixMotor* handle, float speed)
{
    call("setScanMoveSpeed", handle, speed);
    return standin::intAnswer();
}

ZH_EXPORT float getScanMoveSpeed(CPangolixMotor* handle)
{
    call("getScanMoveSpeed", handle);
    return standin::floatAnswer();
}

ZH_EXPORT float getScanMinDistance(CPangolixMotor* handle)
{
    call("getScanMinDistance", handle);
    return standin::floatAnswer();
}

ZH_EXPORT int setPanMoveSpeed(CPangolixMotor* handle, float speed)
{
    call("setPanMoveSpeed", handle, speed);
    return standin::intAnswer();
}

ZH_EXPORT float getPanMoveSpeed(CPangolixMotor* handle)
{
    call("getPanMoveSpeed", handle);
    return standin::floatAnswer();
}

ZH_EXPORT float getPanMinDistance(CPangolixMotor* handle)
{
    call("getPanMinDistance", handle);
    return standin::floatAnswer();
}

ZH_EXPORT int setMagnificationMirror(CPangolixMotor* handle, int magnification)
{
    // Magnification is logged as a plain int, and no mirror position is kept for
    // getMagnificationMirror.
    call("setMagnificationMirror", handle, magnification);
    return standin::intAnswer();
}

ZH_EXPORT int getMagnificationMirror(CPangolixMotor* handle)
{
    call("getMagnificationMirror", handle);
    return standin::intAnswer();
}

ZH_EXPORT int setMagnificationMotors(CPangolixMotor* handle, int magnification, bool relative)
{
    // The flag is logged as a word: magnification 20 with relative set gives
    // "setMagnificationMotors(motor, 20, true)".
    call("setMagnificationMotors", handle, magnification, relative);
    return standin::intAnswer();
}

ZH_EXPORT int setRingLight(CPangolixMotor* handle, uint32_t group, uint32_t level)
{
    // Group and level are both unsigned, so only their place in the line tells them apart.
    call("setRingLight", handle, group, level);
    return standin::intAnswer();
}

ZH_EXPORT int setAxialPWM(CPangolixMotor* handle, uint32_t channel, uint32_t level)
{
    call("setAxialPWM", handle, channel, level);
    return standin::intAnswer();
}

ZH_EXPORT const char* getFPGAVersion(CPangolixMotor* handle)
{
    call("getFPGAVersion", handle);
    // This and the text exports below return the same preset text, or null if the test set null.
    return standin::textAnswer();
}

ZH_EXPORT const char* getIDN(CPangolixMotor* handle)
{
    call("getIDN", handle);
    return standin::textAnswer();
}

ZH_EXPORT const char* getConfig(CPangolixMotor* handle)
{
    call("getConfig", handle);
    return standin::textAnswer();
}

ZH_EXPORT const char* getInfo(CPangolixMotor* handle)
{
    call("getInfo", handle);
    return standin::textAnswer();
}

ZH_EXPORT const char* getSystemError(CPangolixMotor* handle)
{
    call("getSystemError", handle);
    return standin::textAnswer();
}
