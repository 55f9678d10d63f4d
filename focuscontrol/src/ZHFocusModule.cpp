// Construction and teardown of a focus module, the overrides of the
// configuration file, and the set-up and restore of the devices around a
// run.
#include "ZHFocusModule.h"

#include "FocusFrame.h"

#include "NumText.h"
#include "PerfLog.h"
#include "ZHConfiguration.h"

#include <algorithm>
#include <cmath>

namespace {
// The index into this table is also the index into savedRingLevels, so initFocus and deinitFocus
// must walk it in the same order.
constexpr uint32_t kRingGroups[4] = {1, 3, 5, 7};
constexpr uint32_t kAxialChannel = 1;

// inih's real-number reading: the number at the start of the value, or -1.
float configNumber(const ZHConfiguration& config, const char* key)
{
    // The count of characters used tells a real 0 from a value without a number; only the latter
    // becomes -1.
    size_t used = 0;
    const double v = zh::platform::parseDoublePrefix(config.get("autofocus", key), &used);
    return used > 0 ? static_cast<float>(v) : -1.0f;
}

// Zero stays a valid override; a negative value or NaN gives -1, which initFocus skips. With a cap
// of 100, 150 becomes 100.
float capped(float value, float cap) { return value >= 0 ? std::min(cap, value) : -1.0f; }
} // namespace

// Leaves initError at 0 only when both devices are open. It is 5 when the controller or its camera
// ID is unavailable and 6 when the camera does not open; motor and camera are then both null.
ZHFocusModule::ZHFocusModule(uint32_t address, int32_t port)
{
    motor = initializeMotorControl(address, port);
    if (!motor) {
        initError = 5;
        return;
    }
    // Any camera trigger still running stops; the speed tables of the sweep.
    setTriggerFrequency(motor, 0);
    setFocusMoveSpeeds(motor, coarseSpeed, mediumSpeed, fineSpeed);
    selectFocusSpeed(motor, 0.0f, ZH_FOCUS_SPEED_HIGH);
    const char* id = getCameraID(motor);
    if (!id) {
        initError = 5;
    } else if (!(camera = initializeCamera(id))) {
        initError = 6;
    }
    // On both failure paths camera is still null, so the controller connection is all there is to
    // close.
    if (initError != 0) {
        closeConnection(motor);
        motor = nullptr;
        return;
    }
    readAutofocusOverrides(ZHConfiguration());
    // The whole sensor: the automatic window of a huge magnification exceeds it.
    initRoi(1000.0f, false, false);
}

// Closes no device: motor and camera are plain pointers, and releaseDevices has to run first to
// close them.
ZHFocusModule::~ZHFocusModule() = default;

void ZHFocusModule::readAutofocusOverrides(const ZHConfiguration& config)
{
    exposureOverride = capped(configNumber(config, "exp_over"), maxExposure);
    gainOverride = capped(configNumber(config, "gain_over"), maxGain);
    lightOverride = capped(configNumber(config, "light_over"), 100.0f);
}

void ZHFocusModule::releaseDevices()
{
    PerfLog::instance().writeFile();
    setTriggerFrequency(motor, 0);
    closeCamera(camera);
    closeConnection(motor);
    camera = nullptr;
    motor = nullptr;
}

// The mark is sticky: later successes do not clear it, only the start of the next focusRun does.
// The result passes through unchanged.
int ZHFocusModule::command(int result)
{
    if (result != 0)
        deviceFailed = true;
    return result;
}

// A first refusal does not fail the run; only a refused second write does, through command.
// Example: from offset 0 and width 3208 to offset 1088 and width 1024, the offset is refused
// beside the old width, the width is accepted, and the repeated offset then fits.
void ZHFocusModule::writeCrop(std::initializer_list<CropWrite> writes)
{
    std::vector<CropWrite> refused;
    for (const CropWrite& w : writes)
        if (w.set(camera, w.value) != 0)
            refused.push_back(w);
    for (const CropWrite& w : refused)
        command(w.set(camera, w.value));
}

