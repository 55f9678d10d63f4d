#pragma once
// The device interface over the camera, the motion controller and the
// autofocus library. Each operation forwards to the library export of the
// same name with the device's handle first; while that handle is null it
// returns a fixed value without calling the library (commands: camera 6,
// motor 7, focus 5; queries 0 or an empty text; the camera id "***").
// Texts belong to the library that returned them (a library may return
// null, which is passed on); the fixed texts are static.
// No lock is taken: the libraries serialise calls on one device.

#include "ZHCameraControl.h"
#include "ZHFocusControl.h"
#include "ZHMotorControl.h"

class Microscope
{
public:
    Microscope();
    // Closes camera, focus and motion controller, in this order.
    virtual ~Microscope();

    Microscope(const Microscope&) = delete;
    Microscope& operator=(const Microscope&) = delete;

    // The camera the motion controller names ("***": any camera).
    virtual const char* getCameraID();

    virtual const char* getCameraInfo();
    virtual float getCameraTemperature();
    virtual int getImageWidth();
    virtual int getImageHeight();
    virtual float getExposureTime();
    virtual int setExposureTime(float exposure);
    // Software trigger, no frame callback.
    virtual int startStream();
    virtual int stopStream();
    // destination: width x height bytes.
    virtual int getImage(void* destination);
    virtual const char* getCameraVersion();
    virtual int getCameraLastError();

    virtual int goHome(ZH_MotorIndex axis);
    virtual const char* getFPGAVersion();
    virtual const char* getIDN();
    virtual const char* getConfig();
    virtual const char* getInfo();
    virtual const char* getSystemError();
    virtual const char* getMotorControlVersion();
    virtual int getLastError();

    virtual int doFocusLowMag(int mode, ZH_FocusRequest* request);
    virtual int doFocusHighMag(int mode, ZH_FocusRequest* request);
    virtual const char* getFocusControlVersion();
    virtual int getFocusLastError();

    // Opaque library handles, null until opened. Each is written by its own
    // open operation and cleared by its close operation or the destructor.
    Camera* cameraHandle = nullptr;
    CPangolixMotor* motorHandle = nullptr;
    ZHFocusModule* focusHandle = nullptr;

protected:
    // Camera first, motion controller last: the focus library holds
    // references to both, the camera follows the controller's state.
    void closeDevices();
};
