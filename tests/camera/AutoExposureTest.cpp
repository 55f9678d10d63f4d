// Auto-exposure: one step per getImage towards the ring's target grey.
#include "CameraFixture.h"

#include "NumText.h"

#include <cmath>

namespace {

std::vector<float> g_reports;
void onExposure(float exposure) { g_reports.push_back(exposure); }

// Mean grey of the ring between the radii (pixels) around the centre.
double ringMean(const std::vector<uint8_t>& image, int width, int height, double cx, double cy, double r0, double r1)
{
    double sum = 0;
    int n = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double d = std::hypot(x - cx, y - cy);
            if (d >= r0 && d <= r1) {
                sum += image[static_cast<size_t>(y) * width + x];
                ++n;
            }
        }
    return n ? sum / n : 0;
}

class AutoExposureFixture : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        g_reports.clear();
        camera = open();
        ASSERT_NE(camera, nullptr);
        ASSERT_EQ(startStream(camera, false, nullptr), ZH_CAMERA_OK);
    }

    Camera* camera = nullptr;
    std::vector<uint8_t> frame = std::vector<uint8_t>(3208 * 2200);
};

} // namespace

// The default scene: a fibre in the middle of the sensor, the ferrule
// around it at grey 95 times exposure / 10 ms. The ring from 70 to 100 um
// lies on the ferrule, so its brightness follows the exposure.
TEST_F(AutoExposureFixture, ReachesTheTargetAndEndsWithMinusOne)
{
    ASSERT_EQ(setAutoExposure(camera, true, 150.0f, -1, -1, 62.5f, 70.0f, 100.0f, 450.0f, onExposure), ZH_CAMERA_OK);
    int frames = 0;
    while ((g_reports.empty() || g_reports.back() > 0) && frames < 25) {
        ASSERT_EQ(getImage(camera, frame.data()), ZH_CAMERA_OK);
        ++frames;
    }
    ASSERT_GE(g_reports.size(), 3u);
    EXPECT_LE(g_reports.size(), 22u); // at most 21 steps, then the end
    EXPECT_EQ(g_reports.back(), -1.0f);
    for (size_t i = 1; i + 1 < g_reports.size(); ++i)
        EXPECT_GT(g_reports[i], g_reports[i - 1]); // the ring was too dark: longer each step
    EXPECT_EQ(ZHCameraContainer::instance().exposureHistoryCopy().size(), g_reports.size() - 1);

    // The centre was found on the fibre.
    EXPECT_NEAR(camera->acquisition->centerX, 1604, 3);
    EXPECT_NEAR(camera->acquisition->centerY, 1100, 3);
    // The last frame, taken with the last exposure written, is on target.
    const double mean = ringMean(frame, 3208, 2200, 1604, 1100, 70 / 0.45 + 11, 100 / 0.45 - 11);
    EXPECT_NEAR(mean, 150.0, 150.0 * 0.02 + 0.5);
    EXPECT_EQ(getExposureTime(camera), g_reports[g_reports.size() - 2]);

    // Auto-exposure has ended: no more steps, no more reports.
    const size_t reports = g_reports.size();
    ASSERT_EQ(getImage(camera, frame.data()), ZH_CAMERA_OK);
    EXPECT_EQ(g_reports.size(), reports);
}

TEST_F(AutoExposureFixture, ExposureAndGainStepTable)
{
    struct Case {
        const char* name;
        float exposure, gain, factor;
        float result;
        std::vector<std::string> writes;
    };
    const Case cases[] = {
        {"a step", 1000, 0, 1.25f, 1250, {"ExposureTime=1250"}},
        {"shorter", 1000, 2, 0.75f, 750, {"ExposureTime=750"}},
        // Steps whose product is not a float (1.1f is a little above 1.1)
        // reach no limit: the exposure alone is written.
        {"a step that rounds", 1000, 0, 1.1f, 1100, {"ExposureTime=1100"}},
        {"a step that rounds with gain", 700, 2, 1.1f, 770, {"ExposureTime=770"}},
        {"a shorter step that rounds", 3000, 0, 0.7f, 2100, {"ExposureTime=2100"}},
        // Capped at 1 s: the rest of the factor goes into the gain.
        {"upper limit", 900000, 0, 1.25f, 1000000, {"ExposureTime=1000000", "Gain=1.0231"}},
        {"upper limit with gain", 1000000, 2, 1.25f, 1000000, {"ExposureTime=1000000", "Gain=3.9382"}},
        // At the lower limit the gain cannot go below 0.
        {"lower limit", 2, 0, 0.25f, 1, {"ExposureTime=1"}},
    };
    auto& container = ZHCameraContainer::instance();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(setAutoExposure(camera, true, 150, -1, -1, 62.5f, 70, 100, 450, nullptr), ZH_CAMERA_OK);
        ASSERT_EQ(setExposureTime(camera, k.exposure), ZH_CAMERA_OK);
        ASSERT_EQ(setGainDb(camera, k.gain), ZH_CAMERA_OK);
        sim::clearFeatureWrites();
        EXPECT_EQ(container.autoExposureStep(*camera, k.factor), k.result);
        auto writes = sim::featureWrites(kSerial);
        for (auto& w : writes) // gains to four decimals
            if (w.rfind("Gain=", 0) == 0)
                w = "Gain=" + zh::platform::formatFixed(std::stod(w.substr(5)), 4);
        EXPECT_EQ(writes, k.writes);
    }

    // A value within 1 % of one tried already is not written again.
    ASSERT_EQ(setAutoExposure(camera, true, 150, -1, -1, 62.5f, 70, 100, 450, nullptr), ZH_CAMERA_OK);
    ASSERT_EQ(setExposureTime(camera, 800), ZH_CAMERA_OK);
    ASSERT_EQ(container.autoExposureStep(*camera, 1.25f), 1000.0f);
    sim::clearFeatureWrites();
    EXPECT_EQ(container.autoExposureStep(*camera, 1.005f), -1.0f);
    EXPECT_TRUE(sim::featureWrites(kSerial).empty());
    // The same for a step whose product rounds to its float.
    ASSERT_EQ(setExposureTime(camera, 1000), ZH_CAMERA_OK);
    ASSERT_EQ(container.autoExposureStep(*camera, 1.1f), 1100.0f);
    ASSERT_EQ(setExposureTime(camera, 1000), ZH_CAMERA_OK);
    sim::clearFeatureWrites();
    EXPECT_EQ(container.autoExposureStep(*camera, 1.1f), -1.0f);
    EXPECT_TRUE(sim::featureWrites(kSerial).empty());

    // 21 steps, then the history is full.
    ASSERT_EQ(setAutoExposure(camera, true, 150, -1, -1, 62.5f, 70, 100, 450, nullptr), ZH_CAMERA_OK);
    ASSERT_EQ(setExposureTime(camera, 100), ZH_CAMERA_OK);
    for (int i = 0; i < 21; ++i)
        EXPECT_GT(container.autoExposureStep(*camera, 1.1f), 0.0f) << i;
    EXPECT_EQ(container.autoExposureStep(*camera, 1.1f), -1.0f);
}

