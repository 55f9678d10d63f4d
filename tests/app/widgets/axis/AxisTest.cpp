/*
 * Checks the numbers that cAxis works out: the grid step, decimals and ticks chosen for a span,
 * and the window after range, zoom, pan and lock calls. Each case starts from a fresh cAxis, whose
 * window is 0 to 100 within the limits 0 to 2000000.
 */
#include "cAxis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
// The span and n go in, the other three values are expected out. The minimum stays 0, so the span
// is also the maximum.
struct ScaleCase
{
    double span;
    int n;
    double grids;
    int decimals;
    int ticks;
};
} // namespace

TEST(Axis, AutoScalePicksTheNearestStepThatFits)
{
    // A step fits when it gives at most n intervals. For span 0.3 and n 10 the ideal is 0.03; 0.02
    // is as near as 0.05 or nearer but gives 15 intervals, so 0.05 with 6 is taken. Span 100 with
    // step 10 gives exactly 10, which still fits.
    const ScaleCase cases[] = {
        {100, 10, 10, 0, 4},
        {256, 10, 50, 0, 4},      // 20 is nearer but gives 12.8 intervals
        {256, 15, 20, 0, 3},
        {15, 10, 2, 0, 3},        // 1 and 2 tie, 1 wins, 15 intervals are too many
        {1, 10, 0.1, 1, 4},
        {0.001, 10, 0.0001, 4, 4},
        {2000000, 10, 100000, 0, 0}, // no larger step exists
        {0.3, 10, 0.05, 2, 4},
        {7, 3, 5, 0, 4},
    };
    for (const auto& c : cases) {
        cAxis axis;
        axis.minimum = 0;
        axis.maximum = c.span;
        axis.setAutoScale(c.n);
        EXPECT_DOUBLE_EQ(axis.grids, c.grids) << "span " << c.span << " n " << c.n;
        EXPECT_EQ(axis.decimals, c.decimals) << "span " << c.span;
        EXPECT_EQ(axis.ticks, c.ticks) << "span " << c.span;
    }
}

TEST(Axis, AutoScaleWithoutIntervalsChangesNothing)
{
    cAxis axis;
    axis.maximum = 1;
    for (int n : {0, -3}) {
        axis.setAutoScale(n);
        EXPECT_EQ(axis.grids, 10);
        EXPECT_EQ(axis.decimals, 0);
        EXPECT_EQ(axis.ticks, 4);
    }
}

TEST(Axis, ConstructionAndInitialisation)
{
    cAxis axis;
    EXPECT_EQ(axis.absoluteMin, 0);
    EXPECT_EQ(axis.absoluteMax, 2000000);
    EXPECT_EQ(axis.minimum, 0);
    EXPECT_EQ(axis.maximum, 100);
    EXPECT_EQ(axis.grids, 10);
    EXPECT_TRUE(axis.autoScale);
    EXPECT_TRUE(axis.drawGrids);
    EXPECT_FALSE(axis.locked);

    axis.setLocked(true);
    axis.setDrawGrids(false);
    // The lock and the hidden grid set above must be undone by this call. The window 0 to 256 with
    // 10 intervals gives step 50, as in the table.
    axis.initAxis("Grey", -5, 300, 0, 256, 1, true, 10);
    EXPECT_EQ(axis.label, "Grey");
    EXPECT_FALSE(axis.locked);
    EXPECT_TRUE(axis.drawGrids);
    EXPECT_TRUE(axis.labelInside);
    EXPECT_EQ(axis.minimum, 0);
    EXPECT_EQ(axis.maximum, 256);
    EXPECT_EQ(axis.grids, 50);
}

TEST(Axis, WindowOperationsKeepTheLimits)
{
    cAxis axis;
    axis.setRange(5, 5.0005); // narrower than the minimum range
    EXPECT_EQ(axis.minimum, 0);
    EXPECT_EQ(axis.maximum, 100);
    axis.setRange(-10, 50);
    EXPECT_EQ(axis.minimum, 0);
    EXPECT_EQ(axis.maximum, 50);

    axis.setRange(0, 100);
    // Zooming in takes 5 off each end of the 100 wide window, and zooming out puts the same 5 back
    // on the 90 wide one.
    axis.zoomIn();
    EXPECT_DOUBLE_EQ(axis.minimum, 5);
    EXPECT_DOUBLE_EQ(axis.maximum, 95);
    axis.zoomOut();
    EXPECT_DOUBLE_EQ(axis.minimum, 0);
    EXPECT_DOUBLE_EQ(axis.maximum, 100);

    axis.setRange(10, 110);
    // Each shift counts from this origin, 10 to 110, and not from the last shift. 30 would give
    // -20 to 80, which stops at 0 with the width kept; -40 would give 50 to 150, which stops at
    // 120; -5 gives 15 to 115.
    axis.setPanOrigin();
    axis.shiftPan(30);
    EXPECT_DOUBLE_EQ(axis.minimum, 0);
    EXPECT_DOUBLE_EQ(axis.maximum, 100);
    axis.absoluteMax = 120;
    axis.shiftPan(-40);
    EXPECT_DOUBLE_EQ(axis.minimum, 20);
    EXPECT_DOUBLE_EQ(axis.maximum, 120);
    axis.shiftPan(-5);
    EXPECT_DOUBLE_EQ(axis.minimum, 15);
    EXPECT_DOUBLE_EQ(axis.maximum, 115);
}

TEST(Axis, ALockedAxisKeepsItsWindow)
{
    cAxis axis;
    axis.setRange(10, 60);
    axis.defaultMin = 0;
    axis.defaultMax = 100;
    // Range and defaults are set before the lock. Without it, resetWindow() would go to 0 to 100.
    axis.toggleLock();
    ASSERT_TRUE(axis.locked);
    axis.setRange(20, 30);
    axis.zoomIn();
    axis.zoomOut();
    axis.resetWindow();
    EXPECT_EQ(axis.minimum, 10);
    EXPECT_EQ(axis.maximum, 60);
    // The plain setters and the default window still act.
    axis.storeDefaultWindow();
    EXPECT_EQ(axis.defaultMin, 10);
    axis.setMinimum(-4);
    EXPECT_EQ(axis.minimum, 0);
    axis.setMaximum(3e6);
    EXPECT_EQ(axis.maximum, 2000000);
}

TEST(Axis, AWindowThatIsNotANumberIsRefused)
{
    cAxis axis;
    // NaN makes ordinary comparisons false, so a plain range check can let it through. The whole
    // call is refused, the valid 50 included.
    axis.setRange(std::nan(""), 50);
    EXPECT_EQ(axis.minimum, 0);
    EXPECT_EQ(axis.maximum, 100);
}
