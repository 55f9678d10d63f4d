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

#include <stdbool.h>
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

/* Opening, closing, identification. */
ZH_EXPORT Camera* initializeCamera(const char* serialText);
ZH_EXPORT int32_t closeCamera(Camera* camera);
ZH_EXPORT const char* getCameraInfo(Camera* camera);
ZH_EXPORT float getCameraTemperature(Camera* camera);
ZH_EXPORT int32_t getCameraLastError(void);
ZH_EXPORT const char* getCameraVersion(void);

/* Streams and frames. A frame callback runs on the delivery thread or
 * inside getImage; it must not call an export that takes the camera's lock
 * (_internal_setBrightness takes none). */
ZH_EXPORT int32_t startStream(Camera* camera, bool hardwareTrigger, ZH_FrameCallback callback);
ZH_EXPORT int32_t stopStream(Camera* camera);
ZH_EXPORT int32_t getImage(Camera* camera, void* destination);
ZH_EXPORT int32_t setAutoExposure(Camera* camera, bool enable, float targetBrightness, float centerX, float centerY,
                                  float claddingRadiusUm, float ringInnerUm, float ringOuterUm, float nmPerPixel,
                                  ZH_ExposureCallback callback);
ZH_EXPORT int32_t _internal_setBrightness(Camera* camera, double exposure, double gain);

/* Settings. Getters give -1 (or -1.0) on failure. */
ZH_EXPORT int32_t setImageWidth(Camera* camera, int32_t width);
ZH_EXPORT int32_t getImageWidth(Camera* camera);
ZH_EXPORT int32_t setImageHeight(Camera* camera, int32_t height);
ZH_EXPORT int32_t getImageHeight(Camera* camera);
ZH_EXPORT int32_t setImageOffsetX(Camera* camera, int32_t offsetX);
ZH_EXPORT int32_t getImageOffsetX(Camera* camera);
ZH_EXPORT int32_t setImageOffsetY(Camera* camera, int32_t offsetY);
ZH_EXPORT int32_t getImageOffsetY(Camera* camera);
ZH_EXPORT int32_t setImageDecimation(Camera* camera, int32_t on);
ZH_EXPORT int32_t getImageDecimation(Camera* camera);
ZH_EXPORT int32_t setImageHorinzontalBinning(Camera* camera, int32_t factor);
ZH_EXPORT int32_t getImageHorinzontalBinning(Camera* camera);
ZH_EXPORT int32_t setImageVerticalBinning(Camera* camera, int32_t factor);
ZH_EXPORT int32_t getImageVerticalBinning(Camera* camera);
ZH_EXPORT int32_t setImageHorinzontalBinningSum(Camera* camera, int32_t sum);
ZH_EXPORT int32_t getImageHorinzontalBinningSum(Camera* camera);
ZH_EXPORT int32_t setImageVerticalBinningSum(Camera* camera, int32_t sum);
ZH_EXPORT int32_t getImageVerticalBinningSum(Camera* camera);
ZH_EXPORT int32_t setPixelFormat12(Camera* camera, int32_t on);
ZH_EXPORT int32_t getPixelFormat12(Camera* camera);
ZH_EXPORT int32_t setExposureTime(Camera* camera, float exposure);
ZH_EXPORT float getExposureTime(Camera* camera);
ZH_EXPORT int32_t setGainDb(Camera* camera, float gain);
ZH_EXPORT float getGainDb(Camera* camera);
ZH_EXPORT int32_t setMaxFrameRate(Camera* camera, float frameRate);
ZH_EXPORT float getMaxFrameRate(Camera* camera);
ZH_EXPORT int32_t setCropWindow(Camera* camera, int32_t x, int32_t y, int32_t width, int32_t height);
ZH_EXPORT int32_t saveUserConfiguration(Camera* camera, const char* userSet);
ZH_EXPORT int32_t loadUserConfiguration(Camera* camera, const char* userSet);

#ifdef __cplusplus
}
#endif

#endif /* ZH_CAMERA_CONTROL_H */
