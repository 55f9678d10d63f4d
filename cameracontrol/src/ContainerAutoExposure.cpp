// Auto-exposure: one step per getImage towards a target grey level of a ring
// around the cladding.
#include "Camera.h"
#include "CameraSdkModule.h"
#include "ZHCameraContainer.h"
#include "ZHImageEngine.h"

#include <algorithm>
#include <cmath>

int32_t ZHCameraContainer::setAutoExposure(Camera* camera, bool enable, float targetBrightness, float centerX,
                                           float centerY, float claddingRadiusUm, float ringInnerUm,
                                           float ringOuterUm, float nmPerPixel, ZH_ExposureCallback callback)
{
    return withCamera(camera, kNotOpen, [&](Camera& cam) -> int32_t {
        SVCamAcquisition& acq = *cam.acquisition;
        acq.targetBrightness = targetBrightness;
        acq.centerX = centerX;
        acq.centerY = centerY;
        // Micrometres times 1000 over nanometres per pixel gives pixels: 62.5 um at 500 nm per
        // pixel is 125 pixels. A scale of 0 is accepted here and turned away later by
        // checkBrightnessWindow.
        acq.claddingRadius = claddingRadiusUm * 1000.0f / nmPerPixel;
        acq.ringInner = ringInnerUm * 1000.0f / nmPerPixel;
        acq.ringOuter = ringOuterUm * 1000.0f / nmPerPixel;
        acq.exposureCallback = callback;
        acq.autoExposure = enable;
        // historyLock is taken while the camera is already held, as the inner lock. Clearing the
        // history restarts the step count and forgets the exposures already tried.
        std::lock_guard<std::mutex> guard(historyLock);
        exposureHistory.clear();
        return ZH_CAMERA_OK;
    });
}

std::vector<float> ZHCameraContainer::exposureHistoryCopy()
{
    std::lock_guard<std::mutex> guard(historyLock);
    return exposureHistory;
}

// Tells whether the ring can be measured in this image, and may fill in the centre on the way. The
// negated ring comparison also rejects NaN radii.
bool ZHCameraContainer::checkBrightnessWindow(Camera& cam, const uint8_t* image)
{
    SVCamAcquisition& a = *cam.acquisition;
    // Radii from a scale of 0 nm per pixel are not finite: no window.
    if (!image || !a.autoExposure || a.lastWidth < 1 || a.lastHeight < 1 || a.targetBrightness < 0.0f ||
        a.targetBrightness > 255.0f || !(a.ringInner < a.ringOuter) || !std::isfinite(a.ringInner) ||
        !std::isfinite(a.ringOuter) || !std::isfinite(a.claddingRadius))
        return false;
    const float w = static_cast<float>(a.lastWidth), h = static_cast<float>(a.lastHeight);
    // One coordinate of -1 is enough to start the search, and both are then replaced.
    if ((a.centerX == -1.0f || a.centerY == -1.0f) && a.claddingRadius > 0.0f) {
        // The search square is seven radii wide, cut to the smaller image side and centred. With a
        // radius of 125 it would be 875; in an 800 x 600 image it becomes 600, starting at (100,
        // 0).
        float s = (a.claddingRadius + a.claddingRadius) * 3.5f;
        const float smaller = std::min(w, h);
        if (!(smaller > s))
            s = smaller;
        const auto roiX = static_cast<uint16_t>(static_cast<int32_t>((w - s) * 0.5f));
        const auto roiY = static_cast<uint16_t>(static_cast<int32_t>((h - s) * 0.5f));
        const auto side = static_cast<uint16_t>(static_cast<int32_t>(s));
        const float radius = fastCladdingFind(image, static_cast<uint16_t>(a.lastWidth),
                                              static_cast<uint16_t>(a.lastHeight), roiX, roiY, side, side,
                                              a.claddingRadius, &a.centerX, &a.centerY);
        // A radius of 0 means no cladding was found. The image centre is stored in its place, so
        // later steps use it instead of searching again.
        if (radius == 0.0f) {
            a.centerX = static_cast<float>(a.lastWidth / 2);
            a.centerY = static_cast<float>(a.lastHeight / 2);
        }
    }
    // The ring must stay one pixel inside the border. In an 800 pixel wide image with centre 400,
    // an outer radius of 399 just fits (1 to 799).
    return a.centerX - a.ringInner >= 1.0f && a.centerY - a.ringInner >= 1.0f && a.centerX - a.ringOuter >= 1.0f &&
           a.centerY - a.ringOuter >= 1.0f && a.centerX + a.ringInner <= w - 1.0f &&
           a.centerY + a.ringInner <= h - 1.0f && a.centerX + a.ringOuter <= w - 1.0f &&
           a.centerY + a.ringOuter <= h - 1.0f;
}

