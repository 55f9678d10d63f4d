// The focus measures, the frame callback and the exports without a handle.
#include "FocusFrame.h"
#include "MicroscopeScene.h"
#include "ZHFocusControl.h"
#include "ZHFocusModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A one-row image of three pixels: the only pair differs by d.
float pairMeasure(int d, int threshold)
{
    const uint8_t px[3] = {static_cast<uint8_t>(d), 0, 0};
    return rectFocusMeasure(px, 3, 0, 0, 3, 1, threshold);
}

// One counted pair contributes v: 100 * v / (1 + 1).
float measureOfOnePair(float v) { return 50.0f * v; }

// The microscope's end face with its 125 um fibre of the given radius in
// pixels at (x, y), as drawn (without a camera's exposure).
std::vector<uint8_t> endFace(int width, int height, double x, double y, double radiusPx, double defocusMm = 0)
{
    zh::sim::MicroscopeState highMagnification;
    highMagnification.mirrorIn = false;
    zh::sim::Scene s = zh::sim::microscopeScene(highMagnification, {}, width, height);
    s.nmPerPixel = 125.0 * 1000.0 / (2 * radiusPx);
    s.fibres[0].x = x;
    s.fibres[0].y = y;
    s.defocusMm = defocusMm;
    s.brightness = 1;
    return zh::sim::render(s);
}

class FrameCallback : public ::testing::Test {
protected:
    void SetUp() override
    {
        FocusFrameState& st = focusFrameState();
        st.armed = false;
        st.found = false;
        st.threshold = 15;
        st.camera = nullptr;
        st.brightnessFailed = false;
        clearSamples();
    }
    static void region(int32_t x, int32_t y, float width, float height)
    {
        FocusFrameState& st = focusFrameState();
        st.regionX = x;
        st.regionY = y;
        st.regionWidth = width;
        st.regionHeight = height;
    }
};

} // namespace

