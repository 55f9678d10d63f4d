// Recording stand-in of the motion controller library: the exports the driver binds.
#include "StandinLog.h"
#include "ZHMotorControl.h"

// These exports log each motor command and answer a preset value; nothing moves and no position is
// stored. After setFocusPosition with 2.5f the log holds "setFocusPosition(motor, 2.5)", yet
// getFocusPosition still answers the float given to setAnswers. One int, one float and one text
// serve all exports of that result type, so a test that needs two different answers must call
// setAnswers between the calls. Arguments are logged in parameter order, which lets a test notice
// swapped values, for example high and low in setFocusMoveSpeeds. The handle prints as "motor", or
// as "null" when the driver passes none.
ZH_STANDIN_EXPORT(CPangolixMotor*, static_cast<CPangolixMotor*>(standin::openHandle("motor")), initializeMotorControl,
                  (uint32_t address, int32_t port), address, port)
ZH_STANDIN_EXPORT(int, ZH_STANDIN_INT, closeConnection, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(const char*, ZH_STANDIN_TEXT, getCameraID, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(int, ZH_STANDIN_INT, getLastError, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(const char*, ZH_STANDIN_TEXT, getMotorControlVersion, (void))
ZH_STANDIN_EXPORT(int, ZH_STANDIN_INT, goHome, (CPangolixMotor* handle, int axis), handle, axis)
ZH_STANDIN_EXPORT(int, ZH_STANDIN_INT, setFocusPosition, (CPangolixMotor* handle, float mm), handle, mm)
ZH_STANDIN_EXPORT(float, ZH_STANDIN_FLOAT, getFocusPosition, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(int, ZH_STANDIN_INT, setScanPosition, (CPangolixMotor* handle, float mm), handle, mm)
ZH_STANDIN_EXPORT(float, ZH_STANDIN_FLOAT, getScanPosition, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(int, ZH_STANDIN_INT, setPanPosition, (CPangolixMotor* handle, float mm), handle, mm)
ZH_STANDIN_EXPORT(float, ZH_STANDIN_FLOAT, getPanPosition, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(float, ZH_STANDIN_FLOAT, getFocusRangeMin, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(float, ZH_STANDIN_FLOAT, getFocusRangeMax, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(int, ZH_STANDIN_INT, setFocusMoveSpeeds,
                  (CPangolixMotor* handle, float high, float medium, float low), handle, high, medium, low)
ZH_STANDIN_EXPORT(float, ZH_STANDIN_FLOAT, getFocusSpeed, (CPangolixMotor* handle, int table), handle, table)
ZH_STANDIN_EXPORT(float, ZH_STANDIN_FLOAT, getFocusMinDistance, (CPangolixMotor* handle, int table), handle, table)
ZH_STANDIN_EXPORT(int, ZH_STANDIN_INT, setFocusSpeedIndex, (CPangolixMotor* handle, int table), handle, table)
ZH_STANDIN_EXPORT(int, ZH_STANDIN_INT, getFocusSpeedIndex, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(int, ZH_STANDIN_INT, setScanMoveSpeed, (CPangolixMotor* handle, float speed), handle, speed)
ZH_STANDIN_EXPORT(float, ZH_STANDIN_FLOAT, getScanMoveSpeed, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(float, ZH_STANDIN_FLOAT, getScanMinDistance, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(int, ZH_STANDIN_INT, setPanMoveSpeed, (CPangolixMotor* handle, float speed), handle, speed)
ZH_STANDIN_EXPORT(float, ZH_STANDIN_FLOAT, getPanMoveSpeed, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(float, ZH_STANDIN_FLOAT, getPanMinDistance, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(int, ZH_STANDIN_INT, setMagnificationMirror, (CPangolixMotor* handle, int magnification), handle,
                  magnification)
ZH_STANDIN_EXPORT(int, ZH_STANDIN_INT, getMagnificationMirror, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(int, ZH_STANDIN_INT, setMagnificationMotors,
                  (CPangolixMotor* handle, int magnification, bool relative), handle, magnification, relative)
ZH_STANDIN_EXPORT(int, ZH_STANDIN_INT, setRingLight, (CPangolixMotor* handle, uint32_t group, uint32_t level), handle,
                  group, level)
ZH_STANDIN_EXPORT(int, ZH_STANDIN_INT, setAxialPWM, (CPangolixMotor* handle, uint32_t channel, uint32_t level), handle,
                  channel, level)
ZH_STANDIN_EXPORT(const char*, ZH_STANDIN_TEXT, getFPGAVersion, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(const char*, ZH_STANDIN_TEXT, getIDN, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(const char*, ZH_STANDIN_TEXT, getConfig, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(const char*, ZH_STANDIN_TEXT, getInfo, (CPangolixMotor* handle), handle)
ZH_STANDIN_EXPORT(const char*, ZH_STANDIN_TEXT, getSystemError, (CPangolixMotor* handle), handle)
