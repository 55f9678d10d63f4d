/*
 * Checks the threshold curves and the plane filters on synthetic planes with known results. Plane
 * supplies the memory behind a FitPlane header; a test writes pixels through it, calls a filter
 * and reads header and pixels back. Some output planes are filled beforehand with a value such as
 * -1 or -9, so that what a filter wrote can be told from what it left alone. The last test uses
 * the planes of a FitContext instead: loading, edge detection and suppression run in that order,
 * each working on planes the step before has filled.
 */
#include "FitPlaneFilters.h"
#include "FitThresholds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// A free-standing plane of w x h pixels.
struct Plane {
    // Header and pixels share one block: the first four elements hold the header and the pixels
    // follow, so the 4 below has to match the size of FitPlane.
    std::vector<int32_t> memory;
    explicit Plane(int w, int h, int32_t fill = 0, int capacity = 0)
        : memory(4 + static_cast<size_t>(capacity > 0 ? capacity : w * h), fill)
    {
        FitPlane* p = get();
        p->width = w;
        p->height = h;
        p->nmPerPixel = 450.0f;
        p->marker = 7;
    }
    FitPlane* get() { return reinterpret_cast<FitPlane*>(memory.data()); }
    // The row stride is the width now in the header, so after a crop or a halving the same x and y
    // address the new, smaller layout.
    int32_t& at(int x, int y) { return get()->pixels()[y * get()->width + x]; }
};

