// The object behind a focus handle: one controller connection and one camera
// handle, the fixed parameters of the autofocus (speeds, exposures and gains
// per magnification and mode, light levels, optical constants, window
// limits), the overrides of the configuration file, the focus window, and
// what a run saves of the devices to restore them afterwards.
//
// Every member runs on the caller's thread with the handle's lock held.
#pragma once
#include "FocusPeak.h"
#include "ZHCameraControl.h"
#include "ZHFocusControl.h"
#include "ZHMotorControl.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct PassSamples;

class ZHConfiguration;

struct ZHFocusModule {
public:
    ZHFocusModule(uint32_t address, int32_t port);
    ~ZHFocusModule();
    ZHFocusModule(const ZHFocusModule&) = delete;
    ZHFocusModule& operator=(const ZHFocusModule&) = delete;

    // The three overrides of the section "autofocus".
    void readAutofocusOverrides(const ZHConfiguration& config);

    // A whole run at magnification ZH_MAGNIFICATION_LOW or _HIGH: set-up,
    // sweep, restore. ZH_FOCUS_OK, or ZH_FOCUS_FAILED when a device call
    // failed, the last pass had no usable frame or a pass lost frames that
    // its estimate needed (samplesTrusted).
    int32_t focusRun(int magnification, int mode, ZH_FocusRequest& request);

    // Prepares camera, mirror and lights for a run; restores them after it.
    void initFocus(int magnification, int mode);
    void deinitFocus(int magnification);
    // The passes and the final approach; the final position.
    float doFocusIn3steps(ZH_FocusRequest& request, bool armFind, bool keepThird);
    // The peak estimation of one pass over the controller's trigger positions.
    PeakResult computeStartStop(const std::vector<float>& samples, float& start, float& stop, int table,
                                bool keepThird);

    // Stores window percentages (-1 automatic), limited to -1..100.
    void clampRoiPercentages(float x, float y, float width, float height);
    // Brightness of the fine pass, focus window and focus region for a run
    // at magnification m (frame pixels per object pixel).
    void initRoi(float m, bool largeWindow, bool useCurrentFrame);
    // The window of a low-magnification run (decimation when it is large)
    // and of a high-magnification run (percentages that keep it below the
    // decimation threshold).
    void chooseLowMagWindow(int mode);
    void chooseHighMagWindow(int mode);

    // The measure of one software-triggered frame of the focus window.
    float lastFocusMeasure();

    // Last close: trigger off, camera and controller closed (failures ignored).
    void releaseDevices();

    float coarseSpeed = 1100;
    float mediumSpeed = 320;
    float fineSpeed = 40;
    float triggerRate = 130;
    float maxFrameRate = 130;
    float highMagExposure = 800;
    float highMagGain = 0;
    float highMagExposureMode2 = 1500;
    float highMagGainMode2 = 2;
    float highMagExposure1024 = 100;
    float highMagExposure2048 = 235;
    float highMagExposure4096 = 950;
    float axialLevel = 80;
    float lowMagExposure = 5000;
    float lowMagGain = 10;
    float lowMagExposureMode2 = 6000;
    float lowMagGainMode2 = 15;
    float lowMagExposure1024 = 5000;
    float lowMagExposure2048 = 11250;
    float lowMagExposure4096 = 35000;
    float ringLevel = 80;
    float exposureOverride = -1;
    float gainOverride = -1;
    float lightOverride = -1;
    float maxExposure = 7000;
    float maxGain = 20;
    float pixelPitchUm = 4.5f;
    float windowHalfUm = 300;
    float windowHalfUmMode2 = 500;
    float claddingDiameterUm = 125;
    float minWindowWidth = 128;
    float minWindowHeight = 32;
    float sensorWidth = 3208;
    float sensorHeight = 2200;
    float decimationThreshold = 768;
    float lowMagnification = 2;
    float highMagnification = 10;
    CPangolixMotor* motor = nullptr;
    Camera* camera = nullptr;
    int32_t windowX = 0, windowY = 0, windowWidth = 3208, windowHeight = 2200;
    float roiXPercent = -1, roiYPercent = -1, roiWidthPercent = -1, roiHeightPercent = -1;
    int32_t initError = 0;
    int32_t savedDecimation = 0;
    float savedMaxFrameRate = 1;
    float savedExposure = 1;
    float savedGain = 0;
    int32_t savedRingLevels[4] = {80, 80, 80, 80};
    int32_t savedAxialLevel = 80;
    int32_t savedFocusSpeedIndex = 2;
    int32_t savedOffsetX = 0, savedOffsetY = 0;
    int32_t savedWidth = 3208, savedHeight = 2200;
    std::string debugText;

    // Set by a failed controller or camera call since the start of the run.
    bool deviceFailed = false;
    // Usable frames of the latest pass.
    int lastPassUsable = 0;
    // A pass of the run lost too many frames, or frames at its peak, or had
    // samples beyond its triggers: its positions cannot be trusted.
    bool framesLost = false;

    // A pass may lose at most one frame in this many.
    static constexpr size_t kLostShareDivisor = 4;
    // After a pass the sweep waits for the frames still on their way until
    // every trigger has its sample. On a busy computer they come late, in
    // bursts after pauses of seconds: the wait goes on while frames keep
    // coming, and ends once none came for kFrameQuietMs (a frame the camera
    // lost never comes), at most kFrameDrainMaxMs after the pass.
    static constexpr int64_t kFrameQuietMs = 5000;
    static constexpr int64_t kFrameDrainMaxMs = 30000;

    // Whether every sample of a pass of `triggers` triggers lies at its
    // trigger and the peak was seen. Only the fine pass's own peak is the
    // answer: a frame lost beside the peak of a pass before it does not
    // count, as the next pass sweeps the lost frame's place again.
    static bool samplesTrusted(const PassSamples& pass, size_t triggers, bool finePass = true);
    // The number of trigger pulses of the pass that just ended: it had at
    // least `known`; `estimate` is what the time the trigger was on gives.
    // 0 when no pulse after the move began was found.
    size_t passTriggers(size_t known, size_t estimate);
    // Waits until every trigger has its sample (with triggers 0: only for
    // the frames to stop).
    void waitForFramesToEnd(size_t triggers);

private:
    // One write of the camera crop.
    struct CropWrite {
        int32_t (*set)(Camera*, int32_t);
        int32_t value;
    };
    // Writes the crop in the order given. The camera refuses an offset that
    // does not fit beside the current size (and a size beside the current
    // offset): a refused write is made once more after the others.
    void writeCrop(std::initializer_list<CropWrite> writes);
    // The exposure and gain of a mode at a magnification.
    void modeBrightness(int magnification, int mode, float* exposure, float* gain) const;
    // Size (px) of the focus region along one side of a frame.
    float regionSize(float m, bool largeWindow, float percent, float frameSize, float minSize) const;

    // A command's result (0 = done); any other marks the run failed.
    int command(int result);
    // A getter's result; a negative one (the failure value) marks the run failed.
    template <typename T>
    T reading(T value)
    {
        if (!(value >= 0))
            deviceFailed = true;
        return value;
    }
};
