/*
 * Opens and closes the engine, motion controller, camera and focus library, and forwards the
 * remaining operations to them. An open operation stores the handle that its library returns, and
 * every later call depends on that handle being non-null. The motion controller should be opened
 * before the camera, because it supplies the camera id. The inherited handles are also used by the
 * Microscope methods, so closing a device here switches those to their fixed results too.
 */
#include "zhDriver.h"

namespace {

// Results of an operation whose library handle is null.
constexpr int kNoEngine = 2;
constexpr int kNoCamera = 6;
constexpr int kNoMotor = 7;
// Returned where the result is an index or a position rather than a code, so that kNoMotor can't
// be mistaken for one.
constexpr int kUnset = -1;
// Stand in for the controller's limits in mm while it is closed.
constexpr float kFocusRangeMin = 0.5f;
constexpr float kFocusRangeMax = 3.5f;
constexpr uint32_t kAxialChannel = 1;

} // namespace

zhDriver::zhDriver() = default;

zhDriver::~zhDriver()
{
    // Leaves engineHandle alone, so closeAnalyser has to be called before the driver is destroyed.
    // The base destructor repeats this call and finds the handles null.
    closeDevices();
}

float zhDriver::getCameraTemperature()
{
    return cameraHandle ? ::getCameraTemperature(cameraHandle) : 0.0f;
}

bool zhDriver::initializeAnalyser()
{
    // Replaces the stored handle without closing it, as the other open operations do; close an
    // open one first.
    engineHandle = ::initializeAnalyser();
    return engineHandle != nullptr;
}

void zhDriver::closeAnalyser()
{
    if (!engineHandle)
        return;
    ::closeAnalyser(engineHandle);
    // From here on the engine calls return kNoEngine instead of passing on a closed handle.
    engineHandle = nullptr;
}

bool zhDriver::initializeMotorControl(uint32_t address, int port)
{
    motorHandle = ::initializeMotorControl(address, port);
    return motorHandle != nullptr;
}

int zhDriver::closeConnection()
{
    // Tested first so that a second close reports 7 and doesn't reach the library.
    if (!motorHandle)
        return kNoMotor;
    // The code is kept in a local because the handle is cleared before returning; it is cleared
    // whatever the code says, so a failed close can't be tried again.
    const int code = ::closeConnection(motorHandle);
    motorHandle = nullptr;
    return code;
}

bool zhDriver::initializeCamera()
{
    // getCameraID asks the motion controller when it is open; otherwise it gives "***", and any
    // camera may be taken.
    cameraHandle = ::initializeCamera(getCameraID());
    return cameraHandle != nullptr;
}

void zhDriver::closeCamera()
{
    if (!cameraHandle)
        return;
    ::closeCamera(cameraHandle);
    cameraHandle = nullptr;
}

bool zhDriver::initializeFocusControl(uint32_t address, int port)
{
    // Makes a handle of its own from address and port; motorHandle is neither used nor tested
    // here.
    focusHandle = ::initializeFocusControl(address, port);
    return focusHandle != nullptr;
}

void zhDriver::closeFocusControl()
{
    if (!focusHandle)
        return;
    ::closeFocusControl(focusHandle);
    focusHandle = nullptr;
}

int zhDriver::findCladdings(const ZH_Image* image, int fiberType, const ZH_AnalysisSettings* settings,
                            ZH_ResultCallback callback)
{
    return engineHandle ? ::findCladdings(engineHandle, image, fiberType, settings, callback) : kNoEngine;
}

int zhDriver::findCladdingsLM(const ZH_Image* image, int fiberType, const ZH_ArraySettings* settings,
                              ZH_ResultCallback callback)
{
    // Takes ZH_ArraySettings, unlike findCladdings, which takes ZH_AnalysisSettings.
    return engineHandle ? ::findCladdingsLM(engineHandle, image, fiberType, settings, callback) : kNoEngine;
}

int zhDriver::analyseFiber(int fiberType, const ZH_AnalysisSettings* settings, ZH_ResultCallback callback)
{
    // No image is passed here, while findCladdings and findCladdingsLM take one.
    return engineHandle ? ::analyseFiber(engineHandle, fiberType, settings, callback) : kNoEngine;
}

int zhDriver::analyseFiberHdr(int fiberType, const ZH_AnalysisSettings* settings, const ZH_Image* secondExposure,
                              ZH_ResultCallback callback)
{
    return engineHandle ? ::analyseFiberHdr(engineHandle, fiberType, settings, secondExposure, callback)
                        : kNoEngine;
}

int zhDriver::getInputImage(ZH_Image* destination)
{
    return engineHandle ? ::getInputImage(engineHandle, destination) : kNoEngine;
}

int zhDriver::getFoundCladdingsNum()
{
    // A 0 can mean that no cladding was found or that the engine is closed.
    return engineHandle ? ::getFoundCladdingsNum(engineHandle) : 0;
}

int zhDriver::cancelAnalysis()
{
    // Nothing here waits for a running analysis; the request goes to the engine at once on the
    // caller's thread.
    return engineHandle ? ::cancelAnalysis(engineHandle) : kNoEngine;
}

const char* zhDriver::getAnalyserVersion()
{
    return ::getAnalyserVersion();
}

int zhDriver::setGainDb(float gain)
{
    return cameraHandle ? ::setGainDb(cameraHandle, gain) : kNoCamera;
}