TEST(FitThresholds, CurvesAtTheirWorkedValues)
{
    struct Case {
        int (*curve)(float, int);
        float s;
        int type;
        int expected;
    } cases[] = {
        {fitDefectThreshold, 0.5f, 128, 36},   {fitFerruleThreshold, 0.5f, 128, 140},
        {fitScratchThreshold, 0.5f, 128, 13},  {fitDefectThreshold, 0.0f, 128, 109},
        {fitFerruleThreshold, 1.0f, 128, 41},  {fitScratchThreshold, 1.0f, 128, 5},
        {fitDefectThreshold, 0.0f, 2, 118},    {fitDefectThreshold, 1.0f, 2, 21},
        {fitDefectThreshold, 0.0f, 4, 83},     {fitFerruleThreshold, 0.0f, 8, 248},
        {fitDefectThreshold, 0.0f, 32, 96},    {fitScratchThreshold, 0.5f, 32, 12},
        {fitScratchThreshold, 0.0f, 64, 5},    {fitFerruleThreshold, 1.0f, 0, 33},
        {fitDefectThreshold, 0.0f, 0, 58},     {fitScratchThreshold, 0.0f, 999, 12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.curve(c.s, c.type), c.expected) << "s " << c.s << " type " << c.type;
}

TEST(FitThresholds, SensitivityIsClampedToZeroToOne)
{
    for (int type : {2, 4, 8, 16, 32, 64, 128, 0}) {
        for (auto curve : {fitDefectThreshold, fitFerruleThreshold, fitScratchThreshold}) {
            EXPECT_EQ(curve(-0.4f, type), curve(0.0f, type)) << type;
            EXPECT_EQ(curve(1.7f, type), curve(1.0f, type)) << type;
            // NaN compares false with every number, so a clamp made of plain comparisons could let
            // it through; it has to count as 0.
            EXPECT_EQ(curve(NAN, type), curve(0.0f, type)) << type;
        }
    }
}

TEST(FitPlaneFilters, ClearBorderLeavesTooNarrowPlanes)
{
    Plane p(5, 9, 3);
    // A border of 3 on both sides needs 6 columns and the plane has 5, so nothing is cleared.
    fitClearBorder(p.get(), 3);
    for (int i = 0; i < 45; ++i)
        EXPECT_EQ(p.get()->pixels()[i], 3);
    // A border of 2 leaves column 2 and rows 2 to 6 of the 5 x 9 plane.
    fitClearBorder(p.get(), 2);
    EXPECT_EQ(p.at(2, 4), 3);
    EXPECT_EQ(p.at(1, 4), 0);
    EXPECT_EQ(p.at(2, 1), 0);
    EXPECT_EQ(p.at(2, 7), 0);
}

TEST(FitPlaneFilters, CropAcceptsTheFullWidthAndRefusesOneMore)
{
    Plane src(6, 4);
    for (int i = 0; i < 24; ++i)
        src.get()->pixels()[i] = i;
    Plane dst(6, 4, -9);
    dst.get()->marker = 42;
    // The bounds are half-open: columns 2 to 5 and rows 1 to 2. Pixel (0, 0) comes from source (2,
    // 1), 1 * 6 + 2 = 8, and (3, 1) from source (5, 2), 2 * 6 + 5 = 17.
    EXPECT_EQ(fitCropPlane(src.get(), dst.get(), 2, 6, 1, 3), 0);
    EXPECT_EQ(dst.get()->width, 4);
    EXPECT_EQ(dst.get()->height, 2);
    EXPECT_EQ(dst.get()->marker, 42);
    EXPECT_EQ(dst.at(0, 0), 8);
    EXPECT_EQ(dst.at(3, 1), 17);

    Plane untouched(6, 4, -9);
    // An end column beyond the width and a start behind its end are both refused before the
    // destination's header or pixels change.
    EXPECT_EQ(fitCropPlane(src.get(), untouched.get(), 2, 7, 1, 3), -1);
    EXPECT_EQ(fitCropPlane(src.get(), untouched.get(), 3, 2, 0, 1), -1);
    EXPECT_EQ(untouched.get()->width, 6);
    EXPECT_EQ(untouched.at(0, 0), -9);
}

TEST(FitPlaneFilters, HalvingOddSizesAndNegativeSumsInPlace)
{
    Plane p(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            p.at(x, y) = x + 10 * y;
    // Top-left block sums to -5: shifts towards minus infinity.
    p.at(0, 0) = -2;
    p.at(1, 0) = -1;
    p.at(0, 1) = -1;
    p.at(1, 1) = -1;
    // Source and destination are the same plane. The odd fifth row and column are dropped, and -5
    // >> 2 gives -2 where a division would give -1.
    EXPECT_EQ(fitHalvePlane(p.get(), p.get()), 0);
    EXPECT_EQ(p.get()->width, 2);
    EXPECT_EQ(p.get()->height, 2);
    EXPECT_FLOAT_EQ(p.get()->nmPerPixel, 900.0f);
    EXPECT_EQ(p.get()->marker, 7);
    EXPECT_EQ(p.get()->pixels()[0], -2);
    EXPECT_EQ(p.get()->pixels()[1], (2 + 3 + 12 + 13) >> 2);
    // Rows are packed at the new width of 2, so element 2 starts the second row.
    EXPECT_EQ(p.get()->pixels()[2], (20 + 21 + 30 + 31) >> 2);
    EXPECT_EQ(p.get()->pixels()[3], (22 + 23 + 32 + 33) >> 2);

    Plane q(9, 8, 5);
    EXPECT_EQ(fitQuarterPlane(q.get(), q.get()), 0);
    EXPECT_EQ(q.get()->width, 2);
    EXPECT_EQ(q.get()->height, 2);
    EXPECT_FLOAT_EQ(q.get()->nmPerPixel, 1800.0f);
    EXPECT_EQ(q.get()->pixels()[3], 5);
}

TEST(FitPlaneFilters, FlatPlaneHasNoGradientAndDirectionSix)
{
    Plane src(12, 10, 77), mag(12, 10, -1), dir(12, 10, -1), gy(12, 10, -1), gx(12, 10, -1);
    fitSobel(src.get(), mag.get(), dir.get(), gy.get(), gx.get());
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 12; ++x) {
            // Two pixels on each side are written as 0 in the outputs; only inside them does a
            // zero gradient get code 6.
            const bool inside = x >= 2 && y >= 2 && x < 10 && y < 8;
            EXPECT_EQ(mag.at(x, y), 0);
            EXPECT_EQ(dir.at(x, y), inside ? 6 : 0);
            EXPECT_EQ(gx.at(x, y), 0);
        }
    }
    Plane smooth(12, 10);
    fitSmooth3x3(src.get(), smooth.get());
    EXPECT_EQ(smooth.at(5, 5), 77 * 529 / 529);
    fitGaussian5x5(src.get(), smooth.get(), kFitGaussian5x5);
    EXPECT_EQ(smooth.at(5, 5), 77);
    EXPECT_EQ(smooth.at(1, 5), 0);
}

TEST(FitPlaneFilters, DirectionCodesPointTowardsTheBrighterSide)
{
    // One bright quadrant per case, probed at the centre of a 9 x 9 plane.
    struct Case {
        // Brightness rises by 10 per pixel along (dx, dy), with y pointing down. Odd codes lie
        // along an axis, even codes on a diagonal.
        int dx, dy, code;
    } cases[] = {{-1, 0, 1}, {-1, -1, 2}, {0, -1, 3}, {1, -1, 4}, {1, 0, 5}, {1, 1, 6}, {0, 1, 7}, {-1, 1, 8}};
    for (const Case& c : cases) {
        Plane src(9, 9), mag(9, 9), dir(9, 9);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x)
                src.at(x, y) = 10 * ((x - 4) * c.dx + (y - 4) * c.dy) + 100;
        // The two gradient planes are optional; null leaves them out.
        fitSobel(src.get(), mag.get(), dir.get(), nullptr, nullptr);
        EXPECT_EQ(dir.at(4, 4), c.code) << c.dx << "," << c.dy;
        EXPECT_GT(mag.at(4, 4), 0);
    }
}

