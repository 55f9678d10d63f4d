/*
 * Passes calls for the camera, the motion controller and the autofocus to the libraries, guarding
 * those that need a device with a test of its handle. The leading :: is essential: it picks the
 * library function, where the bare name would mean the member itself. Handles start null and are
 * filled by the open operations of zhDriver; closeDevices clears them, after which the fixed
 * results return.
 */
#include "Microscope.h"

namespace {

// Results of an operation whose device is not open.
constexpr int kNoCamera = 6;
// Shares its type with the library's own codes, so a caller sees one int for both cases.
constexpr int kNoMotor = 7;
constexpr int kNoFocus = 5;
const char* const kAnyCamera = "***";
const char* const kNoText = "";

} // namespace

Microscope::Microscope() = default;

Microscope::~Microscope()
{
    // For a zhDriver this is the second call: its own destructor has closed the devices, so it
    // finds null handles and does nothing.
    closeDevices();
}

void Microscope::closeDevices()
{
    if (cameraHandle) {
        ::closeCamera(cameraHandle);
        // Clearing each handle keeps a second pass from closing the device twice.
        cameraHandle = nullptr;
    }
    if (focusHandle) {
        ::closeFocusControl(focusHandle);
        focusHandle = nullptr;
    }
    if (motorHandle) {
        ::closeConnection(motorHandle);
        motorHandle = nullptr;
    }
}

const char* Microscope::getCameraID()
{
    // Depends on the motion controller, not the camera, since the id is needed before the camera
    // can be opened.
    return motorHandle ? ::getCameraID(motorHandle) : kAnyCamera;
}

const char* Microscope::getCameraInfo()
{
    return cameraHandle ? ::getCameraInfo(cameraHandle) : kNoText;
}

float Microscope::getCameraTemperature()
{
    return cameraHandle ? ::getCameraTemperature(cameraHandle) : 0.0f;
}

int Microscope::getImageWidth()
{
    return cameraHandle ? ::getImageWidth(cameraHandle) : 0;
}

int Microscope::getImageHeight()
{
    return cameraHandle ? ::getImageHeight(cameraHandle) : 0;
}

float Microscope::getExposureTime()
{
    return cameraHandle ? ::getExposureTime(cameraHandle) : 0.0f;
}

int Microscope::setExposureTime(float exposure)
{
    return cameraHandle ? ::setExposureTime(cameraHandle, exposure) : kNoCamera;
}

int Microscope::startStream()
{
    return cameraHandle ? ::startStream(cameraHandle, false, nullptr) : kNoCamera;
}

int Microscope::stopStream()
{
    return cameraHandle ? ::stopStream(cameraHandle) : kNoCamera;
}

int Microscope::getImage(void* destination)
{
    return cameraHandle ? ::getImage(cameraHandle, destination) : kNoCamera;
}

const char* Microscope::getCameraVersion()
{
    // The version belongs to the library, so no open device is needed.
    return ::getCameraVersion();
}

int Microscope::getCameraLastError()
{
    // The library call takes no handle; the test only separates a closed camera from a library
    // error.
    return cameraHandle ? ::getCameraLastError() : kNoCamera;
}

int Microscope::goHome(ZH_MotorIndex axis)
{
    return motorHandle ? ::goHome(motorHandle, axis) : kNoMotor;
}

const char* Microscope::getFPGAVersion()
{
    return motorHandle ? ::getFPGAVersion(motorHandle) : kNoText;
}

const char* Microscope::getIDN()
{
    return motorHandle ? ::getIDN(motorHandle) : kNoText;
}

const char* Microscope::getConfig()
{
    return motorHandle ? ::getConfig(motorHandle) : kNoText;
}

const char* Microscope::getInfo()
{
    return motorHandle ? ::getInfo(motorHandle) : kNoText;
}

const char* Microscope::getSystemError()
{
    return motorHandle ? ::getSystemError(motorHandle) : kNoText;
}

const char* Microscope::getMotorControlVersion()
{
    return ::getMotorControlVersion();
}

int Microscope::getLastError()
{
    return motorHandle ? ::getLastError(motorHandle) : kNoMotor;
}

int Microscope::doFocusLowMag(int mode, ZH_FocusRequest* request)
{
    return focusHandle ? ::doFocusLowMag(focusHandle, mode, request) : kNoFocus;
}

int Microscope::doFocusHighMag(int mode, ZH_FocusRequest* request)
{
    return focusHandle ? ::doFocusHighMag(focusHandle, mode, request) : kNoFocus;
}

const char* Microscope::getFocusControlVersion()
{
    return ::getFocusControlVersion();
}

int Microscope::getFocusLastError()
{
    return focusHandle ? ::getFocusLastError(focusHandle) : kNoFocus;
}
