// Recording stand-in of the camera library: the exports the driver binds.
#include "StandinLog.h"
#include "ZHCameraControl.h"

using standin::call;

// These exports write the call to the shared log and then return a value the test chose
// beforehand. The serial text is logged in quotes, so "A1" gives initializeCamera("A1") and a null
// pointer gives initializeCamera(null).
ZH_EXPORT Camera* initializeCamera(const char* serialText)
{
    call("initializeCamera", serialText);
    // Null once the test has called setOpenFails(true); the attempt is in the log either way.
    return static_cast<Camera*>(standin::openHandle("camera"));
}

ZH_EXPORT int32_t closeCamera(Camera* camera)
{
    call("closeCamera", camera);
    return standin::intAnswer();
}

ZH_EXPORT const char* getCameraInfo(Camera* camera)
{
    call("getCameraInfo", camera);
    // Points into the text held by StandinLog, so it must be used or copied before the next
    // setAnswers.
    return standin::textAnswer();
}

ZH_EXPORT float getCameraTemperature(Camera* camera)
{
    call("getCameraTemperature", camera);
    return standin::floatAnswer();
}

ZH_EXPORT int32_t getCameraLastError(void)
{
    // Without arguments the logged line is "getCameraLastError()".
    call("getCameraLastError");
    return standin::intAnswer();
}

ZH_EXPORT const char* getCameraVersion(void)
{
    call("getCameraVersion");
    return standin::textAnswer();
}

ZH_EXPORT int32_t startStream(Camera* camera, bool hardwareTrigger, ZH_FrameCallback callback)
{
    // The bool is logged as true or false and the callback as a pointer. No frame is ever
    // delivered from here.
    call("startStream", camera, hardwareTrigger, callback);
    return standin::intAnswer();
}

ZH_EXPORT int32_t stopStream(Camera* camera)
{
    call("stopStream", camera);
    return standin::intAnswer();
}

ZH_EXPORT int32_t getImage(Camera* camera, void* destination)
{
    // The destination is logged but not written, so its content stays as the caller left it.
    call("getImage", camera, destination);
    return standin::intAnswer();
}

ZH_EXPORT int32_t setAutoExposure(Camera* camera, bool enable, float targetBrightness, float centerX, float centerY,
                                  float claddingRadiusUm, float ringInnerUm, float ringOuterUm, float nmPerPixel,
                                  ZH_ExposureCallback callback)
{
    // The values must follow the parameter order, because the log carries no parameter names and a
    // test sees a mix-up only by position.
    call("setAutoExposure", camera, enable, targetBrightness, centerX, centerY, claddingRadiusUm, ringInnerUm,
         ringOuterUm, nmPerPixel, callback);
    return standin::intAnswer();
}

ZH_EXPORT int32_t getImageWidth(Camera* camera)
{
    call("getImageWidth", camera);
    return standin::intAnswer();
}

ZH_EXPORT int32_t getImageHeight(Camera* camera)
{
    call("getImageHeight", camera);
    return standin::intAnswer();
}

ZH_EXPORT int32_t setImageDecimation(Camera* camera, int32_t on)
{
    // The switch is an int32_t, not a bool, so switching on with 1 logs
    // "setImageDecimation(camera, 1)".
    call("setImageDecimation", camera, on);
    return standin::intAnswer();
}

ZH_EXPORT int32_t getImageDecimation(Camera* camera)
{
    call("getImageDecimation", camera);
    return standin::intAnswer();
}

ZH_EXPORT int32_t setExposureTime(Camera* camera, float exposure)
{
    // Floats are logged with nine significant digits, enough to tell any two float values apart;
    // 0.1f therefore appears as 0.100000001.
    call("setExposureTime", camera, exposure);
    return standin::intAnswer();
}

ZH_EXPORT float getExposureTime(Camera* camera)
{
    call("getExposureTime", camera);
    // Answers the preset float, not the exposure last passed to setExposureTime.
    return standin::floatAnswer();
}

ZH_EXPORT int32_t setGainDb(Camera* camera, float gain)
{
    call("setGainDb", camera, gain);
    return standin::intAnswer();
}

ZH_EXPORT float getGainDb(Camera* camera)
{
    call("getGainDb", camera);
    return standin::floatAnswer();
}
