// Whole focus runs against the simulated microscope: the camera draws each
// frame triggered by the board from the focus position of its pulse, sharp
// at 2.137 mm.
#include "FocusTestSupport.h"

#include "Clock.h"
#include "NumText.h"

#include <cmath>

namespace {

constexpr double kBestFocus = 2.137;

// The low-magnification optics have a deep focus: within this distance of
// best focus the blur stays within 5 % of the sharpest picture's.
double lowMagTolerance(const zh::sim::MicroscopeOptions& scene)
{
    const double opticsBlurPx = zh::sim::microscopeScene({}, scene, 16, 16).opticsBlurPx;
    return opticsBlurPx * std::sqrt(1.05 * 1.05 - 1) / scene.lowMagBlurPxPerMm;
}

class FocusRun : public MicroscopeRig {
protected:
    void SetUp() override
    {
        scene.bestFocusMm = kBestFocus;
        startRig(kFramePaceBoard, scene);
    }
    zh::sim::MicroscopeOptions scene;
};

} // namespace

TEST_F(FocusRun, HighMagnificationFindsBestFocusInThreePasses)
{
    ZHFocusModule* focus = openFocus();
    ASSERT_NE(focus, nullptr);
    liveView(focus, ZH_MAGNIFICATION_HIGH);
    board->clearCommandLog();
    const int tableBefore = board->state().focusTable;
    ZH_FocusRequest request{0, 0.5f, 3.5f, -1, -1, 0};
    const int64_t t0 = zh::platform::monotonicMs();
    EXPECT_EQ(doFocusHighMag(focus, 0, &request), ZH_FOCUS_OK);
    std::printf("high magnification run: %lld ms, result %.4f mm, measure %.1f\n",
                static_cast<long long>(zh::platform::monotonicMs() - t0), request.resultPosition,
                request.resultMeasure);
    EXPECT_NEAR(request.resultPosition, kBestFocus, 0.005);
    EXPECT_GT(request.resultMeasure, 0.0f);
    EXPECT_NEAR(board->state().axes[0].positionMm, request.resultPosition, 0.002);

    const Passes passes = passesOf(board->commandLog(), tableBefore);
    EXPECT_EQ(passes.tables, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(passes.pairedOff);
    // The fine pass found the cladding on its first frame and measured the disc around it.
    EXPECT_TRUE(focusFrameState().found);
    EXPECT_EQ(focusFrameState().threshold, 100);
}

TEST_F(FocusRun, LowMagnificationFindsBestFocus)
{
    ZHFocusModule* focus = openFocus();
    ASSERT_NE(focus, nullptr);
    liveView(focus, ZH_MAGNIFICATION_LOW);
    board->clearCommandLog();
    const int tableBefore = board->state().focusTable;
    ZH_FocusRequest request{0, 0.5f, 3.5f, -1, -1, 0};
    const int64_t t0 = zh::platform::monotonicMs();
    EXPECT_EQ(doFocusLowMag(focus, 0, &request), ZH_FOCUS_OK);
    std::printf("low magnification run: %lld ms, result %.4f mm, measure %.1f\n",
                static_cast<long long>(zh::platform::monotonicMs() - t0), request.resultPosition,
                request.resultMeasure);
    EXPECT_NEAR(request.resultPosition, kBestFocus, lowMagTolerance(scene));
    const Passes passes = passesOf(board->commandLog(), tableBefore);
    EXPECT_EQ(passes.tables, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(passes.pairedOff);
    EXPECT_FALSE(focusFrameState().found);
}
