/*
 * ZHMotorControl: client of the motion and illumination controller board.
 *
 * One TCP connection per board address and port, shared by reference count:
 * every initializeMotorControl of the same address and port returns the same
 * handle, and only the last closeConnection ends the connection. Over it the
 * library drives the focus, scan and pan axes, the speed tables, the camera
 * trigger, the ring and axial lights, the magnification mirror and motors,
 * factory calibration, diagnostics and the front panel.
 *
 * Every export with a handle returns its "unregistered" value for a null or
 * unknown handle, serialises calls on one handle, and keeps the handle's last
 * error (ZH_MotorError) for getLastError. Texts returned belong to the
 * handle and stay valid until the next call of the same export on it or its
 * last close.
 */
#ifndef ZH_MOTOR_CONTROL_H
#define ZH_MOTOR_CONTROL_H

#include <stdbool.h>
#include <stdint.h>

#include "zh_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Return codes of the library, kept per handle. */
typedef enum ZH_MotorError {
    ZH_MOTOR_OK = 0,
    ZH_MOTOR_SAVE_REFUSED = 2, /* factory calibration save refused by the board */
    ZH_MOTOR_BAD_ARGUMENT = 4, /* null or unknown handle, missing or bad argument */
    ZH_MOTOR_FAILED = 6        /* a command failed after its attempts, or another failure */
} ZH_MotorError;

typedef enum ZH_MotorIndex { ZH_MOTOR_FOCUS = 0, ZH_MOTOR_SCAN = 1, ZH_MOTOR_PAN = 2 } ZH_MotorIndex;

typedef enum ZH_FocusSpeedIndex {
    ZH_FOCUS_SPEED_HIGH = 0,   /* coarse */
    ZH_FOCUS_SPEED_MEDIUM = 1,
    ZH_FOCUS_SPEED_LOW = 2     /* fine */
} ZH_FocusSpeedIndex;

typedef enum ZH_MotorMagnification {
    ZH_MAGNIFICATION_HIGH = 0, /* 10x, mirror out */
    ZH_MAGNIFICATION_LOW = 1   /* 2x, mirror in */
} ZH_MotorMagnification;

typedef struct CPangolixMotor CPangolixMotor;

/* Connection. The address holds the four octets in network order (a.b.c.d as
 * a + b*256 + c*65536 + d*16777216). */
ZH_EXPORT CPangolixMotor* initializeMotorControl(uint32_t address, int32_t port);
ZH_EXPORT int closeConnection(CPangolixMotor* handle);
ZH_EXPORT int reconnectMotorControl(CPangolixMotor* handle);
ZH_EXPORT const char* getCameraID(CPangolixMotor* handle);
ZH_EXPORT int getLastError(CPangolixMotor* handle);
ZH_EXPORT const char* getMotorControlVersion(void);

/* Axes (ZH_MotorIndex), positions in mm. */
ZH_EXPORT int goHome(CPangolixMotor* handle, int axis);
ZH_EXPORT int clearSensorFlags(CPangolixMotor* handle, int axis);
ZH_EXPORT int setFocusPosition(CPangolixMotor* handle, float mm);
ZH_EXPORT float getFocusPosition(CPangolixMotor* handle);
ZH_EXPORT int setScanPosition(CPangolixMotor* handle, float mm);
ZH_EXPORT float getScanPosition(CPangolixMotor* handle);
ZH_EXPORT int setPanPosition(CPangolixMotor* handle, float mm);
ZH_EXPORT float getPanPosition(CPangolixMotor* handle);
ZH_EXPORT float getFocusRangeMin(CPangolixMotor* handle);
ZH_EXPORT float getFocusRangeMax(CPangolixMotor* handle);
ZH_EXPORT float getScanRangeMin(CPangolixMotor* handle);
ZH_EXPORT float getScanRangeMax(CPangolixMotor* handle);
ZH_EXPORT float getPanRangeMin(CPangolixMotor* handle);
ZH_EXPORT float getPanRangeMax(CPangolixMotor* handle);

