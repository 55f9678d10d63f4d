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

bool ZHFocusModule::samplesTrusted(const PassSamples& pass, size_t triggers, bool finePass)
{
    const std::vector<float>& samples = pass.samples;
    const size_t n = samples.size();
    if (triggers == 0)
        return n == 0; // samples without a trigger belong to no pass
    // More samples than the pass had triggers: frames of another pass came
    // in, and no sample can be placed at its trigger.
    if (n > triggers)
        return false;
    // The triggers after the last sample lost their frames as well. When a
    // frame of the pass came without a frame gap, they may as well have been
    // lost before it: then no sample is known to lie at its trigger.
    const size_t missing = triggers - n;
    if (missing > 0 && pass.unanchored)
        return false;
    if ((pass.lost.size() + missing) * kLostShareDivisor > triggers)
        return false;
    // The sharpest frame beside a lost one: the peak may lie among the lost.
    size_t k = 0;
    for (size_t j = 1; j < n; ++j)
        if (samples[j] > samples[k])
            k = j;
    if (missing > 0 && k + 1 >= n)
        return false;
    // (Before the fine pass the window around the peak reaches past the
    // lost neighbour's trigger, which keeps its place: the next pass covers it.)
    if (!finePass)
        return true;
    // The frames lost right behind the cladding-find frame (a sample of -1
    // that was not lost): its search held the callback over their arrival,
    // which a busy computer makes longer than a frame's time on every run.
    // They are the fine sweep's own blind spot, not a fault of the camera.
    size_t blindEnd = 0;
    for (size_t j = 0; j < n; ++j) {
        const bool isLost = std::find(pass.lost.begin(), pass.lost.end(), j) != pass.lost.end();
        if (isLost)
            continue;
        if (samples[j] < 0) {
            blindEnd = j + 1;
            while (blindEnd < n && std::find(pass.lost.begin(), pass.lost.end(), blindEnd) != pass.lost.end())
                ++blindEnd;
        }
        break;
    }
    for (size_t j : pass.lost)
        if (j >= blindEnd && j + 1 >= k && j <= k + 1)
            return false;
    return true;
}

size_t ZHFocusModule::passTriggers(size_t known, size_t estimate)
{
    // The board answers 0 for a pulse that did not happen, and for those
    // before the axis began to move: the pulses that answer more than 0 run
    // from one of the first few to the last. One of them is sought from the
    // estimate down by halving (to the samples' count), the last one from
    // there up by doubling steps, then halving.
    auto pulsed = [this](size_t k) { return reading(getTriggerPosition(motor, static_cast<int>(k))) > 0; };
    const size_t least = std::max<size_t>(known, 1);
    size_t lo = 0;
    for (size_t k = std::min(std::max(estimate, least), kMaxPassTriggers - 1);; k /= 2) {
        if (k <= least) {
            if (pulsed(least))
                lo = least;
            break;
        }
        if (pulsed(k)) {
            lo = k;
            break;
        }
    }
    if (lo == 0)
        return 0;
    size_t step = 1, hi = lo + 1;
    while (hi < kMaxPassTriggers && pulsed(hi)) {
        lo = hi;
        step *= 2;
        hi = std::min(lo + step, kMaxPassTriggers);
    }
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        (pulsed(mid) ? lo : hi) = mid;
    }
    return hi;
}

void ZHFocusModule::waitForFramesToEnd(size_t triggers)
{
    const FocusFrameState& st = focusFrameState();
    const int64_t end = zh::platform::monotonicMs() + kFrameDrainMaxMs;
    uint64_t seen = st.frames.load();
    int64_t quietSince = zh::platform::monotonicMs();
    for (;;) {
        if (triggers > 0 && sampleCount() >= triggers && st.framesDone.load() == st.frames.load())
            return; // every trigger has its sample
        const int64_t now = zh::platform::monotonicMs();
        if (now >= end)
            return;
        const uint64_t frames = st.frames.load();
        if (frames != seen) {
            seen = frames;
            quietSince = now;
        } else if (now - quietSince >= kFrameQuietMs) {
            return;
        }
        zh::platform::sleepMs(2);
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
    // A move the controller did not make leaves the axis away from every
    // position the sweep counts on: the run has failed, and the rest of the
    // sweep is not tried (with the controller gone, each further call would
    // only wait out its attempts).
    bool moveFailed = false;
    auto moved = [&](int rc) {
        if (command(rc) != 0)
            moveFailed = true;
        return !moveFailed;
    };
    for (int t : tables) {
        lastStart = limited(start);
        if (t != ZH_FOCUS_SPEED_HIGH) {
            // Two smallest moves before the start, on the side the sweep comes from.
            backOff = reading(getFocusMinDistance(motor, t)) * (stop > start ? -2.0f : 2.0f);
            const float p = limited(start + backOff);
            command(selectFocusSpeed(motor, p, ZH_FOCUS_SPEED_HIGH));
            if (!moved(setFocusPosition(motor, p)))
                break;
        }
        if (t == ZH_FOCUS_SPEED_LOW) {
            st.armed.exchange(armFind);
            if (!armFind)
                command(_internal_setBrightness(camera, st.exposure, st.gain));
        }
        command(selectFocusSpeed(motor, start, t));
        if (!moved(setFocusPosition(motor, start)))
            break;
        clearSamples();
        command(selectFocusSpeed(motor, stop, t));
        const int64_t triggerOn = zh::platform::monotonicMs();
        command(setTriggerFrequency(motor, static_cast<int>(triggerRate)));
        moved(setFocusPosition(motor, stop));
        command(setTriggerFrequency(motor, 0));
        if (moveFailed)
            break;
        // The pass's last frames are still on their way when the move ends:
        // the estimate waits for them, and those that never come count as lost.
        const double onSeconds = static_cast<double>(zh::platform::monotonicMs() - triggerOn) / 1000.0;
        const size_t estimate = static_cast<size_t>(std::max(0.0, onSeconds * triggerRate));
        size_t triggers = passTriggers(sampleCount(), estimate);
        waitForFramesToEnd(triggers);
        // No pulse after the move began was found among the first frames:
        // count again from all of them (a pass that did not move: its frames).
        if (triggers == 0)
            triggers = passTriggers(sampleCount(), estimate);
        if (triggers == 0)
            triggers = sampleCount();
        const PassSamples pass = takePassSamples(triggers);
        if (!samplesTrusted(pass, triggers, t == ZH_FOCUS_SPEED_LOW))
            framesLost = true;
        result = computeStartStop(pass.samples, start, stop, t, keepThird);
        lastPassUsable = result.usable;
    }

    // The final approach always comes from the same side of the peak.
    const float final = result.position - backOff / 2;
    if (!moveFailed) {
        command(selectFocusSpeed(motor, lastStart, ZH_FOCUS_SPEED_HIGH));
        command(setFocusPosition(motor, lastStart));
        if (backOff != 0) {
            const float p = result.position + backOff;
            command(selectFocusSpeed(motor, p, ZH_FOCUS_SPEED_HIGH));
            command(setFocusPosition(motor, p));
        }
        command(setFocusSpeedIndex(motor, ZH_FOCUS_SPEED_LOW));
        command(setFocusPosition(motor, final));
    }
    command(stopStream(camera));

    request.resultPosition = final;
    request.resultMeasure = result.measure;
    return final;
}
