#include "FocusFrame.h"

#include "ZHImageEngine.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::mutex& sampleLock()
{
    static std::mutex lock;
    return lock;
}

std::vector<float>& samples()
{
    static std::vector<float> list;
    return list;
}

// The rest of the samples' state, under the same lock.
struct SampleBook {
    std::vector<size_t> lost; // indices in samples() of triggers whose frames were lost
    uint64_t pass = 0;        // counts clearSamples, so a frame fills only its own pass
    bool unanchored = false;
    // Triggers of the previous pass after its last sample: the next frame
    // gap counts them as well.
    int64_t carried = 0;
};

SampleBook& book()
{
    static SampleBook b;
    return b;
}

// Counts a pair whose squared difference exceeds the threshold: the square
// up to 225, above it growing at a fifth of the rate (continuous at 225).
inline void addPair(int d, int threshold, uint64_t& sum, uint64_t& n)
{
    const int s = d * d;
    if (s <= threshold)
        return;
    sum += s <= 225 ? static_cast<uint32_t>(s) : static_cast<uint32_t>(0.2f * static_cast<float>(s) + 180.0f);
    ++n;
}

float measureOf(uint64_t sum, uint64_t n) { return static_cast<float>(100.0 * static_cast<double>(sum) / static_cast<double>(n + 1)); }

} // namespace

FocusFrameState& focusFrameState()
{
    static FocusFrameState state;
    return state;
}

std::mutex& focusRunLock()
{
    static std::mutex lock;
    return lock;
}

void clearSamples()
{
    std::lock_guard<std::mutex> g(sampleLock());
    samples().clear();
    book().lost.clear();
    book().unanchored = false;
    ++book().pass;
}

void resetFrameGaps()
{
    std::lock_guard<std::mutex> g(sampleLock());
    book().carried = 0;
}

std::vector<float> copySamples()
{
    std::lock_guard<std::mutex> g(sampleLock());
    return samples();
}

size_t sampleCount()
{
    std::lock_guard<std::mutex> g(sampleLock());
    return samples().size();
}

void appendSamples(size_t count, float value)
{
    std::lock_guard<std::mutex> g(sampleLock());
    samples().insert(samples().end(), count, value);
}

SampleSlot placeFrame(int32_t frameGap)
{
    std::lock_guard<std::mutex> g(sampleLock());
    SampleBook& b = book();
    int64_t gap = frameGap;
    if (gap > 0 && samples().size() + static_cast<uint64_t>(gap) > kMaxPassTriggers)
        gap = 0; // beyond any pass: how many triggers lost their frames is unknown
    if (gap <= 0) {
        // No count of the triggers since the previous frame.
        b.unanchored = true;
        b.carried = 0;
    } else if (b.carried > 0) {
        if (gap <= b.carried) {
            // A late frame of one of the previous pass's last triggers.
            b.carried -= gap;
            return {};
        }
        gap -= b.carried;
        b.carried = 0;
    }
    // Triggers whose frames were lost keep their places in the list.
    for (int64_t i = 1; i < gap; ++i) {
        b.lost.push_back(samples().size());
        samples().push_back(-1.0f);
    }
    samples().push_back(-1.0f);
    return {true, b.pass, samples().size() - 1};
}

void fillSample(const SampleSlot& slot, float value)
{
    std::lock_guard<std::mutex> g(sampleLock());
    if (slot.placed && slot.pass == book().pass && slot.index < samples().size())
        samples()[slot.index] = value;
}

PassSamples takePassSamples(size_t triggers)
{
    std::lock_guard<std::mutex> g(sampleLock());
    SampleBook& b = book();
    b.carried = triggers > samples().size() ? static_cast<int64_t>(triggers - samples().size()) : 0;
    return {samples(), b.lost, b.unanchored};
}

float rectFocusMeasure(const uint8_t* image, int stride, int x0, int y0, int x1, int y1, int threshold)
{
    uint64_t sum = 0, n = 0;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row = image + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int x = x0; x + 2 < x1; ++x) {
            addPair(row[x] - row[x + 2], threshold, sum, n);
        }
    }
    return measureOf(sum, n);
}

float discFocusMeasure(const uint8_t* image, int width, int height, int cx, int cy, int r, int threshold)
{
    const int y0 = std::max(0, cy - r), y1 = std::min(height - 1, cy + r);
    const int x0 = std::max(0, cx - r), x1 = std::min(width - 1, cx + r);
    if (y0 >= y1)
        return 0.0f;
    const int64_t r2 = static_cast<int64_t>(r) * r;
    uint64_t sum = 0, n = 0;
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row = image + static_cast<size_t>(y) * static_cast<size_t>(width);
        const int64_t dy2 = static_cast<int64_t>(y - cy) * (y - cy);
        for (int x = x0; x + 2 < x1; ++x) {
            const int64_t d2 = static_cast<int64_t>(x - cx) * (x - cx) + dy2;
            if (d2 <= 0 || d2 >= r2)
                continue;
            addPair(row[x] - row[x + 2], threshold, sum, n);
        }
    }
    return measureOf(sum, n);
}

void focusFrameCallback(const uint8_t* image, int32_t width, int32_t height, int32_t, int32_t frameGap)
{
    FocusFrameState& st = focusFrameState();
    ++st.frames;
    struct Done {
        FocusFrameState& st;
        ~Done() { ++st.framesDone; }
    } done{st};
    const SampleSlot slot = placeFrame(frameGap);
    if (!slot.placed)
        return;
    if (!image || width <= 0 || height <= 0)
        return; // the slot keeps -1
    if (st.armed.exchange(false)) {
        float cx = 0, cy = 0;
        const float r = fastCladdingFind(image, static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                                         static_cast<uint16_t>(st.regionX), static_cast<uint16_t>(st.regionY),
                                         static_cast<uint16_t>(st.regionWidth),
                                         static_cast<uint16_t>(st.regionHeight), st.expectedDiameterPx * 0.5f, &cx,
                                         &cy);
        if (r > 0) {
            // A square around the cladding with a margin; the disc measure clips it.
            const float big = r + 27;
            const float side = std::min(2 * big, static_cast<float>(std::min(width, height)));
            st.found = true;
            st.threshold = 100;
            st.regionWidth = st.regionHeight = side;
            st.regionX = static_cast<int32_t>(std::max(0.0f, cx - big));
            st.regionY = static_cast<int32_t>(std::max(0.0f, cy - big));
        } else {
            st.found = false;
        }
        if (_internal_setBrightness(st.camera, st.exposure, st.gain) != 0)
            st.brightnessFailed = true;
        return; // the slot keeps -1
    }
    float m;
    if (st.found) {
        const int half = static_cast<int>(st.regionWidth * 0.5f);
        m = discFocusMeasure(image, width, height, st.regionX + half, st.regionY + half, half, st.threshold);
    } else {
        const int x0 = std::max(0, st.regionX), y0 = std::max(0, st.regionY);
        const int x1 = static_cast<int>(std::min(static_cast<float>(st.regionX) + st.regionWidth, static_cast<float>(width)));
        const int y1 = static_cast<int>(std::min(static_cast<float>(st.regionY) + st.regionHeight, static_cast<float>(height)));
        m = rectFocusMeasure(image, width, x0, y0, x1, y1, st.threshold);
    }
    fillSample(slot, m);
}