// Multiplies the exposure by the factor, within the limits, and returns the value written. A
// result of -1 tells autoExposureDecision to end the run.
float ZHCameraContainer::autoExposureStep(Camera& cam, float factor)
{
    std::lock_guard<std::mutex> guard(historyLock);
    if (exposureHistory.size() > static_cast<size_t>(autoExposureMaxSteps))
        return -1.0f;
    SV_FEATURE_HANDLE hExposure = nullptr;
    sdk().SVFeatureGetByName(cam.hRemoteDev, "ExposureTime", &hExposure);
    double current = 0.0;
    if (note(sdk().SVFeatureGetValueFloat(cam.hRemoteDev, hExposure, &current, false, false)))
        return -1.0f;
    const double candidate = static_cast<double>(factor) * current;
    const double capped = std::min(static_cast<double>(exposureUpperLimit), candidate);
    // The lower limit is applied last, so it wins should the two limits ever cross.
    const double limited = static_cast<double>(exposureLowerLimit) > capped ? exposureLowerLimit : capped;
    const float next = static_cast<float>(limited);

    // Exposure that a limit takes away is made up in gain, so that the ring
    // still moves towards its target. Whether a limit was reached is decided
    // before the value is narrowed to float: the rounding is no limit.
    SV_FEATURE_HANDLE hGain = nullptr;
    double gain = 0.0, nextGain = 0.0;
    bool gainChanges = false;
    // The logarithm below needs a positive candidate.
    if (candidate > 0.0 && limited != candidate) {
        sdk().SVFeatureGetByName(cam.hRemoteDev, "Gain", &hGain);
        if (note(sdk().SVFeatureGetValueFloat(cam.hRemoteDev, hGain, &gain, false, false)))
            return -1.0f;
        // The gain is in decibels: a candidate of 20000 cut to 10000 adds 20 * log10(2), about
        // 6.02. At the lower limit the ratio is below 1 and the gain falls, but not below 0.
        nextGain = std::max(0.0, gain + 20.0 * std::log10(candidate / limited));
        gainChanges = nextGain != gain;
    }

    // With a gain change the same exposure still gives a new brightness, so a repeat is then
    // allowed. This is how steps continue at a limit.
    if (!gainChanges && !exposureHistory.empty()) {
        // Sorts the stored history itself, so exposureHistoryCopy need not return the steps in the
        // order they were made.
        std::sort(exposureHistory.begin(), exposureHistory.end());
        // With a tolerance of 0.05, a next value of 1000 counts as tried if an entry lies between
        // 950 and 1050.
        const float low = (1.0f - autoExposureTolerance) * next;
        const float high = (1.0f + autoExposureTolerance) * next;
        for (float v : exposureHistory)
            if (v >= low && v <= high)
                return -1.0f; // tried already
    }
    if (note(sdk().SVFeatureSetValueFloat(cam.hRemoteDev, hExposure, static_cast<double>(next), false)))
        return -1.0f;
    // If the gain is refused, the new exposure stays written but does not enter the history.
    if (gainChanges && note(sdk().SVFeatureSetValueFloat(cam.hRemoteDev, hGain, nextGain, false)))
        return -1.0f;
    exposureHistory.push_back(next);
    return next;
}

void ZHCameraContainer::autoExposureDecision(Camera& cam, const uint8_t* image)
{
    SVCamAcquisition& a = *cam.acquisition;
    // An unusable window switches auto-exposure off without calling the callback.
    if (!checkBrightnessWindow(cam, image)) {
        a.autoExposure = false;
        return;
    }
    const float offset = getImageSaturationOffset(image, static_cast<uint16_t>(a.lastWidth),
                                                  static_cast<uint16_t>(a.lastHeight), a.centerX, a.centerY,
                                                  a.ringInner, a.ringOuter, a.targetBrightness);
    float result = -1.0f;
    // An offset of 0 means the target is reached. The callback then gets -1, the same value as
    // when a step could not be made.
    if (offset == 0.0f) {
        a.autoExposure = false;
    } else {
        // The constant is 1/256, so an offset of 64 gives a factor of 1.25 and one of -128 gives
        // 0.5.
        const float factor = static_cast<float>(static_cast<double>(offset * 0.00390625f) + 1.0);
        result = autoExposureStep(cam, factor);
        if (result < 0.0f)
            a.autoExposure = false;
    }
    if (a.exposureCallback)
        a.exposureCallback(result);
}
