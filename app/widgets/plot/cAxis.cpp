/*
 * Keeps the value window of an axis and picks a round grid step for it. setRange and the two zooms
 * clamp the new ends to the absolute limits and take them only if the window is still at least
 * minimumRange wide; otherwise the old window stands. Panning starts from the window remembered by
 * setPanOrigin, so that call comes before shiftPan. Apart from initAxis, changing the window does
 * not renew the grid, which takes a call of setAutoScale(int).
 */
#include "cAxis.h"

#include <algorithm>
#include <cmath>

namespace {
struct Step
{
    double value;
    int decimals;
    int ticks;
};

// 1, 2, 5 x 10^k for k = -4 .. 4, then 100000 (no minor ticks).
const Step kSteps[cAxis::stepCount] = {
    {0.0001, 4, 4}, {0.0002, 4, 3}, {0.0005, 4, 4},
    {0.001, 3, 4},  {0.002, 3, 3},  {0.005, 3, 4},
    {0.01, 2, 4},   {0.02, 2, 3},   {0.05, 2, 4},
    {0.1, 1, 4},    {0.2, 1, 3},    {0.5, 1, 4},
    {1, 0, 4},      {2, 0, 3},      {5, 0, 4},
    {10, 0, 4},     {20, 0, 3},     {50, 0, 4},
    {100, 0, 4},    {200, 0, 3},    {500, 0, 4},
    {1000, 0, 4},   {2000, 0, 3},   {5000, 0, 4},
    {10000, 0, 4},  {20000, 0, 3},  {50000, 0, 4},
    {100000, 0, 0},
};
} // namespace

double cAxis::stepValue(int index) { return kSteps[index].value; }
int cAxis::stepDecimals(int index) { return kSteps[index].decimals; }
int cAxis::stepTicks(int index) { return kSteps[index].ticks; }

cAxis::cAxis()
{
    // The int argument selects the overload that computes the step; setAutoScale(bool) only sets a
    // flag. For the window 0 to 100 the step is 10.
    setAutoScale(10);
}

void cAxis::initAxis(const QString& text, double absMin, double absMax, double defMin,
                     double defMax, double minRange, bool inside, int count)
{
    label = text;
    absoluteMin = absMin;
    absoluteMax = absMax;
    defaultMin = defMin;
    defaultMax = defMax;
    minimumRange = minRange;
    labelInside = inside;
    gridCount = count;
    locked = false;
    autoScale = true;
    drawGrids = true;
    minimum = defaultMin;
    maximum = defaultMax;
    // Comes last because the step is derived from the window set just above.
    setAutoScale(gridCount);
}

void cAxis::resetWindow()
{
    if (locked)
        return;
    minimum = defaultMin;
    maximum = defaultMax;
}

void cAxis::storeDefaultWindow()
{
    defaultMin = minimum;
    defaultMax = maximum;
}

// Clamps to its own limit only; neither the lock nor the minimum width is looked at.
void cAxis::setMinimum(double v) { minimum = std::max(v, absoluteMin); }

void cAxis::setMaximum(double v) { maximum = std::min(v, absoluteMax); }

void cAxis::applyIfWide(double lo, double hi)
{
    // NaN fails the comparison as well, so a window that is not a number is
    // never taken.
    if (!(hi - lo >= minimumRange))
        return;
    minimum = lo;
    maximum = hi;
}

void cAxis::setRange(double lo, double hi)
{
    if (locked)
        return;
    applyIfWide(std::max(lo, absoluteMin), std::min(hi, absoluteMax));
}

void cAxis::zoomIn()
{
    if (locked)
        return;
    const double d = 0.05 * (maximum - minimum);
    applyIfWide(std::max(minimum + d, absoluteMin), std::min(maximum - d, absoluteMax));
}

void cAxis::zoomOut()
{
    if (locked)
        return;
    // Undoes one zoomIn: 0 to 100 zooms in to 5 to 95, and here 90 / 0.9 * 0.05 gives back the 5
    // on each side.
    const double d = (maximum - minimum) / 0.9 * 0.05;
    applyIfWide(std::max(minimum - d, absoluteMin), std::min(maximum + d, absoluteMax));
}

void cAxis::setPanOrigin()
{
    panOriginMin = minimum;
    panOriginMax = maximum;
}

void cAxis::shiftPan(double d)
{
    const double lo = panOriginMin - d;
    const double hi = panOriginMax - d;
    // At a limit the window stops but keeps its width. With absoluteMin 0, an origin of 10 to 30
    // and d 15, lo is -5 and hi 15, so the window becomes 0 to 20.
    if (lo < absoluteMin) {
        minimum = absoluteMin;
        maximum = hi + (absoluteMin - lo);
    } else if (hi > absoluteMax) {
        maximum = absoluteMax;
        minimum = lo - (hi - absoluteMax);
    } else {
        minimum = lo;
        maximum = hi;
    }
}

void cAxis::setAutoScale(int n)
{
    if (n <= 0)
        return;
    const double span = maximum - minimum;
    const double target = span / n;
    int index = 0;
    double best = std::fabs(kSteps[0].value - target);
    for (int i = 1; i < stepCount; ++i) {
        const double diff = std::fabs(kSteps[i].value - target);
        if (diff < best) {
            best = diff;
            index = i;
        }
    }
    // The nearest step may give more than n divisions, so the next larger one is taken. Span 140
    // with n 10 has target 14 and nearest step 10, which makes 14 divisions; step 20 makes 7.
    if (span / kSteps[index].value > n && index < stepCount - 1)
        ++index;
    grids = kSteps[index].value;
    decimals = kSteps[index].decimals;
    ticks = kSteps[index].ticks;
}
