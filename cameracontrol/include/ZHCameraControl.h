/*
 * ZHCameraControl: the camera library's flat interface.
 */
#ifndef ZH_CAMERA_CONTROL_H
#define ZH_CAMERA_CONTROL_H

#include <stdint.h>

#include "zh_export.h"

#ifdef __cplusplus
extern "C" {
#endif

ZH_EXPORT const char* getCameraVersion(void);

#ifdef __cplusplus
}
#endif

#endif /* ZH_CAMERA_CONTROL_H */