void ZHFocusModule::modeBrightness(int magnification, int mode, float* exposure, float* gain) const
{
    const bool low = magnification == ZH_MAGNIFICATION_LOW;
    float e, base = 0;
    switch (mode) {
    case 2:
        e = low ? lowMagExposureMode2 : highMagExposureMode2;
        base = low ? lowMagGainMode2 : highMagGainMode2;
        break;
    case 1024:
        e = low ? lowMagExposure1024 : highMagExposure1024;
        break;
    case 2048:
        e = low ? lowMagExposure2048 : highMagExposure2048;
        break;
    case 4096:
        e = low ? lowMagExposure4096 : highMagExposure4096;
        break;
    // Any other mode takes its fixed pair as it stands, without the exposure limit or the gain
    // compensation below.
    default:
        *exposure = low ? lowMagExposure : highMagExposure;
        *gain = low ? lowMagGain : highMagGain;
        return;
    }
    // Exposure beyond the limit is made up in gain: the gain is in dB, so
    // the lost factor r becomes 20 log10 r.
    *exposure = std::min(maxExposure, std::max(1.0f, e));
    // Low magnification in mode 4096: 35000 is limited to 7000, the lost factor is 5, and the gain
    // becomes 0 + 20 log10 5, about 14 dB. An exposure within the limits adds 0 dB, leaving only
    // the base.
    const float g = base + 20.0f * std::log10(e / *exposure);
    *gain = std::clamp(g, 0.0f, maxGain);
}

// Saves the device state, then sets mirror, lights, brightness, window and frame rate. Each value
// must be read before its first write here, or deinitFocus would restore the run's own setting.
void ZHFocusModule::initFocus(int magnification, int mode)
{
    savedDecimation = reading(getImageDecimation(camera));
    savedMaxFrameRate = reading(getMaxFrameRate(camera));
    savedGain = reading(getGainDb(camera));
    // Besides the restore, initRoi derives the brightness of the fine pass from this exposure and
    // the saved gain, so both must be read before a window is chosen.
    savedExposure = reading(getExposureTime(camera));
    savedOffsetX = reading(getImageOffsetX(camera));
    savedOffsetY = reading(getImageOffsetY(camera));
    savedWidth = reading(getImageWidth(camera));
    savedHeight = reading(getImageHeight(camera));
    savedFocusSpeedIndex = reading(getFocusSpeedIndex(motor));
    command(setMagnificationMirror(motor, magnification));

    // Low magnification drives the four ring groups, any other the axial channel. The level loses
    // its fraction in the cast and must not be negative.
    auto setLights = [&](float level) {
        if (magnification == ZH_MAGNIFICATION_LOW)
            for (uint32_t g : kRingGroups)
                command(setRingLight(motor, g, static_cast<uint32_t>(level)));
        else
            command(setAxialPWM(motor, kAxialChannel, static_cast<uint32_t>(level)));
    };
    if (magnification == ZH_MAGNIFICATION_LOW || magnification == ZH_MAGNIFICATION_HIGH) {
        if (magnification == ZH_MAGNIFICATION_LOW) {
            for (int i = 0; i < 4; ++i)
                savedRingLevels[i] = reading(getRingLight(motor, kRingGroups[i]));
            setLights(ringLevel);
        } else {
            savedAxialLevel = reading(getAxialPWM(motor, kAxialChannel));
            setLights(axialLevel);
        }
        float exposure, gain;
        modeBrightness(magnification, mode, &exposure, &gain);
        command(setExposureTime(camera, exposure));
        command(setGainDb(camera, gain));
        // Overrides are written after the mode's values so that they win; each one replaces its
        // own setting and leaves the others.
        if (exposureOverride >= 0)
            command(setExposureTime(camera, exposureOverride));
        if (gainOverride >= 0)
            command(setGainDb(camera, gainOverride));
        if (lightOverride >= 0)
            setLights(lightOverride);
        if (magnification == ZH_MAGNIFICATION_LOW)
            chooseLowMagWindow(mode);
        else
            chooseHighMagWindow(mode);
    }
    command(setMaxFrameRate(camera, maxFrameRate));
}

