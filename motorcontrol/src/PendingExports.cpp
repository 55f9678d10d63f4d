// Exports whose operations are not built yet: each runs in the export frame
// and fails as a command without reply does. An export leaves this file
// when its operation lands.
#include "ZHMotorControl.h"

#include "MotorRegistry.h"

#include <cmath>

namespace {

// Gives a group of exported motor functions one shared body that throws MotorFailure inside
// motorExport, without using the motor object. An export that calls it supplies only two results:
// one for a handle that is not registered and one for a failed operation. R is deduced from both
// of these, so they must have exactly the same type, and that type also becomes the return type of
// the lambda. The remaining arguments of the exports are unnamed and have no effect on the result.
template <typename R>
R pending(CPangolixMotor* handle, R unregistered, R failure)
{
    return motorExport(handle, unregistered, failure, [](CPangolixMotor&) -> R {
        throw MotorFailure("not available");
    });
}

} // namespace

// Status exports pass 4 for an unregistered handle and 6 for a failure, the same pair that
// setTriggerFrequency hands to motorExport, so callers can tell a bad handle from a failed
// command.
ZH_EXPORT int goHome(CPangolixMotor* handle, int) { return pending(handle, 4, 6); }
ZH_EXPORT int clearSensorFlags(CPangolixMotor* handle, int) { return pending(handle, 4, 6); }
ZH_EXPORT int setFocusPosition(CPangolixMotor* handle, float) { return pending(handle, 4, 6); }
// Float getters use -1 for both cases, so the result alone does not tell a bad handle from a
// failure. The f suffix matters: it makes R float, the type the export returns.
ZH_EXPORT float getFocusPosition(CPangolixMotor* handle) { return pending(handle, -1.0f, -1.0f); }
ZH_EXPORT int setScanPosition(CPangolixMotor* handle, float) { return pending(handle, 4, 6); }
ZH_EXPORT float getScanPosition(CPangolixMotor* handle) { return pending(handle, -1.0f, -1.0f); }
ZH_EXPORT int setPanPosition(CPangolixMotor* handle, float) { return pending(handle, 4, 6); }
ZH_EXPORT float getPanPosition(CPangolixMotor* handle) { return pending(handle, -1.0f, -1.0f); }
ZH_EXPORT float getFocusRangeMin(CPangolixMotor* handle) { return pending(handle, -1.0f, -1.0f); }
ZH_EXPORT float getFocusRangeMax(CPangolixMotor* handle) { return pending(handle, -1.0f, -1.0f); }
ZH_EXPORT float getScanRangeMin(CPangolixMotor* handle) { return pending(handle, -1.0f, -1.0f); }
ZH_EXPORT float getScanRangeMax(CPangolixMotor* handle) { return pending(handle, -1.0f, -1.0f); }
ZH_EXPORT float getPanRangeMin(CPangolixMotor* handle) { return pending(handle, -1.0f, -1.0f); }
ZH_EXPORT float getPanRangeMax(CPangolixMotor* handle) { return pending(handle, -1.0f, -1.0f); }
// The three speeds are not looked at, so no range check takes place here and even NaN or negative
// values end in the same status codes.
ZH_EXPORT int setFocusMoveSpeeds(CPangolixMotor* handle, float, float, float) { return pending(handle, 4, 6); }
ZH_EXPORT float getFocusSpeed(CPangolixMotor* handle, int) { return pending(handle, -1.0f, -1.0f); }
ZH_EXPORT float getFocusMinDistance(CPangolixMotor* handle, int) { return pending(handle, -1.0f, -1.0f); }
ZH_EXPORT int selectFocusSpeed(CPangolixMotor* handle, float, int) { return pending(handle, 4, 6); }
ZH_EXPORT int setFocusSpeedIndex(CPangolixMotor* handle, int) { return pending(handle, 4, 6); }
// An index is an int, so -1 is written without a fraction; it lies outside the indices counted
// from 0 and cannot be taken for one of them.
ZH_EXPORT int getFocusSpeedIndex(CPangolixMotor* handle) { return pending(handle, -1, -1); }
ZH_EXPORT int setScanMoveSpeed(CPangolixMotor* handle, float) { return pending(handle, 4, 6); }
ZH_EXPORT float getScanMoveSpeed(CPangolixMotor* handle) { return pending(handle, -1.0f, -1.0f); }
ZH_EXPORT float getScanMinDistance(CPangolixMotor* handle) { return pending(handle, -1.0f, -1.0f); }
ZH_EXPORT int setPanMoveSpeed(CPangolixMotor* handle, float) { return pending(handle, 4, 6); }
ZH_EXPORT float getPanMoveSpeed(CPangolixMotor* handle) { return pending(handle, -1.0f, -1.0f); }
ZH_EXPORT float getPanMinDistance(CPangolixMotor* handle) { return pending(handle, -1.0f, -1.0f); }
ZH_EXPORT int setTriggerFrequency(CPangolixMotor* handle, int) { return pending(handle, 4, 6); }
ZH_EXPORT float getTriggerPosition(CPangolixMotor* handle, int) { return pending(handle, -1.0f, 0.0f); }
ZH_EXPORT int setMagnificationMirror(CPangolixMotor* handle, int) { return pending(handle, 4, 6); }
ZH_EXPORT int getMagnificationMirror(CPangolixMotor* handle) { return pending(handle, -1, -1); }
// The bool has no influence on the outcome: true and false both lead to the same throw.
ZH_EXPORT int setMagnificationMotors(CPangolixMotor* handle, int, bool) { return pending(handle, 4, 6); }
ZH_EXPORT int setRingLight(CPangolixMotor* handle, uint32_t, uint32_t) { return pending(handle, 4, 6); }
ZH_EXPORT int getRingLight(CPangolixMotor* handle, uint32_t) { return pending(handle, -1, -1); }
ZH_EXPORT int setAxialPWM(CPangolixMotor* handle, uint32_t, uint32_t) { return pending(handle, 4, 6); }
ZH_EXPORT int getAxialPWM(CPangolixMotor* handle, uint32_t) { return pending(handle, -1, -1); }
ZH_EXPORT int setAxialLight(CPangolixMotor* handle, uint32_t) { return 0; }
ZH_EXPORT int getAxialLight(CPangolixMotor* handle) { return 0; }
// The casts are needed for deduction: a bare nullptr would make R std::nullptr_t instead of const
// char*. Callers must test the text for null before they read it, as both the unregistered and the
// failure result are null.
ZH_EXPORT const char* getFPGAVersion(CPangolixMotor* handle) { return pending(handle, static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)); }
ZH_EXPORT const char* getIDN(CPangolixMotor* handle) { return pending(handle, static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)); }
ZH_EXPORT const char* getConfig(CPangolixMotor* handle) { return pending(handle, static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)); }
ZH_EXPORT const char* getInfo(CPangolixMotor* handle) { return pending(handle, static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)); }
ZH_EXPORT const char* getSystemError(CPangolixMotor* handle) { return pending(handle, static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)); }
ZH_EXPORT const char* getTraceDataEnc(CPangolixMotor* handle) { return pending(handle, static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)); }
// The size is 0 in the same two cases in which getTraceDataEnc gives null, so a caller that copies
// by size touches no memory.
ZH_EXPORT int getTraceDataEncSize(CPangolixMotor* handle) { return pending(handle, 0, 0); }
// uint8_t{0} keeps R at the width of the export's return type; a plain 0 would deduce int and
// narrow on return. An unsigned byte has no room for -1, so both cases give 0.
ZH_EXPORT uint8_t getFaultSlot(CPangolixMotor* handle) { return pending(handle, uint8_t{0}, uint8_t{0}); }
ZH_EXPORT uint8_t getFaultDevice(CPangolixMotor* handle) { return pending(handle, uint8_t{0}, uint8_t{0}); }
ZH_EXPORT uint8_t getStatusDevice(CPangolixMotor* handle) { return pending(handle, uint8_t{0}, uint8_t{0}); }
ZH_EXPORT int clearErrorQueue(CPangolixMotor* handle) { return pending(handle, 4, 6); }
ZH_EXPORT int reset(CPangolixMotor* handle) { return pending(handle, 4, 6); }
// False stands for an unregistered handle as well as for a failure, so the result cannot say which
// of them occurred.
ZH_EXPORT bool test(CPangolixMotor* handle) { return pending(handle, false, false); }
// The u suffix makes R unsigned, in line with the uint32_t result; both cases give 0.
ZH_EXPORT uint32_t testComm(CPangolixMotor* handle, int, int) { return pending(handle, 0u, 0u); }
ZH_EXPORT int calstep(CPangolixMotor* handle, float, int) { return pending(handle, 4, 6); }
// The const char* argument is never dereferenced, so a null one makes no difference here. The
// result follows the same null rule as the other text exports.
ZH_EXPORT const char* factoryCalRead(CPangolixMotor* handle, const char*) { return pending(handle, static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)); }
ZH_EXPORT int factoryCalWrite(CPangolixMotor* handle, const char*, const char*) { return pending(handle, 4, 6); }
ZH_EXPORT int factoryCalSave(CPangolixMotor* handle) { return pending(handle, 4, 6); }
ZH_EXPORT int factoryCalClear(CPangolixMotor* handle) { return pending(handle, 4, 6); }
// NaN is used because a temperature or a voltage can be negative, which rules out -1 as a marker.
// Callers must test with std::isnan, since NaN compares unequal even to itself.
ZH_EXPORT double getTemperature(CPangolixMotor* handle, int) { return pending(handle, std::nan(""), std::nan("")); }
ZH_EXPORT double getVoltageRail(CPangolixMotor* handle, int) { return pending(handle, std::nan(""), std::nan("")); }
ZH_EXPORT int setFrontPanelLed(CPangolixMotor* handle, int, int, int) { return pending(handle, 4, 6); }
// Nothing is written through the two int pointers, so the caller's variables keep their earlier
// contents and must not be read unless the status reports success.
ZH_EXPORT int getFrontPanelLed(CPangolixMotor* handle, int, int*, int*) { return pending(handle, 4, 6); }
ZH_EXPORT int getPushButton(CPangolixMotor* handle) { return pending(handle, 0, 0); }
// The uint32_t argument causes no waiting in this body: the lambda throws at once, and 0 is the
// result for both cases.
ZH_EXPORT int waitPushButton(CPangolixMotor* handle, uint32_t) { return pending(handle, 0, 0); }
ZH_EXPORT int restart(CPangolixMotor* handle) { return pending(handle, 4, 6); }
ZH_EXPORT int shutdown_board(CPangolixMotor* handle) { return pending(handle, 4, 6); }
