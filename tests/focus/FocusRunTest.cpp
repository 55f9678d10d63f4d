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
    void TearDown() override
    {
        MicroscopeRig::TearDown();
        simcam::setDevices({simcam::DeviceConfig()});
    }

    struct Outcome {
        int result;
        ZH_FocusRequest request;
        Passes passes;
    };
    // A run over the whole focus travel, the camera set up as the live view
    // leaves it.
    Outcome sweep(int magnification)
    {
        Outcome o{-1, {0, 0.5f, 3.5f, -1, -1, 0}, {}};
        ZHFocusModule* focus = openFocus();
        EXPECT_NE(focus, nullptr);
        if (!focus)
            return o;
        liveView(focus, magnification);
        board->clearCommandLog();
        const int tableBefore = board->state().focusTable;
        const int64_t t0 = zh::platform::monotonicMs();
        const bool low = magnification == ZH_MAGNIFICATION_LOW;
        o.result = low ? doFocusLowMag(focus, 0, &o.request) : doFocusHighMag(focus, 0, &o.request);
        std::printf("%s magnification run: %lld ms, result %.4f mm, measure %.1f\n", low ? "low" : "high",
                    static_cast<long long>(zh::platform::monotonicMs() - t0), o.request.resultPosition,
                    o.request.resultMeasure);
        o.passes = passesOf(board->commandLog(), tableBefore);
        return o;
    }

    // A high-magnification run on a camera whose every n-th frame (and the
    // frames behind it) leaves the camera `ms` after its exposure.
    Outcome sweepWithLateFrames(int every, int ms)
    {
        simcam::DeviceConfig late;
        late.delayEveryNthFrame = every;
        late.frameDelayMs = ms;
        EXPECT_TRUE(simcam::setDevices({late}));
        return sweep(ZH_MAGNIFICATION_HIGH);
    }

    zh::sim::MicroscopeOptions scene;
};

} // namespace

TEST_F(FocusRun, HighMagnificationFindsBestFocusInThreePasses)
{
    const Outcome o = sweep(ZH_MAGNIFICATION_HIGH);
    EXPECT_EQ(o.result, ZH_FOCUS_OK);
    EXPECT_NEAR(o.request.resultPosition, kBestFocus, 0.005);
    EXPECT_GT(o.request.resultMeasure, 0.0f);
    EXPECT_NEAR(board->state().axes[0].positionMm, o.request.resultPosition, 0.002);
    EXPECT_EQ(o.passes.tables, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(o.passes.pairedOff);
    // The fine pass found the cladding on its first frame and measured the disc around it.
    EXPECT_TRUE(focusFrameState().found);
    EXPECT_EQ(focusFrameState().threshold, 100);
}

// Best focus near the end of the travel, among the coarse pass's last frames.
class FocusRunNearTheEnd : public FocusRun {
protected:
    static constexpr double kBestFocus = 3.3;
    void SetUp() override
    {
        scene.bestFocusMm = kBestFocus;
        startRig(kFramePaceBoard, scene);
    }
};

TEST_F(FocusRunNearTheEnd, FramesThatComeLateStillLandAtTheirTriggers)
{
    // Every frame comes 80 ms after its exposure, as on a busy machine: each
    // pass's last ten frames, the sharpest among them, are still on their way
    // when its move ends.
    const Outcome o = sweepWithLateFrames(1, 80);
    EXPECT_EQ(o.result, ZH_FOCUS_OK);
    EXPECT_NEAR(o.request.resultPosition, kBestFocus, 0.005);
}

TEST_F(FocusRun, FramesThatAllComeLongAfterTheirTriggersStillLandAtThem)
{
    // Longer on the way than a fine pass lasts.
    const Outcome o = sweepWithLateFrames(1, 300);
    EXPECT_EQ(o.result, ZH_FOCUS_OK);
    EXPECT_NEAR(o.request.resultPosition, kBestFocus, 0.005);
}

TEST_F(FocusRun, FramesThatComeASecondLateAfterAPauseStillLandAtThem)
{
    // As on a computer busy with other work: no frame for most of a second
    // after the trigger goes on, then all of them. Each fine pass is over
    // long before its first frame comes in.
    const Outcome o = sweepWithLateFrames(1, 900);
    EXPECT_EQ(o.result, ZH_FOCUS_OK);
    EXPECT_NEAR(o.request.resultPosition, kBestFocus, 0.005);
    EXPECT_TRUE(focusFrameState().found);
}

TEST_F(FocusRun, FramesHeldBackAgainAndAgainEndAtBestFocusOrFail)
{
    // Every 20th frame comes 1.5 s late, with those behind it: a pass's
    // frames come in bursts, long after its end.
    const Outcome o = sweepWithLateFrames(20, 1500);
    if (o.result == ZH_FOCUS_OK)
        EXPECT_NEAR(o.request.resultPosition, kBestFocus, 0.005);
    else
        EXPECT_EQ(o.result, ZH_FOCUS_FAILED);
}

TEST_F(FocusRun, LowMagnificationFindsBestFocus)
{
    const Outcome o = sweep(ZH_MAGNIFICATION_LOW);
    EXPECT_EQ(o.result, ZH_FOCUS_OK);
    EXPECT_NEAR(o.request.resultPosition, kBestFocus, lowMagTolerance(scene));
    EXPECT_GT(o.request.resultMeasure, 0.0f);
    EXPECT_EQ(o.passes.tables, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(o.passes.pairedOff);
    EXPECT_FALSE(focusFrameState().found);
}

TEST_F(FocusRun, RunWhoseCameraCallsFailFails)
{
    // A short fine pass: it succeeds on a whole camera and fails on one
    // without a frame rate.
    for (bool whole : {true, false}) {
        if (!whole) {
            simcam::DeviceConfig c;
            c.missingFeatures = {"AcquisitionFrameRate"};
            ASSERT_TRUE(simcam::setDevices({c}));
        }
        ZHFocusModule* focus = initializeFocusControl(kLoopback, board->port());
        ASSERT_NE(focus, nullptr);
        liveView(focus, ZH_MAGNIFICATION_HIGH);
        ZH_FocusRequest request{-1, 2.10f, 2.18f, -1, -1, 0};
        EXPECT_EQ(doFocusHighMag(focus, 0, &request), whole ? ZH_FOCUS_OK : ZH_FOCUS_FAILED);
        EXPECT_GT(request.resultMeasure, 0.0f);
        closeFocusControl(focus);
    }
}