TEST(FitPlaneFilters, MagnitudeIsTheGradientProjectedOnItsCodesDirection)
{
    // Planes of every slope, sign and noise: at each pixel the magnitude is
    // the gradient's component along its code's direction, in twentieths
    // (twice the component along an axis, 14 / 10 of the sum on a diagonal).
    std::mt19937 random(11);
    for (int range : {3, 40, 255, 1200}) {
        std::uniform_int_distribution<int> value(-range, range);
        Plane src(96, 64), mag(96, 64), dir(96, 64), gy(96, 64), gx(96, 64);
        for (int32_t& v : src.memory)
            v = value(random);
        // The random fill above also overwrote the four header elements, so a valid header is
        // copied back before the filter reads the size.
        Plane head(96, 64);
        std::copy(head.memory.begin(), head.memory.begin() + 4, src.memory.begin());
        fitSobel(src.get(), mag.get(), dir.get(), gy.get(), gx.get());
        int seen[9] = {};
        for (int y = 2; y < 62; ++y) {
            for (int x = 2; x < 94; ++x) {
                const int code = dir.at(x, y);
                // These bounds must stop the test before the code is used as an index into seen
                // and the direction tables.
                ASSERT_GE(code, 1);
                ASSERT_LE(code, 8);
                ++seen[code];
                const int along = kFitCodeDx[code] * gx.at(x, y) + kFitCodeDy[code] * gy.at(x, y);
                // A diagonal component is the sum divided by the root of 2, and twice that is
                // about 1.4 times the sum. For a gradient of (30, 30) and code 6, along is 60 and
                // the magnitude 84. Multiplying before dividing keeps the integer rounding to the
                // last step.
                const int expected = (code & 1) ? 2 * along : 14 * along / 10;
                ASSERT_EQ(mag.at(x, y), expected) << "range " << range << " at " << x << "," << y << " code " << code
                                                  << " gradient " << gx.at(x, y) << "," << gy.at(x, y);
            }
        }
        for (int code = 1; code <= 8; ++code)
            EXPECT_GT(seen[code], 0) << "range " << range << ": no pixel of code " << code;
    }
}

TEST(FitPlaneFilters, TwoPixelRidgeSurvivesSuppressionButNotTheEdgePlane)
{
    FitContext* context = fitCreateContext(20 * 12);
    ASSERT_NE(context, nullptr);
    // Columns 0 ... 9 at 0, then 10, 30 and 40 from column 12 on: the
    // horizontal gradient has two equal maxima at columns 10 and 11.
    std::vector<uint8_t> image(20 * 12);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            image[y * 20 + x] = x < 10 ? 0 : x == 10 ? 10 : x == 11 ? 30 : 40;
    FitPlane head{20, 12, 450.0f, -1};
    ASSERT_EQ(fitLoadImage(context, &head, image.data()), 1);
    FitPlane** p = context->planes;
    ASSERT_EQ(fitEdgePlane(p[0], context, 50, 0), 0);
    // Both columns see the same step between their neighbours, 30 - 0 and 40 - 10, hence the tie.
    EXPECT_EQ(p[5]->pixels()[6 * 20 + 10], 240);
    EXPECT_EQ(p[5]->pixels()[6 * 20 + 11], 240);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(p[6]->pixels()[6 * 20 + x], 0) << x;

    // Survivors are stored as their direction code, here 5 for brighter to the right, not as their
    // magnitude.
    ASSERT_EQ(fitSuppressNonMaxima(p[5], p[4], p[6], 50), 0);
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(p[6]->pixels()[6 * 20 + x], x == 10 || x == 11 ? 5 : 0) << x;
    // Below the threshold nothing survives.
    ASSERT_EQ(fitSuppressNonMaxima(p[5], p[4], p[6], 241), 0);
    EXPECT_EQ(p[6]->pixels()[6 * 20 + 10], 0);
    // Planes of different sizes are refused.
    p[4]->width = 19;
    EXPECT_EQ(fitSuppressNonMaxima(p[5], p[4], p[6], 50), -1);
    fitFreeContext(context);
}

} // namespace
