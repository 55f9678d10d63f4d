/*
 * ZHCameraControl: the camera library's flat interface.
 *
 * A caller opens the microscope camera by a serial text (or "***" for any
 * camera) and gets an opaque Camera handle; every other export takes it.
 * Cameras are shared by reference count: opening with the same text again
 * returns the same handle, and only the last closeCamera closes it.
 */
#ifndef ZH_CAMERA_CONTROL_H
#define ZH_CAMERA_CONTROL_H

#include <stdint.h>

#include "zh_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The camera handle; opaque to callers, owned by the library. */
typedef struct Camera Camera;

/* Return codes of the camera library (0 = success). */
typedef enum ZH_CameraError {
    ZH_CAMERA_OK = 0,
    ZH_CAMERA_NO_FRAME = 1,            /* getImage: no frame within 500 ms of the software trigger */
    ZH_CAMERA_SDK_FAILED = 4,          /* a camera SDK call failed (getCameraLastError tells) */
    ZH_CAMERA_INVALID_HANDLE = 5,      /* null handle, or a handle that is not an open camera */
    ZH_CAMERA_THREAD_FAILED = 7,       /* startStream: the frame-delivery thread was not created */
    ZH_CAMERA_LAST_CALL_FAILED = 7,    /* getCameraLastError: the last SDK call failed */
    ZH_CAMERA_REFERENCES_REMAIN = 8,   /* closeCamera: other references remain, the camera stays open */
    ZH_CAMERA_BUSY = 9                 /* closeCamera: a call on the camera did not end in time */
} ZH_CameraError;

/* Called once per delivered frame. image is valid only during the call;
 * frameGap is the difference of the frame numbers to the previous frame
 * delivered, or 0. */
typedef void (*ZH_FrameCallback)(const uint8_t* image, int32_t width, int32_t height, int32_t imageBytes,
                                 int32_t frameGap);

/* Called inside getImage after an auto-exposure decision with the exposure
 * time just written, or -1.0 when auto-exposure has ended. */
typedef void (*ZH_ExposureCallback)(float exposure);

ZH_EXPORT Camera* initializeCamera(const char* serialText);
ZH_EXPORT int32_t closeCamera(Camera* camera);
ZH_EXPORT int32_t getCameraLastError(void);
ZH_EXPORT const char* getCameraVersion(void);

#ifdef __cplusplus
}
#endif

#endif /* ZH_CAMERA_CONTROL_H */
