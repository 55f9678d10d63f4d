/*
 * ZHFocusControl: the autofocus library's flat interface.
 *
 * A focus handle belongs to one controller board (address and port) and is
 * shared by reference count: every initializeFocusControl of the same
 * address and port returns the same handle, and only the last
 * closeFocusControl tears it down. The handle opens the motion controller
 * and the microscope camera through their own libraries, whose registries
 * make it share the connection and the camera that the caller opened.
 *
 * A focus run sweeps the focus axis while the controller triggers the
 * camera, measures the focus of every frame in a window around the
 * cladding, narrows the window over up to three passes of decreasing speed
 * and moves the axis to the sharpest position. Runs are synchronous; calls
 * on one handle wait for each other, and only one run or single-frame
 * measure of the whole process is in progress at a time. A run starts and
 * stops the camera stream itself: stop a live stream before and start it
 * again afterwards.
 */
#ifndef ZH_FOCUS_CONTROL_H
#define ZH_FOCUS_CONTROL_H

#include <stdint.h>

#include "zh_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* One autofocus request and its answer. Positions in mm. */
typedef struct ZH_FocusRequest {
    float resultPosition; /* out: where the run left the focus axis */
    float startPosition;  /* in: one end of the sweep (clamped into the focus travel) */
    float stopPosition;   /* in: the other end; the first sweep runs from start to stop */
    float scanPosition;   /* in: scan axis position to move to first; negative leaves the axis */
    float panPosition;    /* in: pan axis position to move to first; negative leaves the axis */
    float resultMeasure;  /* out: focus measure at the result; 0 when none could be estimated */
} ZH_FocusRequest;

/* Return codes of the library. */
typedef enum ZH_FocusError {
    ZH_FOCUS_OK = 0,
    ZH_FOCUS_INVALID_HANDLE = 4, /* null handle, or a handle that is not registered */
    ZH_FOCUS_FAILED = 6          /* a focus run whose device calls failed, or whose last pass had
                                    no usable frame; the request still holds where the axis went */
} ZH_FocusError;

/* The focus handle; opaque to callers, owned by the library. */
typedef struct ZHFocusModule ZHFocusModule;

/* The controller address in the form initializeMotorControl takes (a.b.c.d
 * as a + b*256 + c*65536 + d*16777216). Null when the controller or the
 * camera cannot be opened. */
ZH_EXPORT ZHFocusModule* initializeFocusControl(uint32_t address, int32_t port);
/* Always 0. The last close of a handle waits for a call still running on it. */
ZH_EXPORT int32_t closeFocusControl(ZHFocusModule* handle);

/* mode: 0 or 1 ordinary, 2 large window and raised gain, 1024/2048/4096
 * fixed exposures. 4 also for a null request (nothing moves). */
ZH_EXPORT int32_t doFocusLowMag(ZHFocusModule* handle, int32_t mode, ZH_FocusRequest* request);
ZH_EXPORT int32_t doFocusHighMag(ZHFocusModule* handle, int32_t mode, ZH_FocusRequest* request);

/* The focus window in percent of the sensor; -1 = automatic. Used from the
 * next run on. */
ZH_EXPORT int32_t setFocusROI(ZHFocusModule* handle, float x, float y, float width, float height);
ZH_EXPORT int32_t getFocusLastError(ZHFocusModule* handle);

/* Focus measure of a whole 8-bit image (row stride = width). */
ZH_EXPORT float getFocusMeasure(const uint8_t* image, int32_t width, int32_t height);
/* Radius (px) of the cladding found near the expected radius, its centre
 * through the pointers; 0 (and centre 0, 0) when none is found. */
ZH_EXPORT float getFastCladding(const uint8_t* image, int32_t width, int32_t height, float expectedRadius,
                                float* centreX, float* centreY);
/* Focus measure of one fresh frame of the handle's focus window; 0 when no
 * frame came. */
ZH_EXPORT float getLastFocusMeasure(ZHFocusModule* handle);

ZH_EXPORT const char* getFocusControlVersion(void);
/* The handle's debug text ("" for a registered handle, null otherwise);
 * valid until the next call. */
ZH_EXPORT const char* getDebugString(ZHFocusModule* handle);

#ifdef __cplusplus
}
#endif

#endif /* ZH_FOCUS_CONTROL_H */
