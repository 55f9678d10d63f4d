// The per-frame side of a focus run: the process-wide state that the window
// set-up, the sweep and the frame callback share, the two focus measures
// and the callback the camera library calls with every frame.
//
// The state exists once per process: one focus run or single-frame measure
// uses it at a time (focusRunLock). During a sweep the callback runs on the
// camera library's delivery thread while the caller's thread waits in the
// controller's moves; the two share only the samples (sampleLock) and the
// armed flag (atomic). The region, found, threshold, exposure, gain and
// camera are written by the window set-up before the stream starts and by
// the callback on the armed frame, and read by the caller only after the
// stream has stopped.
#pragma once
#include "ZHCameraControl.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

struct FocusFrameState {
    // The next frame finds the cladding; consumed by one exchange.
    std::atomic<bool> armed{false};
    float expectedDiameterPx = 0;
    Camera* camera = nullptr;
    // Brightness of the fine pass.
    float exposure = 1;
    float gain = 0;
    // Focus region in frame pixels.
    float regionWidth = 0, regionHeight = 0;
    int32_t regionX = 0, regionY = 0;
    // A cladding was found on the armed frame: the disc measure is used.
    bool found = false;
    int16_t threshold = 15;
    // The brightness write of the armed frame failed.
    std::atomic<bool> brightnessFailed{false};
    // Frames the callback received, and those it is done with (the sweep
    // waits for them to stop).
    std::atomic<uint64_t> frames{0};
    std::atomic<uint64_t> framesDone{0};
};

FocusFrameState& focusFrameState();
// Held for a whole focus run and a whole single-frame measure.
std::mutex& focusRunLock();

// The samples of the current pass: one focus measure per camera trigger,
// -1 for a trigger without a measure. Each takes the sample lock.
void clearSamples();
std::vector<float> copySamples();
size_t sampleCount();
void appendSamples(size_t count, float value);

// A frame's place in the samples: reserved (with the -1 samples of the
// triggers lost before it) when the frame comes in, filled once measured.
struct SampleSlot {
    bool placed = false; // false: the frame belongs to the previous pass
    uint64_t pass = 0;
    size_t index = 0;
};
// No pass has more triggers than this (one over the whole travel at the
// fine speed has about two thousand): a frame gap that would place a frame
// beyond it counts no lost triggers of this pass (a camera whose frame
// numbers jumped), and the frame is placed as one without a gap.
constexpr size_t kMaxPassTriggers = 1 << 16;
SampleSlot placeFrame(int32_t frameGap);
void fillSample(const SampleSlot& slot, float value);

// A pass's samples as the sweep takes them once its frames have ended.
struct PassSamples {
    std::vector<float> samples;
    std::vector<size_t> lost; // indices of triggers whose frames were lost
    // A frame came without a frame gap (the first of a stream, or after a
    // pause): how many triggers before it lost their frames is unknown.
    bool unanchored = false;
};
// Copies the samples of a pass of `triggers` triggers. Its triggers beyond
// the samples have not delivered a frame: the next frame gap counts them
// too, so they are taken off it, and frames of theirs that still come in
// are dropped.
PassSamples takePassSamples(size_t triggers);
// Forgets triggers carried over from an earlier pass (a new run).
void resetFrameGaps();

// Sum of the squared differences of pixels two apart along the rows of the
// rectangle x0 <= x < x1, y0 <= y < y1 (those above the threshold, large
// ones softened), per counted pair and times 100.
float rectFocusMeasure(const uint8_t* image, int stride, int x0, int y0, int x1, int y1, int threshold);
// The same over the disc of radius r around (cx, cy), clipped to the image.
float discFocusMeasure(const uint8_t* image, int width, int height, int cx, int cy, int r, int threshold);

// The library's ZH_FrameCallback.
void focusFrameCallback(const uint8_t* image, int32_t width, int32_t height, int32_t imageBytes, int32_t frameGap);
