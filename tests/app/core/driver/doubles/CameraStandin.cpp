// Recording stand-in of the camera library: the exports the driver binds.
#include "StandinLog.h"
#include "ZHCameraControl.h"

// Each entry expands to an exported function that logs its name and arguments through
// standin::call, then returns the answer expression. That expression runs at every call, so the
// latest setAnswers or setOpenFails decides the result. The trailing list must repeat the
// parameters in order, since only what it names reaches the log; for (void) it is left out and the
// line reads "getCameraLastError()". With the camera handle and 0.5f, setExposureTime logs
// "setExposureTime(camera, 0.5)". No setting is remembered: getExposureTime answers the float the
// test set, whatever was passed to setExposureTime before.
ZH_STANDIN_EXPORT(Camera*, static_cast<Camera*>(standin::openHandle("camera")), initializeCamera,
                  (const char* serialText), serialText)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, closeCamera, (Camera* camera), camera)
ZH_STANDIN_EXPORT(const char*, ZH_STANDIN_TEXT, getCameraInfo, (Camera* camera), camera)
ZH_STANDIN_EXPORT(float, ZH_STANDIN_FLOAT, getCameraTemperature, (Camera* camera), camera)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, getCameraLastError, (void))
ZH_STANDIN_EXPORT(const char*, ZH_STANDIN_TEXT, getCameraVersion, (void))
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, startStream,
                  (Camera* camera, bool hardwareTrigger, ZH_FrameCallback callback), camera, hardwareTrigger, callback)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, stopStream, (Camera* camera), camera)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, getImage, (Camera* camera, void* destination), camera, destination)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, setAutoExposure,
                  (Camera* camera, bool enable, float targetBrightness, float centerX, float centerY,
                   float claddingRadiusUm, float ringInnerUm, float ringOuterUm, float nmPerPixel,
                   ZH_ExposureCallback callback),
                  camera, enable, targetBrightness, centerX, centerY, claddingRadiusUm, ringInnerUm, ringOuterUm,
                  nmPerPixel, callback)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, getImageWidth, (Camera* camera), camera)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, getImageHeight, (Camera* camera), camera)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, setImageDecimation, (Camera* camera, int32_t on), camera, on)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, getImageDecimation, (Camera* camera), camera)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, setExposureTime, (Camera* camera, float exposure), camera, exposure)
ZH_STANDIN_EXPORT(float, ZH_STANDIN_FLOAT, getExposureTime, (Camera* camera), camera)
ZH_STANDIN_EXPORT(int32_t, ZH_STANDIN_INT, setGainDb, (Camera* camera, float gain), camera, gain)
ZH_STANDIN_EXPORT(float, ZH_STANDIN_FLOAT, getGainDb, (Camera* camera), camera)
