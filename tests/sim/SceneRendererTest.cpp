/*
 * Renders small scenes without a camera and checks grey levels and geometry at known pixels. Noise
 * is switched off wherever grey values or edges are measured, and switched on only to show that
 * the seed decides the picture. Lengths in micrometres go through umToPx(), so the expected
 * positions follow from the scene's scale.
 */
#include "SceneRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace zh::sim;

namespace {

// Averages a window whose x1 and y1 are excluded: 5 to 20 takes 15 pixels each way. It must hold
// at least one pixel, as the sum is divided by their number.
double meanIn(const std::vector<uint8_t>& img, int w, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            sum += img[static_cast<size_t>(y * w + x)];
            ++n;
        }
    return sum / n;
}

// Edge sharpness: largest step between neighbours along a row.
int maxStep(const std::vector<uint8_t>& img, int w, int y)
{
    int best = 0;
    for (int x = 1; x < w; ++x)
        best = std::max(best, std::abs(img[static_cast<size_t>(y * w + x)] - img[static_cast<size_t>(y * w + x - 1)]));
    return best;
}

} // namespace

TEST(SceneRenderer, DrawsCladdingCoreAndParticleAtScale)
{
    Scene s;
    s.width = 400;
    s.height = 300;
    s.nmPerPixel = 450;
    s.noiseSigma = 0;
    s.fibres.push_back({200, 150});
    // A dark 8 um spot 20 um right of the centre.
    s.particles.push_back({200 + s.umToPx(20), 150, 8, 40});
    auto img = render(s);
    ASSERT_EQ(img.size(), 400u * 300u);
    const double r = s.umToPx(125) / 2; // 138.9 px
    EXPECT_NEAR(meanIn(img, 400, 5, 5, 20, 20), 95, 1);           // ferrule
    EXPECT_NEAR(meanIn(img, 400, 198, 148, 202, 152), 185, 2);    // core
    EXPECT_NEAR(meanIn(img, 400, 200, 100, 210, 110), 170, 1);    // cladding
    // At 450 nm per pixel 20 um are 44.4 px, so the spot is centred near x = 244. Its 8 um are
    // about 18 px, which leaves the 4 by 4 window well inside.
    const int px = static_cast<int>(200 + s.umToPx(20));
    EXPECT_LT(meanIn(img, 400, px - 2, 148, px + 2, 152), 60);    // spot
    // The cladding edge lies at the radius: half-way grey there.
    const int edge = static_cast<int>(std::lround(200 + r));
    EXPECT_NEAR(img[static_cast<size_t>(150 * 400 + edge)], (170 + 95) / 2.0, 25);
}

TEST(SceneRenderer, DefocusBlursAndBrightnessScalesAndSeedRepeats)
{
    Scene s;
    s.width = 300;
    s.height = 200;
    s.fibres.push_back({150, 100});
    s.noiseSigma = 0;
    auto sharp = render(s);
    s.defocusMm = 0.2;
    auto blurred = render(s);
    // Row 100 runs through the fibre's centre and so crosses its edges, where blur flattens the
    // steps.
    EXPECT_GT(maxStep(sharp, 300, 100), 3 * maxStep(blurred, 300, 100));

    s.defocusMm = 0;
    s.brightness = 2.0;
    auto bright = render(s);
    // The core grey of 185 doubles to 370 and is held at 255 instead of wrapping round.
    EXPECT_EQ(bright[100 * 300 + 150], 255) << "saturates";
    EXPECT_NEAR(bright[5 * 300 + 5], 190, 1);

    s.brightness = 1.0;
    s.noiseSigma = 3;
    s.seed = 42;
    auto n1 = render(s), n2 = render(s);
    EXPECT_EQ(n1, n2);
    s.seed = 43;
    EXPECT_NE(render(s), n1);
}

TEST(SceneRenderer, FibreArrayIsLaidOutAtPitch)
{
    Scene s;
    s.nmPerPixel = 2250;
    size_t first = addFibreArray(s, 12, 1, 250, 1000, 700);
    ASSERT_EQ(s.fibres.size(), 12u);
    EXPECT_EQ(first, 0u);
    // 250 um at 2250 nm per pixel are 111.1 px. Twelve fibres have no middle one, so x = 1000
    // falls halfway between the sixth and the seventh.
    const double pitch = s.umToPx(250);
    EXPECT_NEAR(s.fibres[1].x - s.fibres[0].x, pitch, 1e-9);
    EXPECT_NEAR((s.fibres[5].x + s.fibres[6].x) / 2, 1000, 1e-9);
    // Twice the reference exposure gives a factor of 2, and 6.0206 dB gives another 2, since
    // 10^(6.0206 / 20) = 2.
    EXPECT_NEAR(brightnessFor(200, 6.0206, 100), 4.0, 1e-3);
}
