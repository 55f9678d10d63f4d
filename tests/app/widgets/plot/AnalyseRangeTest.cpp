/*
 * Checks the figures that cTrace::analyseRange leaves in the trace's cFitData: a straight-line
 * fit, its residuals, the extremes, the average and the slope over an x range. Each test samples a
 * simple function, analyses a range and compares the results with values worked out by hand. The y
 * unit decides whether values are used as they are (1) or in decibels (0), and a reciprocal x unit
 * makes the fit run on converted x values. Range ends between samples are interpolated.
 */
#include "PlotConstants.h"
#include "cFitData.h"
#include "cTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {
// Samples f at n evenly spaced x values from x0 on. The x unit is fixed at 0, so the reciprocal
// test has to build its trace itself.
cTrace sampled(int n, const std::function<double(double)>& f, int unitsY, double x0 = 0,
               double dx = 1)
{
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = x0 + i * dx;
        y[i] = f(x[i]);
    }
    return cTrace("T", Qt::white, n, x.data(), y.data(), 0, unitsY);
}
}

TEST(AnalyseRange, StraightLineGivesItsSlopeAndNoResiduals)
{
    cTrace t = sampled(11, [](double x) { return 2 * x + 1; }, 1);
    t.analyseRange(1.5, 8.5);
    const cFitData& f = *t.fit();
    EXPECT_DOUBLE_EQ(f.minX(), 1.5);
    EXPECT_DOUBLE_EQ(f.maxX(), 8.5);
    EXPECT_NEAR(f.alpha(), 2, 1e-12);
    EXPECT_NEAR(f.beta(), 1, 1e-12);
    EXPECT_EQ(f.gamma(), 0);
    EXPECT_NEAR(f.maxError(), 0, 1e-12);
    EXPECT_NEAR(f.p2pError(), 0, 1e-12);
    // The looser tolerance allows for the square root: a rounding error of 1e-12 in the squares
    // grows to 1e-6.
    EXPECT_NEAR(f.stdDev(), 0, 1e-6);
    // Ends 4 and 18 interpolated, raw points 5, 7 ... 17 between them.
    EXPECT_NEAR(f.average(), 11, 1e-12);
    EXPECT_DOUBLE_EQ(f.minValueY(), 4);
    EXPECT_DOUBLE_EQ(f.minValueX(), 1.5);
    EXPECT_DOUBLE_EQ(f.maxValueY(), 18);
    EXPECT_DOUBLE_EQ(f.maxValueX(), 8.5);
    // The slope is the rise over the whole range, 18 - 4 = 14, whereas alpha is the rise per unit
    // of x.
    EXPECT_NEAR(f.slope(), 14, 1e-12);
    EXPECT_NEAR(f.slopeStartY(), 4, 1e-12);
    EXPECT_NEAR(f.slopeEndY(), 18, 1e-12);
    EXPECT_EQ(f.powerIntegral(), 0);
}

TEST(AnalyseRange, ResidualsOfACurve)
{
    // y = x^2 at x = 0, 1, 2: line 2x - 1/3, residuals 1/3, -2/3, 1/3.
    cTrace t = sampled(3, [](double x) { return x * x; }, 1);
    t.analyseRange(0, 2);
    const cFitData& f = *t.fit();
    EXPECT_NEAR(f.alpha(), 2, 1e-12);
    EXPECT_NEAR(f.beta(), -1.0 / 3, 1e-12);
    EXPECT_NEAR(f.maxPositiveError(), 1.0 / 3, 1e-12);
    EXPECT_NEAR(f.maxNegativeError(), -2.0 / 3, 1e-12);
    // The largest error keeps its sign: -2/3 wins over 1/3 by magnitude. The peak-to-peak error is
    // the distance between the two, 1/3 + 2/3 = 1.
    EXPECT_NEAR(f.maxError(), -2.0 / 3, 1e-12);
    EXPECT_NEAR(f.p2pError(), 1, 1e-12);
    // The sum of squares is divided by one less than the number of points, here 2 for 3 points.
    EXPECT_NEAR(f.stdDev(), std::sqrt((1.0 / 9 + 4.0 / 9 + 1.0 / 9) / 2), 1e-12);
}

