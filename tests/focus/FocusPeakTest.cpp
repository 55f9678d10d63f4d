// Peak estimation after each pass and the polynomial fit it uses.
#include "FocusPeak.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Trigger j lies j * step mm from the pass' start.
TriggerTravel evenTravel(float step)
{
    return [step](int j) { return static_cast<float>(j) * step; };
}

struct Outcome {
    PeakResult result;
    float start, stop;
};

Outcome estimate(const std::vector<float>& samples, float start, float stop, int table, bool keepThird = false,
                 const TriggerTravel& travel = evenTravel(0.01f))
{
    Outcome o{{}, start, stop};
    o.result = computeStartStop(samples, o.start, o.stop, table, keepThird, travel);
    return o;
}

// A downward parabola over the indices with its vertex at jv.
std::vector<float> parabola(int n, double jv, double top = 100, double curvature = 0.5)
{
    std::vector<float> s;
    for (int j = 0; j < n; ++j)
        s.push_back(static_cast<float>(top - curvature * (j - jv) * (j - jv)));
    return s;
}

} // namespace

TEST(PolyFit, RecoversPolynomialsExactly)
{
    std::vector<FocusEntry> quadratic, line;
    for (int j = 2; j < 9; ++j) {
        quadratic.push_back({j, static_cast<float>(3 - 0.5 * j + 0.25 * j * j)});
        line.push_back({j, static_cast<float>(-1 + 2 * j)});
    }
    const std::vector<float> c2 = polyFit(quadratic, 2);
    ASSERT_EQ(c2.size(), 3u);
    EXPECT_NEAR(c2[0], 3, 1e-4);
    EXPECT_NEAR(c2[1], -0.5, 1e-4);
    EXPECT_NEAR(c2[2], 0.25, 1e-5);
    const std::vector<float> c1 = polyFit(line, 1);
    ASSERT_EQ(c1.size(), 2u);
    EXPECT_NEAR(c1[0], -1, 1e-5);
    EXPECT_NEAR(c1[1], 2, 1e-5);
}

TEST(PolyFit, NormalEquationsAndEliminationWithRowExchange)
{
    // x = 0, 1, 2 and y = 1, 3, 7: power sums 3, 3, 5, 9, 17 and 11, 17, 31.
    const auto a = polyNormalEquations({0, 1, 2}, {1, 3, 7}, 2);
    const std::vector<std::vector<double>> expected = {{3, 3, 5, 11}, {3, 5, 9, 17}, {5, 9, 17, 31}};
    EXPECT_EQ(a, expected);
    const std::vector<double> c = solveGaussian(a);
    EXPECT_NEAR(c[0], 1, 1e-12);
    EXPECT_NEAR(c[1], 1, 1e-12);
    EXPECT_NEAR(c[2], 1, 1e-12);
    // A zero on the diagonal needs the exchange with the larger row below.
    const std::vector<double> x = solveGaussian({{0, 1, 2}, {1, 0, 3}});
    EXPECT_DOUBLE_EQ(x[0], 3);
    EXPECT_DOUBLE_EQ(x[1], 2);
}

TEST(PeakEstimate, FewUsableSamples)
{
    // No usable sample: the middle of the window, no measure, window kept.
    for (int table : {0, 1, 2}) {
        const Outcome o = estimate({-1, -1, -1}, 1.0f, 2.0f, table);
        EXPECT_FLOAT_EQ(o.result.position, 1.5f);
        EXPECT_EQ(o.result.measure, 0.0f);
        EXPECT_EQ(o.result.usable, 0);
        EXPECT_EQ(o.start, 1.0f);
        EXPECT_EQ(o.stop, 2.0f);
    }
    // One sample whose trigger lies 0.4 mm from the start, inside and beyond the window.
    Outcome o = estimate({-1, 5.0f}, 1.0f, 2.0f, 2, false, [](int) { return 0.4f; });
    EXPECT_FLOAT_EQ(o.result.position, 1.4f);
    EXPECT_EQ(o.result.measure, 5.0f);
    o = estimate({-1, 5.0f}, 1.0f, 2.0f, 2, false, [](int) { return 1.2f; });
    EXPECT_FLOAT_EQ(o.result.position, 1.5f);
    EXPECT_EQ(o.result.measure, 0.0f);
    // Two of equal measure: the second one; zero measures do not count.
    o = estimate({0, 7.0f, 0, 7.0f}, 1.0f, 2.0f, 1);
    EXPECT_FLOAT_EQ(o.result.position, 1.03f);
    EXPECT_EQ(o.result.usable, 2);
    // A downward pass: positions lie below the start.
    o = estimate({-1, -1, 9.0f}, 2.0f, 1.0f, 2, false, [](int j) { return 0.1f * static_cast<float>(j); });
    EXPECT_FLOAT_EQ(o.result.position, 1.8f);
}

