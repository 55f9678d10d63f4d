#pragma once
// The program's one road to the four libraries: the device interface of
// Microscope plus the image-engine handle and forwarders for the remaining
// operations. Every forwarder passes its handle first and the caller's
// arguments unchanged and returns the library's result; while the handle is
// null it returns a fixed value instead (engine 2, camera 6, motor 7; counts
// and measures 0; focus range 0.5 to 3.5 mm; focus speed index and mirror -1).
// main makes one for the whole run (g_driver, g_microscope).

#include "Microscope.h"
#include "ZHImageEngine.h"

#include <cstdint>

class zhDriver : public Microscope
{
public:
    zhDriver();
    // Closes camera, focus and motion controller, in this order. The engine
    // handle is its worker's to close.
    ~zhDriver() override;

    float getCameraTemperature() override;

    // Opening and closing. An open that fails leaves its handle null and
    // returns false; closing a null handle does nothing.
    bool initializeAnalyser();
    void closeAnalyser();
    // address: the four octets in network order (a.b.c.d as a + b*256 + ...).
    bool initializeMotorControl(uint32_t address, int port);
    // The library's code; 7 when the controller is not open.
    int closeConnection();
    // Opens the camera the motion controller names ("***" before it is open).
    bool initializeCamera();
    void closeCamera();
    bool initializeFocusControl(uint32_t address, int port);
    void closeFocusControl();

    // Image engine.
    int findCladdings(const ZH_Image* image, int fiberType, const ZH_AnalysisSettings* settings,
                      ZH_ResultCallback callback);
    int findCladdingsLM(const ZH_Image* image, int fiberType, const ZH_ArraySettings* settings,
                        ZH_ResultCallback callback);
    int analyseFiber(int fiberType, const ZH_AnalysisSettings* settings, ZH_ResultCallback callback);
    int analyseFiberHdr(int fiberType, const ZH_AnalysisSettings* settings, const ZH_Image* secondExposure,
                        ZH_ResultCallback callback);
    int getInputImage(ZH_Image* destination);
    int getFoundCladdingsNum();
    // Ends a running analysis early (the engine worker at exit).
    int cancelAnalysis();
    const char* getAnalyserVersion();

    // Camera.
    int setGainDb(float gain);
    float getGainDb();
    int setImageDecimation(bool on);
    int getImageDecimation();
    int setAutoExposure(bool enable, float targetBrightness, float centerX, float centerY, float claddingRadiusUm,
                        float ringInnerUm, float ringOuterUm, float nmPerPixel, ZH_ExposureCallback callback);

    // Motion controller.
    int setPanPosition(float mm);
    int setScanPosition(float mm);
    int setFocusPosition(float mm);
    float getPanPosition();
    float getScanPosition();
    float getFocusPosition();
    int setPanMoveSpeed(float speed);
    int setScanMoveSpeed(float speed);
    float getPanMoveSpeed();
    float getScanMoveSpeed();
    float getPanMinDistance();
    float getScanMinDistance();
    int setFocusMoveSpeeds(float high, float medium, float low);
    int setFocusSpeedIndex(ZH_FocusSpeedIndex table);
    int getFocusSpeedIndex();
    float getFocusSpeed(ZH_FocusSpeedIndex table);
    float getFocusMinDistance(ZH_FocusSpeedIndex table);
    float getFocusRangeMin();
    float getFocusRangeMax();
    int setMagnificationMirror(ZH_MotorMagnification magnification);
    // ZH_MotorMagnification, or -1 when the mirror was not set yet.
    int getMagnificationMirror();
    int setMagnificationMotors(ZH_MotorMagnification magnification, int relative);
    int setRingLight(uint32_t group, uint32_t level);
    // Always the axial light's channel 1.
    int setAxialPWM(uint32_t level);

    ZHFiberInspector* engineHandle = nullptr;
};