TEST(AnalyseRange, EndsBetweenTheSameTwoPointsAreATwoPointStretch)
{
    cTrace t = sampled(6, [](double x) { return x * x; }, 1);
    t.analyseRange(3.2, 3.7);
    const cFitData& f = *t.fit();
    // Both ends interpolated between (3, 9) and (4, 16).
    EXPECT_NEAR(f.alpha(), 7, 1e-9);
    EXPECT_NEAR(f.maxPositiveError(), 0, 1e-9);
    EXPECT_NEAR(f.maxNegativeError(), 0, 1e-9);
    EXPECT_NEAR(f.stdDev(), 0, 1e-6);
    // Interpolation follows the chord, giving 10.4 at x = 3.2, and not the curve, which would give
    // 10.24.
    EXPECT_NEAR(f.minValueY(), 9 + 7 * 0.2, 1e-9);
    EXPECT_NEAR(f.maxValueY(), 9 + 7 * 0.7, 1e-9);
}

TEST(AnalyseRange, DecibelsHaveAFloorOfMinus90)
{
    cTrace zero = sampled(5, [](double) { return 0.0; }, 0);
    zero.analyseRange(0.5, 3.5);
    // The logarithm of zero has no finite value, so zero samples are reported at the floor.
    EXPECT_EQ(zero.fit()->average(), -90);
    EXPECT_EQ(zero.fit()->minValueY(), -90);
    EXPECT_EQ(zero.fit()->maxValueY(), -90);

    cTrace power = sampled(5, [](double x) { return std::pow(10.0, x); }, 0);
    power.analyseRange(0, 4);
    EXPECT_NEAR(power.fit()->alpha(), 10, 1e-9); // 10 dB per decade
    EXPECT_NEAR(power.fit()->maxValueY(), 40, 1e-9);
    EXPECT_NEAR(power.fit()->minValueY(), 0, 1e-9);
    // The average is taken over the linear values and converted afterwards: 11111 / 5 is about
    // 33.5 dB. Averaging the decibel values 0 to 40 would give 20.
    EXPECT_NEAR(power.fit()->average(), 10 * std::log10(11111.0 / 5), 1e-9);
}

TEST(AnalyseRange, FallingStretchInLinearUnitsReportsNoSlope)
{
    cTrace t = sampled(11, [](double x) { return 10 - x; }, 1);
    t.analyseRange(2, 6);
    EXPECT_NEAR(t.fit()->alpha(), -1, 1e-12);
    // The ends at 8 and 4 would give -4, but a fall in linear units is reported as 0. Alpha and
    // the two end values still show the fall.
    EXPECT_EQ(t.fit()->slope(), 0);
    EXPECT_NEAR(t.fit()->slopeStartY(), 8, 1e-12);
    EXPECT_NEAR(t.fit()->slopeEndY(), 4, 1e-12);

    // In dB the falling slope stays negative.
    cTrace db = sampled(5, [](double x) { return std::pow(10.0, -x); }, 0);
    db.analyseRange(0, 4);
    EXPECT_NEAR(db.fit()->slope(), -40, 1e-9);
}

TEST(AnalyseRange, ReciprocalUnitsFitTheConvertedScale)
{
    // y = c / x is a straight line y = X on the converted scale X = c / x.
    const double c = plot::kReciprocalScale;
    std::vector<double> x = {400, 500, 600, 800, 1000}, y;
    for (double v : x)
        y.push_back(c / v);
    cTrace t("T", Qt::white, 5, x.data(), y.data(), 1, 1);
    t.analyseRange(t.firstX(), t.lastX());
    EXPECT_NEAR(t.fit()->alpha(), 1, 1e-9);
    EXPECT_NEAR(t.fit()->beta(), 0, 1e-6);
    EXPECT_NEAR(t.fit()->maxValueX(), c / 400, 1e-9);
    EXPECT_NEAR(t.fit()->minValueX(), c / 1000, 1e-9);
    // Conversion reverses the order, so the largest raw x, 1000, becomes the lower end of the
    // fitted range.
    EXPECT_DOUBLE_EQ(t.fit()->minX(), c / 1000);
}

TEST(AnalyseRange, RangesOutsideOrEmptyLeaveThePreviousFit)
{
    cTrace t = sampled(11, [](double x) { return 3 * x; }, 1);
    t.analyseRange(1, 9);
    // A valid fit is made first, so that a rejected range has something to leave untouched.
    const double alpha = t.fit()->alpha();
    const struct {
        double lo, hi;
    } bad[] = {{5, 5}, {6, 4}, {-1, 5}, {5, 10.5}, {NAN, 5}};
    for (const auto& r : bad) {
        t.analyseRange(r.lo, r.hi);
        EXPECT_EQ(t.fit()->alpha(), alpha);
        EXPECT_EQ(t.fit()->minX(), 1);
        EXPECT_EQ(t.fit()->maxX(), 9);
    }
}