TEST(FocusMeasure, PairsCountAboveTheThresholdAndLargeDifferencesGrowSlower)
{
    struct Case {
        int d, threshold;
        float expected;
    } cases[] = {
        {4, 15, measureOfOnePair(16)},   // 16 > 15
        {3, 15, 0},                      // 9 does not count
        {11, 100, measureOfOnePair(121)},
        {10, 100, 0},                    // 100 is not above 100
        {15, 15, measureOfOnePair(225)}, // the square up to 225
        {16, 15, measureOfOnePair(231)}, // 256: a fifth of it plus 180, truncated
        {20, 15, measureOfOnePair(260)}, // 400
        {255, 15, measureOfOnePair(13185)},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(pairMeasure(c.d, c.threshold), c.expected) << c.d << " at " << c.threshold;
    // No pair of a 2 x 1 region: the sum over nothing.
    const uint8_t px[3] = {200, 0, 0};
    EXPECT_EQ(rectFocusMeasure(px, 3, 0, 0, 2, 1, 15), 0.0f);
}

TEST(FocusMeasure, UniformNarrowAndEmptyRegionsMeasureZero)
{
    std::vector<uint8_t> uniform(64 * 16, 120);
    EXPECT_EQ(getFocusMeasure(uniform.data(), 64, 16), 0.0f);
    const uint8_t two[4] = {0, 200, 0, 200};
    EXPECT_EQ(getFocusMeasure(two, 2, 2), 0.0f);
    EXPECT_EQ(getFocusMeasure(nullptr, 64, 16), 0.0f);
    EXPECT_EQ(getFocusMeasure(uniform.data(), 0, 16), 0.0f);
    EXPECT_EQ(getFocusMeasure(uniform.data(), 64, -1), 0.0f);
    EXPECT_EQ(discFocusMeasure(uniform.data(), 64, 16, 8, 8, 0, 15), 0.0f);
}

TEST(FocusMeasure, WholeImageMeasureFallsWithBlur)
{
    float previous = 1e30f;
    for (double defocus : {0.0, 0.02, 0.05, 0.2}) {
        const std::vector<uint8_t> px = endFace(400, 300, 200, 150, 70, defocus);
        const float m = getFocusMeasure(px.data(), 400, 300);
        EXPECT_LT(m, previous) << "defocus " << defocus;
        previous = m;
    }
}

TEST(FocusMeasure, DiscCountsPairsInsideTheRadiusButNotAtTheCentre)
{
    // 41 x 41 of grey 100 with one pixel of 200: it differs from both
    // pixels two apart along its row, so the pairs whose left pixel lies at
    // x - 2 and at x count when they lie in the disc about (20, 20) of
    // radius 10 (columns 10 to 30 with the pair inside them).
    auto brightAt = [](int x, int y) {
        std::vector<uint8_t> px(41 * 41, 100);
        px[static_cast<size_t>(y) * 41 + static_cast<size_t>(x)] = 200;
        return discFocusMeasure(px.data(), 41, 41, 20, 20, 10, 15);
    };
    const float pair = 0.2f * 10000 + 180;
    const float one = 100.0f * pair / 2, two = 100.0f * 2 * pair / 3;
    EXPECT_FLOAT_EQ(brightAt(25, 20), two);
    EXPECT_FLOAT_EQ(brightAt(20, 20), one); // the pair at the very centre is left out
    EXPECT_FLOAT_EQ(brightAt(26, 28), one); // (26, 28) lies on the radius
    EXPECT_FLOAT_EQ(brightAt(28, 20), one); // the pair at 28 reaches past the last column
    EXPECT_EQ(brightAt(20, 34), 0.0f);
    // A disc that lies wholly above the image measures nothing.
    std::vector<uint8_t> px(41 * 41, 100);
    EXPECT_EQ(discFocusMeasure(px.data(), 41, 41, 20, -30, 10, 15), 0.0f);
}

TEST_F(FrameCallback, LostTriggersKeepTheirPlaces)
{
    const uint8_t px[3 * 2] = {40, 0, 0, 40, 0, 0};
    region(0, 0, 3, 2);
    focusFrameCallback(px, 3, 2, 6, 0);
    focusFrameCallback(px, 3, 2, 6, 1);
    focusFrameCallback(px, 3, 2, 6, 3);
    const float m = rectFocusMeasure(px, 3, 0, 0, 3, 2, 15);
    EXPECT_EQ(copySamples(), (std::vector<float>{m, m, -1, -1, m}));
}

TEST_F(FrameCallback, AGapBeyondAnyPassCountsNoLostTriggers)
{
    // A camera whose frame numbers jumped: the frame is placed after the
    // samples there are, the pass marked as one whose losses are unknown,
    // and no sample is reserved for triggers no pass can have.
    const uint8_t px[3 * 2] = {40, 0, 0, 40, 0, 0};
    region(0, 0, 3, 2);
    const float m = rectFocusMeasure(px, 3, 0, 0, 3, 2, 15);
    focusFrameCallback(px, 3, 2, 6, 1);
    focusFrameCallback(px, 3, 2, 6, 2000000000);
    focusFrameCallback(px, 3, 2, 6, int32_t(kMaxPassTriggers));
    focusFrameCallback(px, 3, 2, 6, 2);
    const PassSamples pass = takePassSamples(5);
    EXPECT_EQ(pass.samples, (std::vector<float>{m, m, m, -1, m}));
    EXPECT_TRUE(pass.unanchored);
    EXPECT_EQ(pass.lost, (std::vector<size_t>{3}));
    // The largest gap that still fits a pass keeps its places.
    clearSamples();
    focusFrameCallback(px, 3, 2, 6, int32_t(kMaxPassTriggers));
    EXPECT_EQ(sampleCount(), kMaxPassTriggers);
    clearSamples();
    resetFrameGaps();
}

TEST_F(FrameCallback, TriggersAfterAPassesLastFrameStayOutOfTheNextPass)
{
    const uint8_t px[3 * 2] = {40, 0, 0, 40, 0, 0};
    region(0, 0, 3, 2);
    const float m = rectFocusMeasure(px, 3, 0, 0, 3, 2, 15);
    // A pass of six triggers whose frames 3 to 5 have not come.
    for (int gap : {0, 1, 1})
        focusFrameCallback(px, 3, 2, 6, gap);
    const PassSamples first = takePassSamples(6);
    EXPECT_EQ(first.samples, (std::vector<float>{m, m, m}));
    EXPECT_TRUE(first.unanchored); // the stream's first frame has no gap
    clearSamples();
    // Frame 4 (3 lost) and frame 5 come late: they belong to the pass that
    // ended. The next frame is the new pass's trigger 1; its trigger 0 was lost.
    for (int gap : {2, 1, 2})
        focusFrameCallback(px, 3, 2, 6, gap);
    PassSamples second = takePassSamples(2);
    EXPECT_EQ(second.samples, (std::vector<float>{-1, m}));
    EXPECT_EQ(second.lost, (std::vector<size_t>{0}));
    EXPECT_FALSE(second.unanchored);
    // The last pass's frames all came: a gap counts only this pass's triggers.
    clearSamples();
    focusFrameCallback(px, 3, 2, 6, 3);
    EXPECT_EQ(takePassSamples(5).samples, (std::vector<float>{-1, -1, m}));
    // After a pause no gap is known: nothing is taken off the next frame's
    // place, and the pass is marked.
    clearSamples();
    focusFrameCallback(px, 3, 2, 6, 0);
    focusFrameCallback(px, 3, 2, 6, 1);
    second = takePassSamples(2);
    EXPECT_EQ(second.samples, (std::vector<float>{m, m}));
    EXPECT_TRUE(second.unanchored);
    resetFrameGaps();
}

TEST(PassSamplesCheck, PassesThatLostFramesItsEstimateNeedsAreNotTrusted)
{
    const std::vector<float> rising = {1, 2, 3, 4, 5, 6, 7, 8};
    const std::vector<float> peaked = {1, 2, 3, 8, 5, 4, 3, 2};
    struct Case {
        const char* what;
        std::vector<float> samples;
        std::vector<size_t> lost;
        bool unanchored;
        size_t triggers;
        bool trusted;
        bool finePass = true;
    } cases[] = {
        {"every frame", peaked, {}, false, 8, true},
        {"one lost away from the peak", {1, 2, 3, 8, 5, 4, -1, 2}, {6}, false, 8, true},
        {"one lost beside the peak", {1, 2, -1, 8, 5, 4, 3, 2}, {2}, false, 8, false},
        {"cladding-find frame, then two lost beside the peak", {-1, -1, -1, 8, 5, 4, 3, 2}, {1, 2}, false, 8, true},
        {"cladding-find frame, one lost behind it, one lost beside the peak", {-1, -1, 3, 8, -1, 4, 3, 2}, {1, 4},
         false, 8, false},
        {"two lost beside the peak of a pass the next one narrows", {1, 2, -1, 8, -1, 4, 3, 2}, {2, 4}, false, 8,
         true, false},
        {"last frames never came, sharpest frame the last one, a pass the next one narrows", rising, {}, false, 10,
         false, false},
        {"a third of the triggers without frames, a pass the next one narrows", peaked, {}, false, 12, false, false},
        {"last two frames never came", peaked, {}, false, 10, true},
        {"last frames never came, sharpest frame the last one", rising, {}, false, 10, false},
        {"missing frames of a pass without a known start", peaked, {}, true, 9, false},
        {"every frame of a pass without a known start", peaked, {}, true, 8, true},
        {"a third of the triggers without frames", peaked, {}, false, 12, false},
        {"more samples than triggers", peaked, {}, false, 7, false},
        {"no frame at all", {}, {}, false, 8, false},
        {"nothing triggered", {}, {}, false, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZHFocusModule::samplesTrusted({c.samples, c.lost, c.unanchored}, c.triggers, c.finePass), c.trusted)
            << c.what;
}

TEST_F(FrameCallback, ArmedFrameWithoutCladdingKeepsTheRegion)
{
    FocusFrameState& st = focusFrameState();
    std::vector<uint8_t> uniform(640 * 480, 150);
    region(100, 20, 300, 200);
    st.expectedDiameterPx = 200;
    st.armed = true;
    focusFrameCallback(uniform.data(), 640, 480, 640 * 480, 0);
    EXPECT_FALSE(st.armed);
    EXPECT_FALSE(st.found);
    EXPECT_EQ(st.threshold, 15);
    EXPECT_EQ(st.regionX, 100);
    EXPECT_EQ(st.regionY, 20);
    EXPECT_EQ(st.regionWidth, 300);
    EXPECT_EQ(st.regionHeight, 200);
    // The brightness was written (to no camera here).
    EXPECT_TRUE(st.brightnessFailed);
    EXPECT_EQ(copySamples(), (std::vector<float>{-1}));
}

TEST_F(FrameCallback, ArmedFrameNarrowsTheRegionToTheCladding)
{
    FocusFrameState& st = focusFrameState();
    struct Case {
        double x, y;
    } cases[] = {{500, 400}, {60, 400}};
    for (const Case& c : cases) {
        SetUp();
        const std::vector<uint8_t> frame = endFace(3208, 752, c.x, c.y, 100);
        region(0, 0, 1000, 752);
        st.expectedDiameterPx = 200;
        st.armed = true;
        focusFrameCallback(frame.data(), 3208, 752, 3208 * 752, 0);
        ASSERT_TRUE(st.found) << c.x;
        EXPECT_EQ(st.threshold, 100);
        // A square of twice the radius plus 27 px about the centre.
        EXPECT_NEAR(st.regionWidth, 254, 6);
        EXPECT_EQ(st.regionHeight, st.regionWidth);
        EXPECT_NEAR(st.regionX, std::max(0.0, c.x - 127), 4);
        EXPECT_NEAR(st.regionY, c.y - 127, 4);
        // Later frames measure the disc at the raised threshold.
        focusFrameCallback(frame.data(), 3208, 752, 3208 * 752, 1);
        const int half = static_cast<int>(st.regionWidth * 0.5f);
        EXPECT_EQ(copySamples(), (std::vector<float>{-1, discFocusMeasure(frame.data(), 3208, 752, st.regionX + half,
                                                                          st.regionY + half, half, 100)}));
    }
}

TEST(FastCladding, FindsTheCladdingOrAnswersZero)
{
    const std::vector<uint8_t> frame = endFace(800, 600, 420, 290, 100);
    float x = -5, y = -5;
    const float r = getFastCladding(frame.data(), 800, 600, 100, &x, &y);
    EXPECT_NEAR(r, 100, 3);
    EXPECT_NEAR(x, 420, 2);
    EXPECT_NEAR(y, 290, 2);

    std::vector<uint8_t> uniform(800 * 600, 150);
    x = y = -5;
    EXPECT_EQ(getFastCladding(uniform.data(), 800, 600, 100, &x, &y), 0.0f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    // Bad input: nothing is read, the answer is none.
    x = y = -5;
    EXPECT_EQ(getFastCladding(nullptr, 800, 600, 100, &x, &y), 0.0f);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(getFastCladding(frame.data(), 800, 600, 100, nullptr, nullptr), r);
    EXPECT_EQ(getFastCladding(frame.data(), 70000, 1, 100, &x, &y), 0.0f);
}