// Needs the magnification given to initFocus: it decides which saved light levels belong to this
// run. The mirror stays where the run put it.
void ZHFocusModule::deinitFocus(int magnification)
{
    command(setMaxFrameRate(camera, savedMaxFrameRate));
    // The saved offsets and sizes were read under this decimation, so it returns before the crop
    // is written.
    command(setImageDecimation(camera, savedDecimation));
    command(setGainDb(camera, savedGain));
    command(setExposureTime(camera, savedExposure));
    writeCrop({{setImageOffsetX, savedOffsetX},
               {setImageOffsetY, savedOffsetY},
               {setImageWidth, savedWidth},
               {setImageHeight, savedHeight}});
    // A level that could not be read is not written back (as a level beyond 100).
    if (magnification == ZH_MAGNIFICATION_LOW) {
        for (int i = 0; i < 4; ++i)
            if (savedRingLevels[i] >= 0)
                command(setRingLight(motor, kRingGroups[i], static_cast<uint32_t>(savedRingLevels[i])));
    } else if (magnification == ZH_MAGNIFICATION_HIGH && savedAxialLevel >= 0) {
        command(setAxialPWM(motor, kAxialChannel, static_cast<uint32_t>(savedAxialLevel)));
    }
    command(setFocusSpeedIndex(motor, savedFocusSpeedIndex));
}

// The flags are cleared first because they only accumulate during a run. The sweep and the restore
// follow even after a failed set-up call.
int32_t ZHFocusModule::focusRun(int magnification, int mode, ZH_FocusRequest& request)
{
    deviceFailed = false;
    lastPassUsable = 0;
    framesLost = false;
    focusFrameState().brightnessFailed = false;
    clearSamples();
    resetFrameGaps();
    const bool high = magnification == ZH_MAGNIFICATION_HIGH;
    initFocus(magnification, mode);
    doFocusIn3steps(request, high, !high);
    deinitFocus(magnification);
    // Evaluated after deinitFocus, so a failed restore also fails the run, even if the sweep found
    // its position.
    const bool failed = deviceFailed || focusFrameState().brightnessFailed || lastPassUsable == 0 || framesLost;
    return failed ? ZH_FOCUS_FAILED : ZH_FOCUS_OK;
}

// Shares the saved fields with initFocus, so a call between initFocus and deinitFocus would
// overwrite what the run has to restore. Lights and mirror stay as they are.
float ZHFocusModule::lastFocusMeasure()
{
    FocusFrameState& st = focusFrameState();
    savedDecimation = getImageDecimation(camera);
    savedOffsetX = getImageOffsetX(camera);
    savedOffsetY = getImageOffsetY(camera);
    savedWidth = getImageWidth(camera);
    savedHeight = getImageHeight(camera);
    savedExposure = getExposureTime(camera);
    savedGain = getGainDb(camera);

    setImageDecimation(camera, 0);
    writeCrop({{setImageOffsetX, windowX},
               {setImageOffsetY, windowY},
               {setImageWidth, windowWidth},
               {setImageHeight, windowHeight}});
    // This brightness comes from the latest initRoi, not from the camera's present setting.
    setExposureTime(camera, st.exposure);
    setGainDb(camera, st.gain);

    // The frame is the focus window: its whole area is measured, and a
    // measure left from an earlier run is never taken for this frame's.
    st.armed = false;
    st.found = false;
    st.threshold = 15;
    // The crop already starts at the window's corner, so the region begins at 0, 0 in frame
    // coordinates.
    st.regionX = st.regionY = 0;
    st.regionWidth = static_cast<float>(windowWidth);
    st.regionHeight = static_cast<float>(windowHeight);
    clearSamples();
    // The callback must be attached before the one image is requested; the result is read from the
    // samples, not from the image.
    startStream(camera, false, focusFrameCallback);
    getImage(camera, nullptr);
    stopStream(camera);

    setImageDecimation(camera, savedDecimation);
    writeCrop({{setImageOffsetX, savedOffsetX},
               {setImageOffsetY, savedOffsetY},
               {setImageWidth, savedWidth},
               {setImageHeight, savedHeight}});
    setExposureTime(camera, savedExposure);
    setGainDb(camera, savedGain);

    // Without a sample the measure is 0; with several, the latest counts.
    const std::vector<float> s = copySamples();
    return s.empty() ? 0.0f : s.back();
}