TEST(PeakEstimate, CoarsePassNarrowsAboutTheSampleAboveTheTrend)
{
    // A rising trend with a bump at index 6 that is not the largest sample.
    std::vector<float> s;
    for (int j = 0; j < 12; ++j)
        s.push_back(10.0f + static_cast<float>(j));
    s[6] += 4.0f; // 20, above the line by 4; the largest sample is 21 at index 11
    const Outcome o = estimate(s, 1.0f, 2.1f, 0);
    // Neighbours 5 (15) and 7 (17); the window grows towards 8 (18).
    // start = pos 5 moved halfway to pos 6, stop = pos 8 moved halfway to pos 6.
    EXPECT_FLOAT_EQ(o.start, 1.055f);
    EXPECT_FLOAT_EQ(o.stop, 1.07f);
    EXPECT_FLOAT_EQ(o.result.position, (1.055f + 1.07f) / 2);
    EXPECT_EQ(o.result.measure, 0.0f);
    // A symmetric peak: the straight line that replaces the concave fit lies
    // furthest below the peak sample itself.
    const Outcome flat = estimate(parabola(9, 4.0), 0.0f, 0.08f, 0);
    EXPECT_NEAR(flat.start, 0.03 + 0.005, 1e-6);
    EXPECT_NEAR(flat.stop, 0.05 - 0.005, 1e-6);
}

TEST(PeakEstimate, MediumPassWithThePeakAtTheFirstSample)
{
    // Falling samples: the peak is entry 0 and its window entries 0 and 1.
    const Outcome o = estimate({50, 40, 30, 20, 10}, 1.0f, 1.05f, 1);
    // start = 1.0 moved one sample step (0.01) before the first entry, then
    // pulled two thirds of the way to the peak at 1.0; stop = 1.01 pulled a
    // third of the way to it.
    EXPECT_NEAR(o.start, 0.99f + 2 * 0.01f / 3, 1e-6);
    EXPECT_NEAR(o.stop, 1.01f - 0.01f / 3, 1e-6);
    EXPECT_FLOAT_EQ(o.result.position, (o.start + o.stop) / 2);
    EXPECT_EQ(o.result.measure, 0.0f);
}

TEST(PeakEstimate, FinePassFitsTheBestSamples)
{
    // A parabola with its vertex between samples: the fit over the kept
    // samples finds it; the window becomes their first and last trigger.
    struct Case {
        int n;
        bool keepThird;
        int kept;
    } cases[] = {{12, true, 4}, {30, true, 10}, {7, true, 3}, {12, false, 3}, {30, false, 3}};
    for (const Case& c : cases) {
        const double jv = c.n / 2 + 0.3;
        const Outcome o = estimate(parabola(c.n, jv, 100, 0.01), 1.0f, 1.0f + 0.01f * c.n, 2, c.keepThird);
        EXPECT_NEAR(o.result.position, 1.0 + 0.01 * jv, 2e-4) << c.n;
        EXPECT_NEAR(o.result.measure, 100, 1e-3) << c.n;
        EXPECT_NEAR(o.stop - o.start, 0.01 * (c.kept - 1), 1e-5) << c.n << (c.keepThird ? " third" : " three");
    }
    // A fit that opens upward, or a vertex outside the kept samples, gives the best sample.
    std::vector<float> v = {10, 9, 5, 4, 5, 9, 12};
    Outcome o = estimate(v, 1.0f, 1.07f, 2);
    EXPECT_FLOAT_EQ(o.result.position, 1.06f);
    EXPECT_EQ(o.result.measure, 12.0f);
    EXPECT_EQ(o.stop, 1.07f);
    o = estimate({1, 2, 3, 4, 5, 6}, 1.0f, 1.06f, 2);
    EXPECT_FLOAT_EQ(o.result.position, 1.05f);
    EXPECT_EQ(o.result.measure, 6.0f);
}