/* Speed tables (ZH_FocusSpeedIndex) and smallest moves, in the board's speed unit and mm. */
ZH_EXPORT int setFocusMoveSpeeds(CPangolixMotor* handle, float high, float medium, float low);
ZH_EXPORT float getFocusSpeed(CPangolixMotor* handle, int table);
ZH_EXPORT float getFocusMinDistance(CPangolixMotor* handle, int table);
ZH_EXPORT int selectFocusSpeed(CPangolixMotor* handle, float targetMm, int firstTable);
ZH_EXPORT int setFocusSpeedIndex(CPangolixMotor* handle, int table);
ZH_EXPORT int getFocusSpeedIndex(CPangolixMotor* handle);
ZH_EXPORT int setScanMoveSpeed(CPangolixMotor* handle, float speed);
ZH_EXPORT float getScanMoveSpeed(CPangolixMotor* handle);
ZH_EXPORT float getScanMinDistance(CPangolixMotor* handle);
ZH_EXPORT int setPanMoveSpeed(CPangolixMotor* handle, float speed);
ZH_EXPORT float getPanMoveSpeed(CPangolixMotor* handle);
ZH_EXPORT float getPanMinDistance(CPangolixMotor* handle);

/* Camera trigger: pulses per second (0 off); focus travel in mm at a pulse. */
ZH_EXPORT int setTriggerFrequency(CPangolixMotor* handle, int framesPerSecond);
ZH_EXPORT float getTriggerPosition(CPangolixMotor* handle, int triggerIndex);

/* Lights (levels 0 to 100), mirror and magnification motors (ZH_MotorMagnification). */
ZH_EXPORT int setMagnificationMirror(CPangolixMotor* handle, int magnification);
ZH_EXPORT int getMagnificationMirror(CPangolixMotor* handle);
ZH_EXPORT int setMagnificationMotors(CPangolixMotor* handle, int magnification, bool relative);
ZH_EXPORT int setRingLight(CPangolixMotor* handle, uint32_t group, uint32_t level);
ZH_EXPORT int getRingLight(CPangolixMotor* handle, uint32_t group);
ZH_EXPORT int setAxialPWM(CPangolixMotor* handle, uint32_t channel, uint32_t level);
ZH_EXPORT int getAxialPWM(CPangolixMotor* handle, uint32_t channel);
/* Kept for old clients: do nothing and return 0. */
ZH_EXPORT int setAxialLight(CPangolixMotor* handle, uint32_t level);
ZH_EXPORT int getAxialLight(CPangolixMotor* handle);

/* Identification, status and test queries. */
ZH_EXPORT const char* getFPGAVersion(CPangolixMotor* handle);
ZH_EXPORT const char* getIDN(CPangolixMotor* handle);
ZH_EXPORT const char* getConfig(CPangolixMotor* handle);
ZH_EXPORT const char* getInfo(CPangolixMotor* handle);
ZH_EXPORT const char* getSystemError(CPangolixMotor* handle);
ZH_EXPORT const char* getTraceDataEnc(CPangolixMotor* handle);
ZH_EXPORT int getTraceDataEncSize(CPangolixMotor* handle);
ZH_EXPORT uint8_t getFaultSlot(CPangolixMotor* handle);
ZH_EXPORT uint8_t getFaultDevice(CPangolixMotor* handle);
ZH_EXPORT uint8_t getStatusDevice(CPangolixMotor* handle);
ZH_EXPORT int clearErrorQueue(CPangolixMotor* handle);
ZH_EXPORT int reset(CPangolixMotor* handle);
ZH_EXPORT bool test(CPangolixMotor* handle);
ZH_EXPORT uint32_t testComm(CPangolixMotor* handle, int a, int b);
ZH_EXPORT int calstep(CPangolixMotor* handle, float x, int n);

/* Factory calibration and diagnostics. */
ZH_EXPORT const char* factoryCalRead(CPangolixMotor* handle, const char* key);
ZH_EXPORT int factoryCalWrite(CPangolixMotor* handle, const char* key, const char* value);
ZH_EXPORT int factoryCalSave(CPangolixMotor* handle);
ZH_EXPORT int factoryCalClear(CPangolixMotor* handle);
ZH_EXPORT double getTemperature(CPangolixMotor* handle, int sensor);
ZH_EXPORT double getVoltageRail(CPangolixMotor* handle, int rail);

/* Front panel and board processor. */
ZH_EXPORT int setFrontPanelLed(CPangolixMotor* handle, int a, int b, int c);
ZH_EXPORT int getFrontPanelLed(CPangolixMotor* handle, int n, int* first, int* second);
ZH_EXPORT int getPushButton(CPangolixMotor* handle);
ZH_EXPORT int waitPushButton(CPangolixMotor* handle, uint32_t milliseconds);
ZH_EXPORT int restart(CPangolixMotor* handle);
ZH_EXPORT int shutdown_board(CPangolixMotor* handle);

#ifdef __cplusplus
}
#endif

#endif /* ZH_MOTOR_CONTROL_H */