float zhDriver::getGainDb()
{
    return cameraHandle ? ::getGainDb(cameraHandle) : 0.0f;
}

int zhDriver::setImageDecimation(bool on)
{
    // The library takes an int, so the flag is spelled out as 1 or 0; getImageDecimation hands
    // back the int as it is.
    return cameraHandle ? ::setImageDecimation(cameraHandle, on ? 1 : 0) : kNoCamera;
}

int zhDriver::getImageDecimation()
{
    return cameraHandle ? ::getImageDecimation(cameraHandle) : 0;
}

int zhDriver::setAutoExposure(bool enable, float targetBrightness, float centerX, float centerY,
                              float claddingRadiusUm, float ringInnerUm, float ringOuterUm, float nmPerPixel,
                              ZH_ExposureCallback callback)
{
    return cameraHandle ? ::setAutoExposure(cameraHandle, enable, targetBrightness, centerX, centerY,
                                            claddingRadiusUm, ringInnerUm, ringOuterUm, nmPerPixel, callback)
                        : kNoCamera;
}

int zhDriver::setPanPosition(float mm)
{
    return motorHandle ? ::setPanPosition(motorHandle, mm) : kNoMotor;
}

int zhDriver::setScanPosition(float mm)
{
    return motorHandle ? ::setScanPosition(motorHandle, mm) : kNoMotor;
}

int zhDriver::setFocusPosition(float mm)
{
    return motorHandle ? ::setFocusPosition(motorHandle, mm) : kNoMotor;
}

float zhDriver::getPanPosition()
{
    // 0.0 is also a possible reading, so a caller that must tell a closed controller apart has to
    // check motorHandle.
    return motorHandle ? ::getPanPosition(motorHandle) : 0.0f;
}

float zhDriver::getScanPosition()
{
    return motorHandle ? ::getScanPosition(motorHandle) : 0.0f;
}

float zhDriver::getFocusPosition()
{
    return motorHandle ? ::getFocusPosition(motorHandle) : 0.0f;
}

int zhDriver::setPanMoveSpeed(float speed)
{
    return motorHandle ? ::setPanMoveSpeed(motorHandle, speed) : kNoMotor;
}

int zhDriver::setScanMoveSpeed(float speed)
{
    return motorHandle ? ::setScanMoveSpeed(motorHandle, speed) : kNoMotor;
}

float zhDriver::getPanMoveSpeed()
{
    return motorHandle ? ::getPanMoveSpeed(motorHandle) : 0.0f;
}

float zhDriver::getScanMoveSpeed()
{
    return motorHandle ? ::getScanMoveSpeed(motorHandle) : 0.0f;
}

float zhDriver::getPanMinDistance()
{
    return motorHandle ? ::getPanMinDistance(motorHandle) : 0.0f;
}

float zhDriver::getScanMinDistance()
{
    return motorHandle ? ::getScanMinDistance(motorHandle) : 0.0f;
}

int zhDriver::setFocusMoveSpeeds(float high, float medium, float low)
{
    return motorHandle ? ::setFocusMoveSpeeds(motorHandle, high, medium, low) : kNoMotor;
}

int zhDriver::setFocusSpeedIndex(ZH_FocusSpeedIndex table)
{
    return motorHandle ? ::setFocusSpeedIndex(motorHandle, table) : kNoMotor;
}

int zhDriver::getFocusSpeedIndex()
{
    return motorHandle ? ::getFocusSpeedIndex(motorHandle) : kUnset;
}

float zhDriver::getFocusSpeed(ZH_FocusSpeedIndex table)
{
    return motorHandle ? ::getFocusSpeed(motorHandle, table) : 0.0f;
}

float zhDriver::getFocusMinDistance(ZH_FocusSpeedIndex table)
{
    return motorHandle ? ::getFocusMinDistance(motorHandle, table) : 0.0f;
}

float zhDriver::getFocusRangeMin()
{
    // A fallback of 0, as in the other getters, would shrink the range to one point; 0.5 and 3.5
    // leave callers a range to limit against.
    return motorHandle ? ::getFocusRangeMin(motorHandle) : kFocusRangeMin;
}

float zhDriver::getFocusRangeMax()
{
    return motorHandle ? ::getFocusRangeMax(motorHandle) : kFocusRangeMax;
}

int zhDriver::setMagnificationMirror(ZH_MotorMagnification magnification)
{
    return motorHandle ? ::setMagnificationMirror(motorHandle, magnification) : kNoMotor;
}

int zhDriver::getMagnificationMirror()
{
    return motorHandle ? ::getMagnificationMirror(motorHandle) : kUnset;
}

int zhDriver::setMagnificationMotors(ZH_MotorMagnification magnification, int relative)
{
    // The library wants a bool: 0 gives false, and any other value, 2 or -1 included, gives true.
    return motorHandle ? ::setMagnificationMotors(motorHandle, magnification, relative != 0) : kNoMotor;
}

int zhDriver::setRingLight(uint32_t group, uint32_t level)
{
    return motorHandle ? ::setRingLight(motorHandle, group, level) : kNoMotor;
}

int zhDriver::setAxialPWM(uint32_t level)
{
    // The channel is put in here, so callers pass only the level; setRingLight lets them choose
    // the group.
    return motorHandle ? ::setAxialPWM(motorHandle, kAxialChannel, level) : kNoMotor;
}