TEST_F(AutoExposureFixture, TheWindowDecidesWhetherAStepIsMade)
{
    // Off: no report, no exposure written.
    sim::clearFeatureWrites();
    ASSERT_EQ(getImage(camera, frame.data()), ZH_CAMERA_OK);
    EXPECT_TRUE(g_reports.empty());
    EXPECT_TRUE(sim::featureWrites(kSerial).size() == 1u); // the software trigger only

    // No caller buffer: auto-exposure ends without a report.
    ASSERT_EQ(setAutoExposure(camera, true, 150, -1, -1, 62.5f, 70, 100, 450, onExposure), ZH_CAMERA_OK);
    ASSERT_EQ(getImage(camera, nullptr), ZH_CAMERA_OK);
    EXPECT_FALSE(camera->acquisition->autoExposure);
    EXPECT_TRUE(g_reports.empty());

    // Centre to be found but no cladding radius: ends without a report.
    ASSERT_EQ(setAutoExposure(camera, true, 150, -1, -1, 0.0f, 70, 100, 450, onExposure), ZH_CAMERA_OK);
    ASSERT_EQ(getImage(camera, frame.data()), ZH_CAMERA_OK);
    EXPECT_FALSE(camera->acquisition->autoExposure);
    EXPECT_TRUE(g_reports.empty());

    // A scale of 0 nm per pixel gives no window.
    ASSERT_EQ(setAutoExposure(camera, true, 150, -1, -1, 62.5f, 70, 100, 0.0f, onExposure), ZH_CAMERA_OK);
    ASSERT_EQ(getImage(camera, frame.data()), ZH_CAMERA_OK);
    EXPECT_FALSE(camera->acquisition->autoExposure);
    EXPECT_TRUE(g_reports.empty());

    // The ring already on target (the ferrule's 95): a report of -1.
    ASSERT_EQ(setAutoExposure(camera, true, 95, 1604, 1100, 62.5f, 70, 100, 450, onExposure), ZH_CAMERA_OK);
    ASSERT_EQ(getImage(camera, frame.data()), ZH_CAMERA_OK);
    EXPECT_EQ(g_reports, std::vector<float>{-1.0f});
    EXPECT_FALSE(camera->acquisition->autoExposure);
}

TEST_F(AutoExposureFixture, WithoutACladdingTheCentreIsTheMiddleOfTheFrame)
{
    ASSERT_EQ(stopStream(camera), ZH_CAMERA_OK);
    sim::setSceneProvider([](const sim::FrameRequest&) {
        zh::sim::Scene s = sim::defaultScene();
        s.fibres.clear();
        return s;
    });
    ASSERT_EQ(setCropWindow(camera, 0, 0, 640, 480), ZH_CAMERA_OK);
    ASSERT_EQ(startStream(camera, false, nullptr), ZH_CAMERA_OK);
    ASSERT_EQ(setAutoExposure(camera, true, 150, -1, -1, 62.5f, 20, 40, 450, onExposure), ZH_CAMERA_OK);
    ASSERT_EQ(getImage(camera, frame.data()), ZH_CAMERA_OK);
    EXPECT_EQ(camera->acquisition->centerX, 320.0f);
    EXPECT_EQ(camera->acquisition->centerY, 240.0f);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_GT(g_reports[0], 10000.0f); // the ferrule (95) is darker than 150
    sim::setSceneProvider(nullptr);
}

TEST_F(AutoExposureFixture, SetAutoExposureOnOneCameraClearsTheSharedHistory)
{
    auto& container = ZHCameraContainer::instance();
    ASSERT_EQ(setAutoExposure(camera, true, 150, -1, -1, 62.5f, 70, 100, 450, nullptr), ZH_CAMERA_OK);
    ASSERT_GT(container.autoExposureStep(*camera, 1.25f), 0.0f);
    EXPECT_EQ(container.exposureHistoryCopy().size(), 1u);
    ASSERT_EQ(setAutoExposure(camera, false, 150, -1, -1, 62.5f, 70, 100, 450, nullptr), ZH_CAMERA_OK);
    EXPECT_TRUE(container.exposureHistoryCopy().empty());
}
