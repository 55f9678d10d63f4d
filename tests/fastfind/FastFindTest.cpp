// The exports the camera and focus libraries call without a handle: the
// fast cladding find and the saturation offset of the auto-exposure, and
// the crop they share with the localisation analyser.
#include "CladdingCircles.h"
#include "FitTestSupport.h"
#include "ZHImageEngine.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <vector>

namespace {

// A grey frame: value inside radius r1, ring up to r2, outside; drawn the
// way the engine draws its mask.
std::vector<uint8_t> ringFrame(int w, int h, cv::Point c, int r1, int r2, uint8_t inside, uint8_t ring,
                               uint8_t outside)
{
    cv::Mat m(h, w, CV_8UC1, cv::Scalar(outside));
    cv::circle(m, c, r2, cv::Scalar(ring), cv::FILLED, cv::LINE_8);
    cv::circle(m, c, r1, cv::Scalar(inside), cv::FILLED, cv::LINE_8);
    return std::vector<uint8_t>(m.data, m.data + m.total());
}

} // namespace

TEST(SaturationOffset, StepTowardsTheTargetByRingMean)
{
    struct Case {
        uint8_t ring;
        float target;
        float offset;
    } cases[] = {
        {100, 100, 0},  // on target
        {101, 100, 0},  // within 2 %
        {200, 100, -64}, // step bounded to 64
        {110, 100, -10},
        {97, 100, 3},
        {99, 102, 3},
        {39, 39.9f, 1}, // below 98 % but within one grey level: at least 1
    };
    const cv::Point c(160, 120);
    for (const Case& k : cases) {
        // Only the ring between 100 and 200 px counts: the mask keeps 11 px
        // inside the radii given.
        auto px = ringFrame(320, 240, c, 100, 200, 5, k.ring, 250);
        EXPECT_EQ(getImageSaturationOffset(px.data(), 320, 240, 160.0f, 120.0f, 89.0f, 211.0f, k.target), k.offset)
            << int(k.ring) << " against " << k.target;
    }

    // A checkerboard of 99 and 100: a mean of 99.5 is on a target of 100.
    cv::Mat board(240, 320, CV_8UC1);
    for (int y = 0; y < board.rows; ++y)
        for (int x = 0; x < board.cols; ++x)
            board.at<uint8_t>(y, x) = (x + y) % 2 ? 99 : 100;
    EXPECT_EQ(getImageSaturationOffset(board.data, 320, 240, 160.0f, 120.0f, 20.0f, 110.0f, 100.0f), 0.0f);
}

TEST(SaturationOffset, EmptyRingCountsAsBlack)
{
    auto px = ringFrame(320, 240, cv::Point(160, 120), 50, 100, 200, 200, 200);
    // Outer radius at most inner + 22: no pixel between the two discs.
    EXPECT_EQ(getImageSaturationOffset(px.data(), 320, 240, 160.0f, 120.0f, 60.0f, 82.0f, 30.0f), 30.0f);
    EXPECT_EQ(getImageSaturationOffset(px.data(), 320, 240, 160.0f, 120.0f, 60.0f, 82.0f, 200.0f), 64.0f);
    // Negative radii draw nothing; a null image has a black ring.
    EXPECT_EQ(getImageSaturationOffset(px.data(), 320, 240, 160.0f, 120.0f, -50.0f, 5.0f, 12.7f), 12.0f);
    EXPECT_EQ(getImageSaturationOffset(nullptr, 320, 240, 160.0f, 120.0f, 60.0f, 150.0f, 30.0f), 30.0f);
}

TEST(CropAroundBox, GrowsAboutTheCentreWithEvenRoundingAndClampsToTheImage)
{
    const cv::Mat image(480, 640, CV_8UC1, cv::Scalar(0));
    struct Case {
        cv::Rect box;
        float margin;
        cv::Rect crop;
    } cases[] = {
        {{100, 100, 50, 40}, 1.15f, {96, 97, 58, 46}},
        // 7 x 1.5 = 10.5 rounds to 10 on both sides.
        {{100, 100, 14, 14}, 1.5f, {97, 97, 20, 20}},
        // Cut at the right and bottom border (the last column and row stay out).
        {{600, 440, 60, 60}, 1.15f, {596, 436, 43, 43}},
        // Wholly outside: nothing.
        {{-50, -50, 20, 20}, 1.15f, {0, 0, 0, 0}},
    };
    for (const Case& k : cases) {
        cv::Point offset(-1, -1);
        cv::Mat crop = zh::engine::cropAroundBox(image, k.box, k.margin, offset);
        EXPECT_EQ(cv::Rect(offset.x, offset.y, crop.cols, crop.rows), k.crop) << k.box;
    }
}

namespace {

struct FindCase {
    const char* name;
    int width, height;
    double nmPerPixel;
    double cx, cy;
    cv::Rect roi;
};

class FastCladdingFindCase : public ::testing::TestWithParam<FindCase> {};

} // namespace

