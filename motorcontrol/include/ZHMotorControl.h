/*
 * ZHMotorControl: the motion-controller library's flat interface.
 */
#ifndef ZH_MOTOR_CONTROL_H
#define ZH_MOTOR_CONTROL_H

#include <stdint.h>

#include "zh_export.h"

#ifdef __cplusplus
extern "C" {
#endif

ZH_EXPORT const char* getMotorControlVersion(void);

#ifdef __cplusplus
}
#endif

#endif /* ZH_MOTOR_CONTROL_H */
