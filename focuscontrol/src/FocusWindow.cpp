// The focus window on the sensor, the camera band that holds it and the
// focus region inside the frames the callback measures.
#include "ZHFocusModule.h"

#include "FocusFrame.h"

#include <algorithm>
#include <cmath>

namespace {
float percentage(float v) { return std::min(100.0f, std::max(-1.0f, v)); }
int32_t multipleOf16(float v) { return static_cast<int32_t>(v) & ~15; }
} // namespace

void ZHFocusModule::clampRoiPercentages(float x, float y, float width, float height)
{
    // A negative position means automatic; a negative size is taken as its magnitude.
    roiXPercent = percentage(x);
    roiYPercent = percentage(y);
    roiWidthPercent = percentage(width < -1 ? -width : width);
    roiHeightPercent = percentage(height < -1 ? -height : height);
}

float ZHFocusModule::regionSize(float m, bool largeWindow, float percent, float frameSize, float minSize) const
{
    double size;
    if (percent < 0)
        size = m * (largeWindow ? windowHalfUmMode2 : windowHalfUm) / pixelPitchUm * 2;
    else
        size = percent / 100.0 * frameSize;
    return std::max(minSize, static_cast<float>(std::min<double>(frameSize, size)));
}

void ZHFocusModule::initRoi(float m, bool largeWindow, bool useCurrentFrame)
{
    FocusFrameState& st = focusFrameState();
    st.expectedDiameterPx = m * claddingDiameterUm / pixelPitchUm;
    st.camera = camera;
    st.threshold = 15;
    // The fine pass runs at the exposure the camera had, limited, with the
    // lost factor moved into the gain (in dB: 20 log10 of the factor).
    st.exposure = std::min(maxExposure, std::max(1.0f, savedExposure));
    const float g = 20.0f * std::log10(savedExposure / st.exposure) + savedGain;
    st.gain = g > 0 ? std::min(g, maxGain) : 0.0f;

    float w = sensorWidth, h = sensorHeight;
    if (useCurrentFrame) {
        w = static_cast<float>(reading(getImageWidth(camera)));
        h = static_cast<float>(reading(getImageHeight(camera)));
    }
    st.regionWidth = regionSize(m, largeWindow, roiWidthPercent, w, minWindowWidth);
    st.regionHeight = regionSize(m, largeWindow, roiHeightPercent, h, minWindowHeight);
    auto origin = [](float percent, float frame, float size) {
        double v = percent < 0 ? std::max(0.0, (frame - size) * 0.5)
                               : std::min(percent / 100.0 * frame, static_cast<double>(frame) - 1 - size);
        return static_cast<int32_t>(std::max(0.0, v));
    };
    st.regionX = origin(roiXPercent, w, st.regionWidth);
    st.regionY = origin(roiYPercent, h, st.regionHeight);
    st.found = false;

    windowX = st.regionX & ~15;
    windowY = st.regionY & ~15;
    windowWidth = std::max(static_cast<int32_t>(minWindowWidth), multipleOf16(st.regionWidth));
    windowHeight = std::max(static_cast<int32_t>(minWindowHeight), multipleOf16(st.regionHeight));

    if (!useCurrentFrame) {
        // A band of full width holding the window; the region keeps its x.
        writeCrop({{setImageOffsetX, 0},
                   {setImageWidth, static_cast<int32_t>(w)},
                   {setImageOffsetY, windowY},
                   {setImageHeight, windowHeight}});
        st.regionY = 0;
        st.regionWidth = static_cast<float>(windowWidth);
        st.regionHeight = static_cast<float>(windowHeight);
    }
    st.armed.exchange(false);
    clearSamples();
}

void ZHFocusModule::chooseLowMagWindow(int mode)
{
    const bool large = mode == 2;
    const float w = regionSize(lowMagnification, large, roiWidthPercent, sensorWidth, minWindowWidth);
    const float h = regionSize(lowMagnification, large, roiHeightPercent, sensorHeight, minWindowHeight);
    const int32_t limit = static_cast<int32_t>(decimationThreshold);
    if (static_cast<int32_t>(w) < limit && static_cast<int32_t>(h) < limit) {
        command(setImageDecimation(camera, 0));
        initRoi(lowMagnification, large, false);
    } else {
        // A subsampled frame: half the magnification in frame pixels, and the
        // region lies in the frame as the camera now delivers it.
        command(setImageDecimation(camera, 1));
        initRoi(lowMagnification * 0.5f, large, true);
    }
}

void ZHFocusModule::chooseHighMagWindow(int mode)
{
    const bool large = mode == 2;
    const float w = regionSize(highMagnification, large, roiWidthPercent, sensorWidth, minWindowWidth);
    const float h = regionSize(highMagnification, large, roiHeightPercent, sensorHeight, minWindowHeight);
    const float limit = decimationThreshold;
    if (static_cast<int32_t>(w) >= static_cast<int32_t>(limit) || static_cast<int32_t>(h) >= static_cast<int32_t>(limit)) {
        // Percentages that keep the window below the limit about its centre;
        // they stay for later runs until setFocusROI changes them.
        float x = roiXPercent, y = roiYPercent;
        if (x >= 0 && w >= limit)
            x = std::max(0.0f, std::min(100.0f, x + (w - limit) * 50 / sensorWidth));
        if (y >= 0 && h >= limit)
            y = std::max(0.0f, std::min(100.0f, y + (h - limit) * 50 / sensorHeight));
        clampRoiPercentages(x, y, std::min(w, limit) * 99 / sensorWidth, std::min(h, limit) * 99 / sensorHeight);
    }
    command(setImageDecimation(camera, 0));
    initRoi(highMagnification, large, false);
}