TEST_P(FastCladdingFindCase, FindsCentreAndRadius)
{
    const FindCase k = GetParam();
    zh::sim::Scene scene = endFace(k.width, k.height, k.nmPerPixel);
    addFibre(scene, k.cx, k.cy);
    const std::vector<uint8_t> px = zh::sim::render(scene);
    const double radius = scene.umToPx(62.5);
    float x = -1, y = -1;
    // The caller's idea of the radius is 1 % off.
    const float found = fastCladdingFind(px.data(), uint16_t(k.width), uint16_t(k.height), uint16_t(k.roi.x),
                                         uint16_t(k.roi.y), uint16_t(k.roi.width), uint16_t(k.roi.height),
                                         float(radius * 1.01), &x, &y);
    EXPECT_NEAR(found, radius, radius * 0.02);
    // The Hough centre is good to about a pixel of the reduced region.
    const double reducedPixel = k.roi.width > 320 ? k.roi.width / 320.0 : 1.0;
    EXPECT_NEAR(x, k.cx, 0.5 + reducedPixel);
    EXPECT_NEAR(y, k.cy, 0.5 + reducedPixel);
}

// No reduction (300 wide), halved bilinearly (640), reduced by 0.32 with
// nearest neighbours (1000), and a tall narrow region that is not reduced.
INSTANTIATE_TEST_SUITE_P(
    Regions, FastCladdingFindCase,
    ::testing::Values(FindCase{"lowMag", 640, 480, 2250.0, 301.4, 228.7, {150, 80, 300, 300}},
                      FindCase{"halved", 1280, 960, 450.0, 652.3, 471.6, {320, 160, 640, 640}},
                      FindCase{"nearest", 1280, 960, 450.0, 611.8, 497.2, {100, 0, 1000, 960}},
                      FindCase{"tall", 1280, 960, 900.0, 402.6, 488.1, {250, 20, 310, 920}}),
    [](const ::testing::TestParamInfo<FindCase>& i) { return std::string(i.param.name); });

TEST(FastCladdingFind, NothingFoundLeavesTheOutputsAlone)
{
    zh::sim::Scene scene = endFace(640, 480, 2250.0);
    addFibre(scene, 320.0, 240.0);
    const std::vector<uint8_t> px = zh::sim::render(scene);
    const float r = float(scene.umToPx(62.5));
    float x = 7, y = 8;
    // A region beyond the image moves to its last column and row: one pixel.
    EXPECT_EQ(fastCladdingFind(px.data(), 640, 480, 5000, 5000, 300, 300, r, &x, &y), 0.0f);
    // A region that misses the fibre, an empty region, no image.
    EXPECT_EQ(fastCladdingFind(px.data(), 640, 480, 0, 0, 100, 100, r, &x, &y), 0.0f);
    EXPECT_EQ(fastCladdingFind(px.data(), 640, 480, 100, 100, 0, 300, r, &x, &y), 0.0f);
    EXPECT_EQ(fastCladdingFind(nullptr, 640, 480, 0, 0, 640, 480, r, &x, &y), 0.0f);
    // An expected radius far from the fibre's.
    EXPECT_EQ(fastCladdingFind(px.data(), 640, 480, 0, 0, 640, 480, r * 1.5f, &x, &y), 0.0f);
    EXPECT_EQ(x, 7.0f);
    EXPECT_EQ(y, 8.0f);
}

// The reduced region maps back pixel centre to pixel centre: over centres
// spread evenly across one reduced pixel (eight steps each way) the mean
// error stays within 0.35 px in both directions, for an unreduced region, a
// halved one (bilinear) and one reduced by 0.32 (nearest neighbours).
// Mapped back as x / scale they lay 0.56 px to the left (halved) and 0.76 px
// to the right (0.32).
TEST(FastCladdingFind, ReducedRegionsMapCentresWithoutBias)
{
    struct Reduction {
        int width, height;
        double nmPerPixel;
        cv::Rect roi;
        double step; // one reduced pixel, in pixels of the frame
    };
    for (const Reduction& k : {Reduction{640, 480, 2250.0, {150, 80, 300, 300}, 1.0},
                               Reduction{1280, 960, 450.0, {320, 160, 640, 640}, 2.0},
                               Reduction{1280, 960, 450.0, {100, 0, 1000, 960}, 1000.0 / 320.0}}) {
        double ex = 0, ey = 0;
        int n = 0;
        for (int i = 0; i < 8; ++i) {
            for (int j = 0; j < 8; ++j) {
                const double cx = k.roi.x + k.roi.width * 0.5 + 3.0 + k.step * i / 8.0;
                const double cy = k.roi.y + k.roi.height * 0.5 - 2.0 + k.step * j / 8.0;
                zh::sim::Scene scene = endFace(k.width, k.height, k.nmPerPixel);
                addFibre(scene, cx, cy);
                const std::vector<uint8_t> px = zh::sim::render(scene);
                float x = -1, y = -1;
                const float r = fastCladdingFind(px.data(), uint16_t(k.width), uint16_t(k.height), uint16_t(k.roi.x),
                                                 uint16_t(k.roi.y), uint16_t(k.roi.width), uint16_t(k.roi.height),
                                                 float(scene.umToPx(62.5)), &x, &y);
                ASSERT_GT(r, 0.0f) << k.roi << " " << i << " " << j;
                ex += x - cx;
                ey += y - cy;
                ++n;
            }
        }
        EXPECT_LT(std::fabs(ex / n), 0.35) << k.roi;
        EXPECT_LT(std::fabs(ey / n), 0.35) << k.roi;
    }
}
