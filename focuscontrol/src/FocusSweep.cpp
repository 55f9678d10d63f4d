// The focus sweep: up to three passes over the focus axis with ever finer
// speed tables while the controller triggers the camera, each narrowing the
// window around the sharpest frames, and a final approach to the best
// position from a fixed side.
#include "ZHFocusModule.h"

#include "FocusFrame.h"

#include "Clock.h"

#include <algorithm>
#include <cmath>

PeakResult ZHFocusModule::computeStartStop(const std::vector<float>& samples, float& start, float& stop, int table,
                                           bool keepThird)
{
    return ::computeStartStop(samples, start, stop, table, keepThird,
                              [this](int j) { return reading(getTriggerPosition(motor, j)); });
}

bool ZHFocusModule::samplesTrusted(const std::vector<float>& samples, const std::vector<size_t>& lost)
{
    const size_t n = samples.size();
    if (n == 0)
        return true; // no usable sample: the run fails on that
    // More samples than the pass had triggers: frames of another pass came
    // in, and no sample can be placed at its trigger.
    if (n > 1 && !(reading(getTriggerPosition(motor, static_cast<int>(n - 1))) > 0))
        return false;
    size_t lostInPass = 0;
    for (size_t j : lost)
        lostInPass += j < n ? 1 : 0;
    if (lostInPass * kLostShareDivisor > n)
        return false;
    // The sharpest frame beside a lost one: the peak may lie among the lost.
    size_t k = 0;
    for (size_t j = 1; j < n; ++j)
        if (samples[j] > samples[k])
            k = j;
    for (size_t j : lost)
        if (j + 1 >= k && j <= k + 1)
            return false;
    return true;
}

void ZHFocusModule::waitForFramesToEnd()
{
    const FocusFrameState& st = focusFrameState();
    const int64_t end = zh::platform::monotonicMs() + kFrameDrainMaxMs;
    uint64_t seen = st.frames.load();
    int64_t quietSince = zh::platform::monotonicMs();
    while (zh::platform::monotonicMs() < end) {
        zh::platform::sleepMs(5);
        const uint64_t now = st.frames.load();
        if (now != seen) {
            seen = now;
            quietSince = zh::platform::monotonicMs();
        } else if (zh::platform::monotonicMs() - quietSince >= kFrameQuietMs) {
            return;
        }
    }
}

float ZHFocusModule::doFocusIn3steps(ZH_FocusRequest& request, bool armFind, bool keepThird)
{
    FocusFrameState& st = focusFrameState();
    const float fmin = reading(getFocusRangeMin(motor));
    const float fmax = reading(getFocusRangeMax(motor));
    auto limited = [&](float v) { return std::min(fmax, std::max(fmin, v)); };
    float start = limited(request.startPosition);
    float stop = limited(request.stopPosition);
    if (request.scanPosition >= 0) {
        const float lo = reading(getScanRangeMin(motor)), hi = reading(getScanRangeMax(motor));
        command(setScanPosition(motor, std::min(hi, std::max(lo, request.scanPosition))));
    }
    if (request.panPosition >= 0) {
        const float lo = reading(getPanRangeMin(motor)), hi = reading(getPanRangeMax(motor));
        command(setPanPosition(motor, std::min(hi, std::max(lo, request.panPosition))));
    }
    command(startStream(camera, true, focusFrameCallback));
    debugText.clear();

    std::vector<int> tables = {ZH_FOCUS_SPEED_LOW};
    const float length = std::fabs(stop - start);
    if (length > 1.0f)
        tables = {ZH_FOCUS_SPEED_HIGH, ZH_FOCUS_SPEED_MEDIUM, ZH_FOCUS_SPEED_LOW};
    else if (length > 0.2f)
        tables = {ZH_FOCUS_SPEED_MEDIUM, ZH_FOCUS_SPEED_LOW};

    float lastStart = start;
    float backOff = 0;
    PeakResult result;
    for (int t : tables) {
        lastStart = limited(start);
        if (t != ZH_FOCUS_SPEED_HIGH) {
            // Two smallest moves before the start, on the side the sweep comes from.
            backOff = reading(getFocusMinDistance(motor, t)) * (stop > start ? -2.0f : 2.0f);
            const float p = limited(start + backOff);
            command(selectFocusSpeed(motor, p, ZH_FOCUS_SPEED_HIGH));
            command(setFocusPosition(motor, p));
        }
        if (t == ZH_FOCUS_SPEED_LOW) {
            st.armed.exchange(armFind);
            if (!armFind)
                command(_internal_setBrightness(camera, st.exposure, st.gain));
        }
        command(selectFocusSpeed(motor, start, t));
        command(setFocusPosition(motor, start));
        clearSamples();
        command(selectFocusSpeed(motor, stop, t));
        command(setTriggerFrequency(motor, static_cast<int>(triggerRate)));
        command(setFocusPosition(motor, stop));
        const std::vector<float> samples = copySamples();
        if (!samplesTrusted(samples, copyLostSamples()))
            framesLost = true;
        result = computeStartStop(samples, start, stop, t, keepThird);
        lastPassUsable = result.usable;
        command(setTriggerFrequency(motor, 0));
        // Frames still on their way belong to this pass, not to the next.
        waitForFramesToEnd();
    }

    // The final approach always comes from the same side of the peak.
    command(selectFocusSpeed(motor, lastStart, ZH_FOCUS_SPEED_HIGH));
    command(setFocusPosition(motor, lastStart));
    if (backOff != 0) {
        const float p = result.position + backOff;
        command(selectFocusSpeed(motor, p, ZH_FOCUS_SPEED_HIGH));
        command(setFocusPosition(motor, p));
    }
    const float final = result.position - backOff / 2;
    command(setFocusSpeedIndex(motor, ZH_FOCUS_SPEED_LOW));
    command(setFocusPosition(motor, final));
    command(stopStream(camera));

    request.resultPosition = final;
    request.resultMeasure = result.measure;
    return final;
}
