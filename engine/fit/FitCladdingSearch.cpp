/*
 * Finds round claddings by letting edge pixels vote for centres: a pixel votes one radius away
 * along its gradient, into the accumulator of its direction code (work planes 1 to 8); plane 0
 * takes their sum and plane 9 the smoothed sum. The outer calls reduce the image into plane 7,
 * build the edge planes from it, take a coarse centre from the vote peak, then crop the full image
 * around that centre and measure again. A vote clears the work planes first, so whatever is needed
 * from one must be read before the next. Ray tables live in the context's scratch memory and are
 * rebuilt for each radius band. Coordinates belong to the plane the edges came from and are mapped
 * back at every change of scale.
 */
#include "FitCladdingSearch.h"

#include "FitPlaneFilters.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace {

// Width of one of the eight direction sectors, a hair under pi/4 (0.7853982).
constexpr float kQuarterPi = 0.7853975f;
// Crops are halved until they have at most this many pixels.
constexpr int kRefineMaxPixels = 76800;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
inline int rnd(double v) { return static_cast<int>(std::lround(v)); }

// Plane 0 is the total, 1 to 8 are the accumulators by direction code, 9 is the smoothed total.
FitPlane* work(FitContext* context, int k) { return context->workPlanes[k]; }

// The accumulators must hold plane 5: a plane larger than a work plane
// would run into the memory beyond the plane block.
bool workPlanesHold(const FitContext* context)
{
    return context->planes[5]->pixelCount() <= context->workCapacity;
}

// Marks the pixels begin ... end - 1 (clamped to the work planes' plane) as
// possibly written.
void markWorkPlanes(FitContext* context, long long begin, long long end)
{
    // The size comes from the head the work planes took in fitClearWorkPlanes, so marks are set
    // after the clear, never before it.
    const long long n = work(context, 0)->pixelCount();
    begin = std::max(begin, 0LL);
    end = std::min(end, n);
    if (end <= begin)
        return;
    // An empty span is replaced, not widened: after a clear it is 0 ... 0, and a mark of 5000 ...
    // 6000 merged with it would become 0 ... 6000.
    if (context->workDirtyEnd <= context->workDirtyBegin) {
        context->workDirtyBegin = static_cast<int32_t>(begin);
        context->workDirtyEnd = static_cast<int32_t>(end);
        return;
    }
    context->workDirtyBegin = static_cast<int32_t>(std::min<long long>(context->workDirtyBegin, begin));
    context->workDirtyEnd = static_cast<int32_t>(std::max<long long>(context->workDirtyEnd, end));
}

// The rows y0 - margin ... y1 - 1 + margin, whole, as possibly written.
void markWorkRows(FitContext* context, int y0, int y1, int margin)
{
    // Computed in long long and possibly negative at the top rows; markWorkPlanes clamps it.
    const long long w = work(context, 0)->width;
    markWorkPlanes(context, (static_cast<long long>(y0) - margin) * w, (static_cast<long long>(y1) + margin) * w);
}

// fitSmooth3x3 of the total into work plane 9: it is non-zero only within
// one row and pixel of where the total is.
void smoothTotal(FitContext* context)
{
    fitSmooth3x3(work(context, 0), work(context, 9));
    // A 3 x 3 neighbour is at most w + 1 indices away: at w = 640 a span 5000 ... 6000 grows to
    // 4359 ... 6641. Without this the next clear would leave the rim of plane 9 standing.
    const int w = work(context, 0)->width;
    if (context->workDirtyEnd > context->workDirtyBegin)
        markWorkPlanes(context, context->workDirtyBegin - (w + 1LL), context->workDirtyEnd + (w + 1LL));
}

// With dropLargest a pixel fed by a single direction totals 0, however many votes it has, while
// one with 30 from each of the eight keeps 210. So a long straight edge cannot outdo a circle,
// whose votes come from several sides.
void sumWorkPlanes(FitContext* context, bool dropLargest)
{
    // Outside the written pixels all eight are 0 and so is the total.
    const int begin = context->workDirtyBegin, end = std::max(context->workDirtyEnd, begin);
    int32_t* __restrict total = work(context, 0)->pixels();
    const int32_t* acc[9];
    for (int k = 1; k <= 8; ++k)
        acc[k] = work(context, k)->pixels();
    // Pixel by pixel over the eight planes at once, in a form the compiler
    // vectorises (the planes do not overlap).
    total += begin;
    for (int k = 1; k <= 8; ++k)
        acc[k] += begin;
    const int n = end - begin;
    const int32_t* __restrict a1 = acc[1];
    const int32_t* __restrict a2 = acc[2];
    const int32_t* __restrict a3 = acc[3];
    const int32_t* __restrict a4 = acc[4];
    const int32_t* __restrict a5 = acc[5];
    const int32_t* __restrict a6 = acc[6];
    const int32_t* __restrict a7 = acc[7];
    const int32_t* __restrict a8 = acc[8];
    if (!dropLargest) {
        for (int i = 0; i < n; ++i)
            total[i] = a1[i] + a2[i] + a3[i] + a4[i] + a5[i] + a6[i] + a7[i] + a8[i];
        return;
    }
    for (int i = 0; i < n; ++i) {
        const int sum = a1[i] + a2[i] + a3[i] + a4[i] + a5[i] + a6[i] + a7[i] + a8[i];
        // The largest of the eight, never below 0 (the sum starts from 0).
        const int largest = std::max(std::max(std::max(std::max(0, a1[i]), std::max(a2[i], a3[i])),
                                              std::max(a4[i], a5[i])),
                                     std::max(std::max(a6[i], a7[i]), a8[i]));
        total[i] = sum - largest;
    }
}

// Upper limits are exclusive. fitPeak and fitPeakHistogram look inside this box and clip it to the
// plane themselves.
void setBox(FitSearch* s, int x0, int x1, int y0, int y1)
{
    s->x0 = x0;
    s->x1 = x1;
    s->y0 = y0;
    s->y1 = y1;
}

void initSearch(FitSearch* s, const FitPlane* plane, int fibreType, float radius)
{
    // Zeroing also sets found to false and the ray table pointers to null; the tables exist after
    // fitBuildRays.
    std::memset(s, 0, sizeof(*s));
    s->width = plane->width;
    s->height = plane->height;
    s->fibreType = fibreType;
    s->radius = radius;
    // Bit 1 votes along the pixel's own direction code, bit 2 along the opposite one; type 2 uses
    // both.
    s->voteMode = fibreType == 2 ? 3 : 1;
    s->nmRounded = rnd(plane->nmPerPixel);
    setBox(s, 0, plane->width, 0, plane->height);
}

// Search box of 1.5 R around the estimate, inside the plane.
void boxAroundEstimate(FitSearch* s)
{
    // An estimate far outside the plane makes a box whose begin lies beyond its end; fitPeak then
    // scans nothing and returns -1.
    const float r = 1.5f * s->radius;
    setBox(s, std::max(static_cast<int>(s->estimateX - r), 0), std::min(static_cast<int>(s->estimateX + r), s->width),
           std::max(static_cast<int>(s->estimateY - r), 0), std::min(static_cast<int>(s->estimateY + r), s->height));
}

// Callers compare with squared limits: 64 means 8 pixels, 25 means 5, 9 means 3.
float squaredDistance(float ax, float ay, float bx, float by) { return (ax - bx) * (ax - bx) + (ay - by) * (ay - by); }

// Number of the eight direction accumulators whose centroid near c lies
// within sqrt(limit2) of it; the centroids go to peaks when given.
int agreeingCodes(FitContext* context, const FitPeak& c, int halfWindow, int iterations, float limit2,
                  FitPeak* peaks = nullptr, bool* have = nullptr)
{
    // On a true centre the directions peak at the same place, so the count tells a circle from a
    // chance crossing of votes. peaks and have need nine entries, as they are indexed by code from
    // 1; peaks[k] has a meaning where have[k] is set.
    int near = 0;
    for (int k = 1; k <= 8; ++k) {
        FitPeak p;
        const bool ok = fitPeakCentroid(work(context, k), c, halfWindow, iterations, &p) == 0;
        if (peaks) {
            peaks[k] = p;
            have[k] = ok;
        }
        if (ok && squaredDistance(p.x, p.y, c.x, c.y) < limit2)
            ++near;
    }
    return near;
}

// Sweep of whole radii around R, each voted along the ray tables; the three
// best scores are averaged.
void sweepRadii(FitContext* context, FitSearch* s, int rx0, int rx1, int ry0, int ry1)
{
    struct Entry {
        int r;
        FitPeak c;
        int score;
    };
    // Kept in falling order of score; count says how many entries are filled.
    Entry best[3];
    int count = 0;
    // For R = 50 the loop below tries the radii 44 to 55.
    const int rMin = rnd(0.9 * s->radius), rMax = rnd(1.1 * s->radius);
    for (int r = rMin - 1; r <= rMax; ++r) {
        // The tables hold one radius and overwrite those of the last; a radius whose tables do not
        // fit the scratch memory is passed over.
        if (fitBuildRays(context, s, r, r, false) != 0)
            continue;
        fitVoteRays(context, s, s->voteMode, rx0, rx1, ry0, ry1);
        FitPeak p, c;
        // The highest pixel is sharpened to a fraction of a pixel with a 3 x 3 window; a centroid
        // that does not settle rejects the radius.
        if (fitPeak(s, work(context, 0), &p) != 0 || fitPeakCentroid(work(context, 0), p, 1, 4, &c) != 0)
            continue;
        int h[10];
        fitPeakHistogram(s, work(context, 0), p.value, h);
        // A centre 8 pixels or more from the coarse estimate belongs to something else.
        if (squaredDistance(c.x, c.y, s->estimateX, s->estimateY) >= 64.0f)
            continue;
        // The bins are tenths of the peak value. At the right radius the votes meet in a point and
        // nearly the whole box stays in the lowest bins; a broad hill fills the middle ones and is
        // refused.
        if (h[2] + h[3] + h[4] + h[5] + h[6] >= h[0] + h[1])
            continue;
        // The score is the number of box pixels below a tenth of the peak, so a sharper peak
        // scores higher. The box is the same for all radii, which makes the scores comparable.
        const int score = h[0];
        // At least five of the eight directions must peak within 5 pixels of the centre.
        if (agreeingCodes(context, c, 1, 4, 25.0f) <= 4)
            continue;
        // Equal scores keep their order, so the smaller radius, tried first, stays ahead.
        int at = count;
        while (at > 0 && best[at - 1].score < score)
            --at;
        if (at >= 3)
            continue;
        // Moving up from the back makes room at the found place and drops the third entry when the
        // list is full.
        for (int j = std::min(count, 2); j > at; --j)
            best[j] = best[j - 1];
        best[at] = {r, c, score};
        count = std::min(count + 1, 3);
    }
    // found stays false here, which fitCircleFit reports as 0.
    if (count == 0 || best[0].score <= 1)
        return;
    // Weighting by score gives a diameter finer than the whole radii tried: radii 50 and 51 with
    // scores 300 and 100 give (100 * 300 + 102 * 100) / 400 = 100.5.
    double wx = 0, wy = 0, wd = 0, wsum = 0;
    for (int j = 0; j < count; ++j) {
        if (j > 0 && best[j].score <= 1)
            break;
        wx += static_cast<double>(best[j].c.x) * best[j].score;
        wy += static_cast<double>(best[j].c.y) * best[j].score;
        wd += 2.0 * best[j].r * best[j].score;
        wsum += best[j].score;
    }
    s->resultX = static_cast<float>(wx / wsum);
    s->resultY = static_cast<float>(wy / wsum);
    s->resultDiameter = static_cast<float>(wd / wsum);
    s->found = true;
}

// Refinement of one cladding on the whole plane: the radius moves until the
// centres of opposite direction accumulators meet.
void refineSingle(FitContext* context, FitSearch* s)
{
    // Offsets from the starting radius, tried in turn when the votes give no direction to move in.
    static const int kCycle[10] = {-1, 1, -2, 2, -3, 3, -4, 4, -5, 5};
    const float r0 = s->radius;
    int cycle = 0;
    for (int iteration = 0; iteration < 15; ++iteration) {
        // The vote uses the current radius, so it is repeated in full after each change of it.
        fitVoteWeighted(context, s, s->voteMode, 0, s->width, 0, s->height, false);
        smoothTotal(context);
        FitPeak p, c;
        FitPeak pk[9];
        bool have[9] = {};
        int near = 0;
        // The smoothed total gives a steady starting pixel, the unsmoothed one the exact centroid.
        bool centre = fitPeak(s, work(context, 9), &p) == 0 && fitPeakCentroid(work(context, 0), p, 3, 8, &c) == 0;
        if (centre)
            near = agreeingCodes(context, c, 3, 80, 9.0f, pk, have);

        // Opposite peaks farther apart than this are taken for different features and not
        // compared: 10 pixels at R = 50, and at least 4 for small circles.
        const float m = std::max(4.0f, s->radius / 5.0f);
        auto usable = [&](int a, int b) {
            return have[a] && have[b] && std::fabs(pk[a].x - pk[b].x) < m && std::fabs(pk[a].y - pk[b].y) < m;
        };
        // If the radius is too large by e, votes from both sides overshoot the centre by e, and
        // the peaks of opposite directions lie 2e apart. ex and ey gather that signed gap from the
        // four pairs along x and y.
        float ex = 0, ey = 0;
        int nx = 0, ny = 0;
        if (usable(1, 5)) {
            ex += pk[1].x - pk[5].x;
            ++nx;
        }
        if (usable(2, 6)) {
            // A diagonal gap of 2e shows as about 1.41e in x and in y; the factor 1.4 brings each
            // back to the size a straight pair would give.
            ex += 1.4f * (pk[2].x - pk[6].x);
            ey += 1.4f * (pk[2].y - pk[6].y);
            ++nx;
            ++ny;
        }
        if (usable(3, 7)) {
            ey += pk[3].y - pk[7].y;
            ++ny;
        }
        if (usable(4, 8)) {
            // This pair's diagonal runs the other way in x, hence the minus sign that keeps its
            // share from cancelling the others.
            ex += -1.4f * (pk[4].x - pk[8].x);
            ey += 1.4f * (pk[4].y - pk[8].y);
            ++nx;
            ++ny;
        }
        // k is about twice the radius error, positive when the radius is too large: voting with 51
        // for an edge at 50 gives k near 2, and taking off half of it lands on 50.
        const float k = ((nx ? ex / nx : 0.0f) + (ny ? ey / ny : 0.0f)) * 0.5f;
        if (nx + ny == 0 || std::fabs(k) <= 0.0001f) {
            // The step counts from r0, not from the current radius, so the tries stay around the
            // nominal size: 49, 51, 48, 52 and so on for r0 = 50.
            s->radius = r0 + kCycle[cycle];
            cycle = (cycle + 1) % 10;
            continue;
        }
        // The error is still too large to trust the centre, so the radius is corrected and the
        // vote repeated.
        if (std::fabs(k) > (s->fibreType == 2 ? 1.0f : 0.2f)) {
            s->radius -= 0.5f * k;
            continue;
        }
        if (near > 4) {
            s->resultX = c.x;
            s->resultY = c.y;
            // The remaining error is taken off without another vote: radius 50 with k = 0.1 gives
            // 99.9, twice the corrected radius.
            s->resultDiameter = 2.0f * s->radius - k;
            s->found = true;
            return;
        }
        // The radius fits but too few directions agree; a small move gives the next round a
        // slightly different vote. After 15 rounds found stays false.
        s->radius -= 0.5f * k;
    }
}

// Refinement of an array cladding: three radius bands voted along wide ray
// tables; the best one, averaged with its better neighbour.
void refineArray(FitContext* context, FitSearch* s, int rx0, int rx1, int ry0, int ry1)
{
    // Each is the middle of a band three radii wide: for R = 50 the bands are 46 to 48, 48 to 50
    // and 50 to 52.
    const float radii[3] = {s->radius - 3.0f, s->radius - 1.0f, s->radius + 1.0f};
    bool ok[3] = {};
    FitPeak c[3];
    for (int j = 0; j < 3; ++j) {
        const float r = radii[j];
        if (fitBuildRays(context, s, rnd(r - 1.0f), rnd(r + 1.0f), true) != 0)
            continue;
        fitVoteRays(context, s, 3, rx0, rx1, ry0, ry1);
        FitPeak p;
        if (fitPeak(s, work(context, 0), &p) != 0)
            continue;
        int h[10];
        fitPeakHistogram(s, work(context, 0), p.value, h);
        const int high = h[3] + h[4] + h[5] + h[6] + h[7] + h[8] + h[9];
        // As in the sweep, a peak that does not stand out from its surroundings is refused, here
        // by weighing the upper bins against the lowest three.
        if (high > h[0] + h[1] + 0.5f * h[2])
            continue;
        // Smoothing comes after the histogram, which needs the raw total; the next band's vote
        // clears both planes.
        smoothTotal(context);
        if (fitPeak(s, work(context, 9), &p) != 0 || fitPeakCentroid(work(context, 9), p, 3, 8, &c[j]) != 0)
            continue;
        ok[j] = true;
    }
    int bestIndex = -1;
    // The value compared is the sum of the centroid's window, not the single highest pixel; a tie
    // keeps the smaller radius.
    for (int j = 0; j < 3; ++j)
        if (ok[j] && (bestIndex < 0 || c[j].value > c[bestIndex].value))
            bestIndex = j;
    if (bestIndex < 0)
        return;
    int neighbour;
    // An end band has the middle one as its neighbour; the middle band takes the stronger valid
    // side. If neither side is valid this picks 2, and the test of ok below falls back to the best
    // band alone.
    if (bestIndex != 1)
        neighbour = 1;
    else
        neighbour = (!ok[0] || (ok[2] && c[2].value >= c[0].value)) ? 2 : 0;
    const FitPeak& b = c[bestIndex];
    if (!ok[neighbour]) {
        s->resultX = b.x;
        s->resultY = b.y;
        s->resultDiameter = 2.0f * radii[bestIndex];
    } else {
        const FitPeak& n = c[neighbour];
        // Mean weighted by window sum: bands at 49 and 51 with sums 600 and 200 give a radius of
        // 49.5 and a diameter of 99.
        const double mb = b.value, mn = n.value, sum = mb + mn;
        s->resultX = static_cast<float>((b.x * mb + n.x * mn) / sum);
        s->resultY = static_cast<float>((b.y * mb + n.y * mn) / sum);
        s->resultDiameter = static_cast<float>(2.0 * (radii[bestIndex] * mb + radii[neighbour] * mn) / sum);
    }
    s->found = true;
}

} // namespace

void fitClearWorkPlanes(FitContext* context)
{
    const FitPlane* p5 = context->planes[5];
    if (!workPlanesHold(context))
        return;
    // Only what may have been written since the last clear (all of it when
    // something else used the memory), and what lies beyond the extent
    // cleared before.
    const int n = p5->pixelCount();
    // While tracked, the work planes are 0 below workExtent except inside the dirty span, which is
    // the same for all of them. Whoever writes to them must mark the pixels, or old votes leak
    // into the next vote.
    const bool tracked = context->workTracked;
    const int extent = tracked ? context->workExtent : 0;
    const int begin = tracked ? context->workDirtyBegin : 0;
    const int end = tracked ? std::max(context->workDirtyEnd, begin) : 0;
    for (int k = 0; k < kFitWorkPlaneCount; ++k) {
        FitPlane* w = work(context, k);
        // The work planes take over plane 5's head even when little is cleared, since sums, marks
        // and peaks read their size from it.
        w->takeHead(*p5);
        int32_t* px = w->pixels();
        if (!tracked) {
            std::memset(px, 0, static_cast<size_t>(n) * sizeof(int32_t));
            continue;
        }
        if (end > begin)
            std::memset(px + begin, 0, static_cast<size_t>(end - begin) * sizeof(int32_t));
        // A plane larger than those before reaches memory not yet cleared: going from 1000 to 1500
        // pixels also zeroes 1000 ... 1499.
        if (n > extent)
            std::memset(px + extent, 0, static_cast<size_t>(n - extent) * sizeof(int32_t));
    }
    // The accumulators lie over plane 10: its marks are no longer known.
    context->marksTracked = false;
    // The extent does not shrink with a smaller plane, as the memory beyond it is still known to
    // be 0.
    context->workExtent = tracked ? std::max(extent, n) : n;
    context->workDirtyBegin = 0;
    context->workDirtyEnd = 0;
    context->workTracked = true;
}

// Lists, for each direction code, the index offsets from an edge pixel to the places where its
// centre may lie, for radii rMin to rMax. Returns -1 when the radius is too small or the tables do
// not fit the scratch memory.
int fitBuildRays(FitContext* context, FitSearch* s, int rMin, int rMax, bool wide)
{
    // Room per code, about four times the pixels of an eighth of the circle, or sixteen times for
    // a wide band: 156 or 624 entries at R = 50.
    const int n = static_cast<int>(s->radius * 3.14159f * 4.0f * 0.125f) * (wide ? 8 : 2);
    // Table 0 (nine counts), then per code its offsets and their x steps.
    const long long ints = 9LL + 16LL * n;
    // n of at least 2 also keeps the division by n - 1 below from being one by zero. The scratch
    // size is in bytes, hence the factor 4.
    if (n < 2 || 9LL * n * 4 > context->scratchSize || ints * 4 > context->scratchSize)
        return -1;
    int32_t* base = reinterpret_cast<int32_t*>(context->scratch);
    std::memset(base, 0, static_cast<size_t>(ints) * sizeof(int32_t));
    s->rays[0] = base;
    for (int k = 1; k <= 8; ++k) {
        // Layout: nine counts, eight tables of n offsets, then eight of n column steps. The
        // pointers lead into the scratch memory and go stale with the next use of it.
        s->rays[k] = base + 9 + (k - 1) * n;
        s->rayDx[k] = base + 9 + 8 * n + (k - 1) * n;
    }
    // For a single radius of 50 the step is 0.7854 / 155 = 0.0051 rad, a quarter of a pixel along
    // the arc, so no pixel of it is missed.
    const float step = static_cast<float>(rMax - rMin + 1) * 3.14159f * 0.25f / static_cast<float>(n - 1);
    const int width = s->width;
    for (int k = 1; k <= 8; ++k) {
        int count = 0;
        bool havePrevious = false;
        int previous = 0;
        for (float a = 0.0f; a < kQuarterPi; a += step) {
            // The sector of code k is centred on -(k - 1) * 45 degrees and begins 22.5 degrees
            // before that. As rows count downwards, code 1 points right, code 3 down and code 5
            // left.
            const float theta = -(k - 1) * kQuarterPi - 0.39269876f + a;
            for (int d = rMin; d <= rMax; ++d) {
                const int dx = rnd(d * std::cos(theta));
                const int offset = dx - width * rnd(d * std::sin(theta));
                // Neighbouring angles mostly round to the same pixel; this skips them before the
                // slower search through the table.
                if (havePrevious && offset == previous)
                    continue;
                havePrevious = true;
                previous = offset;
                // An offset is entered once, so that a voter gives a target one vote however many
                // angles and radii round to it. A full table drops the rest.
                if (count >= n || std::find(s->rays[k], s->rays[k] + count, offset) != s->rays[k] + count)
                    continue;
                s->rays[k][count] = offset;
                s->rayDx[k][count] = dx;
                ++count;
            }
        }
        s->rays[0][k] = count;
    }
    return 0;
}

// Expects the tables of fitBuildRays for the same plane width, because the offsets contain it.
// Plane 6 holds the direction codes of the edge pixels; values outside 1 ... 8 do not vote.
void fitVoteRays(FitContext* context, FitSearch* s, int flags, int x0, int x1, int y0, int y1)
{
    fitClearWorkPlanes(context);
    if (!workPlanesHold(context))
        return;
    const int width = s->width, total = s->width * s->height;
    const int32_t* edge = context->planes[6]->pixels();
    auto vote = [&](int voter, int column, int code) {
        const int32_t* table = s->rays[code];
        const int32_t* steps = s->rayDx[code];
        int32_t* acc = work(context, code)->pixels();
        const bool diagonal = code % 2 == 0;
        for (int j = 0; j < s->rays[0][code]; ++j) {
            const int offset = table[j];
            if (offset == 0)
                continue;
            const int target = voter + offset;
            // Guards the memory: a ray may leave the plane at the top or bottom.
            if (target < 1 || target > total - 1)
                continue;
            const int c = column + steps[j];
            // An offset past the side edge would land in a neighbouring row: column 635 plus 10 in
            // a plane 640 wide gives column 5 of the next row. The true column 645 shows this, and
            // the vote is dropped.
            if (diagonal ? target % width != c : (c < 1 || c > width - 1))
                continue;
            // Every vote weighs the same here, whatever the strength of the edge.
            acc[target] += 25;
        }
    };
    // Votes land within the longest ray of the voters' rows.
    int reach = 0;
    // The reach is measured in indices, rows times width included, as the marks are.
    for (int k = 1; k <= 8; ++k)
        for (int j = 0; j < s->rays[0][k]; ++j)
            reach = std::max(reach, std::abs(s->rays[k][j]));
    const int vy0 = std::max(y0, 0), vy1 = std::min(y1, s->height);
    // Marked before voting and generously: sumWorkPlanes adds up the marked span alone, so a span
    // too short would lose votes.
    if (vy1 > vy0)
        markWorkPlanes(context, static_cast<long long>(vy0) * width - reach,
                       static_cast<long long>(vy1) * width + reach);
    for (int y = std::max(y0, 0); y < std::min(y1, s->height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
            const int i = y * width + x;
            const int c = edge[i];
            if (c < 1 || c > 8)
                continue;
            if (flags & 1)
                vote(i, x, c);
            if (flags & 2)
                vote(i, x, fitOppositeCode(c));
        }
    }
    sumWorkPlanes(context, false);
}

// Votes for a single distance, s->radius, along the true gradient instead of a table, weighted by
// edge strength. This needs no scratch memory and reaches fractions of a pixel.
void fitVoteWeighted(FitContext* context, FitSearch* s, int flags, int x0, int x1, int y0, int y1, bool dropLargest)
{
    fitClearWorkPlanes(context);
    if (!workPlanesHold(context))
        return;
    const int width = s->width, total = s->width * s->height;
    const float r = s->radius;
    const int32_t* mag = context->planes[5]->pixels();
    const int32_t* dir = context->planes[4]->pixels();
    const int32_t* gyPlane = context->planes[2]->pixels();
    const int32_t* gxPlane = context->planes[3]->pixels();
    // Votes land R pixels from their voters, on the four pixels around.
    markWorkRows(context, std::max(y0, 0), std::min(y1, s->height), static_cast<int>(std::ceil(std::fabs(r))) + 2);
    // Splits a vote over the four whole pixels around (px, py), inversely to
    // their distances.
    auto deposit = [&](float px, float py, int code, int v) {
        // floor, not a cast, so that positions left of or above the plane round downwards too.
        const int fx = static_cast<int>(std::floor(px)), fy = static_cast<int>(std::floor(py));
        const int cx[4] = {fx, fx + 1, fx, fx + 1};
        const int cy[4] = {fy, fy, fy + 1, fy + 1};
        float dist[4], sum = 0.0f;
        for (int j = 0; j < 4; ++j) {
            dist[j] = std::sqrt(squaredDistance(static_cast<float>(cx[j]), static_cast<float>(cy[j]), px, py));
            sum += dist[j];
        }
        float raw[4], rawSum = 0.0f;
        for (int j = 0; j < 4; ++j) {
            // A vote on a whole pixel has distance 0; the large weight gives it practically
            // everything without dividing by zero. Otherwise, at (10.25, 20) with v = 30, the
            // distances 0.25, 0.75, 1.03 and 1.25 give shares of 17, 6, 4 and 3.
            raw[j] = dist[j] < 0.0001f ? 1000000.0f : sum / dist[j];
            rawSum += raw[j];
        }
        int32_t* acc = work(context, code)->pixels();
        for (int j = 0; j < 4; ++j) {
            const int index = cy[j] * width + cx[j];
            // The column test keeps a vote from wrapping into the next row, the index test from
            // leaving the plane.
            if (cx[j] < 1 || cx[j] > width - 1 || index < 1 || index > total - 1)
                continue;
            acc[index] += rnd(static_cast<float>(v) * (raw[j] / rawSum));
        }
    };
    for (int y = std::max(y0, 0); y < std::min(y1, s->height); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
            const int i = y * width + x;
            const int m = mag[i];
            const int gx = gxPlane[i], gy = gyPlane[i];
            const int code = dir[i];
            // Besides weak pixels this refuses a gradient of zero length, by which the next lines
            // would divide.
            if (m <= 1 || (gx == 0 && gy == 0) || code < 1 || code > 8)
                continue;
            const float len = std::sqrt(static_cast<float>(gx) * gx + static_cast<float>(gy) * gy);
            // With gradient (3, 4) and R = 50 the step is (30, 40): a pixel at (200, 200) votes
            // for (170, 160).
            const float ux = r * gx / len, uy = r * gy / len;
            // The cap keeps a few very strong edges from outweighing a whole circle of moderate
            // ones.
            const int v = s->fibreType == 2 ? std::min(m, 30) : m;
            deposit(x - ux, y - uy, code, v);
            if (flags & 2)
                deposit(x + ux, y + uy, fitOppositeCode(code), v);
        }
    }
    sumWorkPlanes(context, dropLargest);
}

// Columns are scanned from the left and each from the top; among equal values the first one met
// wins.
int fitPeak(const FitSearch* s, const FitPlane* plane, FitPeak* peak)
{
    const int w = plane->width;
    const int32_t* px = plane->pixels();
    int best = INT_MIN, bx = 0, by = 0;
    for (int x = std::max(s->x0, 0); x < std::min(s->x1, w); ++x) {
        for (int y = std::max(s->y0, 0); y < std::min(s->y1, plane->height); ++y) {
            const int v = px[y * w + x];
            if (v > best) {
                best = v;
                bx = x;
                by = y;
            }
        }
    }
    // Covers an empty box as well as one without votes.
    if (best <= 0)
        return -1;
    *peak = {static_cast<float>(bx), static_cast<float>(by), best};
    return 0;
}

// Moves a window to the centroid of its contents until it hardly moves any more. It makes at most
// limit - 1 moves; on failure *result is left untouched.
int fitPeakCentroid(const FitPlane* plane, FitPeak start, int halfWindow, int limit, FitPeak* result)
{
    if (start.value == 0)
        return -1;
    const int w = plane->width, h = plane->height;
    const int side = 2 * halfWindow + 1;
    const int32_t* px = plane->pixels();
    float x = start.x, y = start.y;
    for (int iteration = 0; iteration < limit - 1; ++iteration) {
        int wx0 = rnd(x) - halfWindow, wy0 = rnd(y) - halfWindow;
        // Near a border the window is shifted inwards, not cut, so it keeps its size unless the
        // plane itself is smaller.
        wx0 = std::max(0, std::min(wx0, w - side));
        wy0 = std::max(0, std::min(wy0, h - side));
        const int wx1 = std::min(wx0 + side, w), wy1 = std::min(wy0 + side, h);
        // Taking off the minimum stops an even background from pulling the centroid to the
        // window's middle: a row of 10, 12, 14 counts as 0, 2, 4 and gives 1.67 instead of 1.11.
        int mn = INT_MAX;
        for (int yy = wy0; yy < wy1; ++yy)
            for (int xx = wx0; xx < wx1; ++xx)
                mn = std::min(mn, px[yy * w + xx]);
        long long total = 0, sum = 0;
        double sx = 0, sy = 0;
        for (int yy = wy0; yy < wy1; ++yy) {
            for (int xx = wx0; xx < wx1; ++xx) {
                const long long v = px[yy * w + xx];
                total += v - mn;
                sum += v;
                sx += static_cast<double>(v - mn) * xx;
                sy += static_cast<double>(v - mn) * yy;
            }
        }
        // A flat window has no centroid; x and y stay as they are, so the remaining rounds end in
        // -1.
        if (total == 0)
            continue;
        const float nx = static_cast<float>(sx / static_cast<double>(total));
        const float ny = static_cast<float>(sy / static_cast<double>(total));
        // Settled when the move is at most about 0.71 pixel. The value returned is the window's
        // sum with the background included, capped at INT_MAX; callers use it as the mass of the
        // peak.
        if (squaredDistance(nx, ny, x, y) <= 0.5f) {
            *result = {nx, ny, static_cast<int32_t>(std::min<long long>(sum, INT_MAX))};
            return 0;
        }
        x = nx;
        y = ny;
    }
    return -1;
}

int fitPeakHistogram(const FitSearch* s, const FitPlane* plane, int top, int counts[10])
{
    std::fill(counts, counts + 10, 0);
    if (top == 0)
        return -1;
    const int w = plane->width;
    const int32_t* px = plane->pixels();
    for (int y = std::max(s->y0, 0); y < std::min(s->y1, plane->height); ++y) {
        for (int x = std::max(s->x0, 0); x < std::min(s->x1, w); ++x) {
            // With top = 200 a value of 50 falls in bin 2, and the peak itself, at 10, is brought
            // back to 9. The product is formed in long long because ten times a vote sum may
            // exceed an int.
            const long long bin = static_cast<long long>(px[y * w + x]) * 10 / top;
            ++counts[std::max(0LL, std::min(bin, 9LL))];
        }
    }
    return 0;
}

int fitArgMax(const int32_t* pixels, int width, int height, int x0, int x1, int y0, int y1)
{
    if (width < 0 || height < 0 || x0 < 0 || x1 < 0 || y0 < 0 || y1 < 0 || x1 < x0 || y1 < y0)
        return -1;
    // An empty range returns index 0, the same as a maximum in the first pixel; argMaxAround rules
    // that case out before calling.
    int best = INT_MIN, index = 0;
    for (int y = y0; y < std::min(y1, height); ++y) {
        for (int x = x0; x < std::min(x1, width); ++x) {
            if (pixels[y * width + x] > best) {
                best = pixels[y * width + x];
                index = y * width + x;
            }
        }
    }
    return index;
}

// Expects radius, estimate and box set in *s. The whole-plane form refines a crop around one
// cladding; the other sweeps radii near a coarse estimate.
int fitCircleFit(FitContext* context, FitSearch* s, bool wholePlane)
{
    s->found = false;
    if (!fitValid(context) || !workPlanesHold(context))
        return 0;
    const int w = s->width, h = s->height;
    const float r = s->radius;
    // An estimate outside the plane is replaced by the plane's middle.
    int ex = rnd(s->estimateX), ey = rnd(s->estimateY);
    if (ex < 0 || ex >= w)
        ex = w / 2;
    if (ey < 0 || ey >= h)
        ey = h / 2;
    int rx0 = 0, rx1 = w, ry0 = 0, ry1 = h;
    if (!wholePlane) {
        // Voters are taken from 1.15 R around the estimate, just beyond the largest radius swept
        // (1.1 R), so the entire edge can vote while most of its surroundings cannot.
        rx0 = std::clamp(rnd(ex - 1.15 * r), 0, w);
        rx1 = std::clamp(rnd(ex + 1.15 * r), 0, w);
        ry0 = std::clamp(rnd(ey - 1.15 * r), 0, h);
        ry1 = std::clamp(rnd(ey + 1.15 * r), 0, h);
        sweepRadii(context, s, rx0, rx1, ry0, ry1);
    } else if (s->fibreType != 2) {
        refineSingle(context, s);
    } else {
        refineArray(context, s, rx0, rx1, ry0, ry1);
    }
    return s->found ? 1 : 0;
}

// Centre and diameter come back in pixels of plane 5. The edge planes must have been built for the
// plane to be searched; *out is written on success alone.
int fitSearchCircle(FitContext* context, int claddingNm, FitCircle* out, int type, bool wholePlane)
{
    fitNeedWholeImage(context);
    if (!fitValid(context) || !out || !workPlanesHold(context))
        return -1;
    const FitPlane* p5 = context->planes[5];
    const int nmRounded = rnd(p5->nmPerPixel);
    if (nmRounded <= 0)
        return -1;
    // The integer division gives whole pixels: 125000 nm at 1200 nm per pixel is 104, and R is 52.
    const float r = static_cast<float>(claddingNm / nmRounded) * 0.5f;
    if (r < 1.0f)
        return -1;
    FitSearch s;
    initSearch(&s, p5, type, r);
    const int w = s.width, h = s.height;
    // The plane is a crop around a known centre, so its middle serves as the estimate and no first
    // vote is needed.
    if (wholePlane) {
        s.estimateX = static_cast<float>(w / 2);
        s.estimateY = static_cast<float>(h / 2);
    } else {
        // A border of 4 pixels does not vote. The strongest direction is dropped here, because
        // straight edges would mislead the search most while the position is still open.
        fitVoteWeighted(context, &s, s.voteMode, 4, w - 4, 4, h - 4, true);
        smoothTotal(context);
        FitPeak estimate{};
        bool have = false;
        if (type == 2) {
            // Three vertical strips; the middle one counts double.
            double bestMass = -1.0;
            for (int k = 0; k < 3; ++k) {
                setBox(&s, w * k / 3, w * (k + 1) / 3, 0, h);
                FitPeak p, c;
                if (fitPeak(&s, work(context, 9), &p) != 0 || fitPeakCentroid(work(context, 9), p, 2, 6, &c) != 0)
                    continue;
                // Favours a cladding in the middle strip unless a side strip has more than twice
                // its mass.
                const double mass = static_cast<double>(c.value) * (k == 1 ? 2.0 : 1.0);
                if (mass > bestMass) {
                    bestMass = mass;
                    estimate = c;
                    have = true;
                }
            }
        } else {
            // The centre must be at least R from the borders, so the cladding lies wholly inside;
            // in a plane narrower than 2 R the box is empty and the search fails.
            setBox(&s, rnd(r), rnd(w - r), rnd(r), rnd(h - r));
            FitPeak p;
            have = fitPeak(&s, work(context, 9), &p) == 0 && fitPeakCentroid(work(context, 9), p, 2, 8, &estimate) == 0;
        }
        if (!have)
            return -1;
        s.estimateX = estimate.x;
        s.estimateY = estimate.y;
        boxAroundEstimate(&s);
    }
    if (fitCircleFit(context, &s, wholePlane) != 1)
        return -1;
    *out = {s.resultX, s.resultY, s.resultDiameter};
    return 0;
}

// Places the rest of a two-column array from one found cladding, circles[0], and returns its place
// from the top within its column. Plane 9 must still hold the smoothed votes; the diameter fields
// carry vote scores until fitSearchArray measures the circles.
int fitPredictArray(int peakIndex, FitContext* context, FitSearch* s, FitCircle* circles, int count, int groupSize)
{
    const FitPlane* acc = work(context, 9);
    const int w9 = acc->width, h9 = acc->height;
    const int32_t* px = acc->pixels();
    if (groupSize < 1 || 2 * groupSize > count || w9 <= 0 || h9 <= 0)
        return 0;
    circles[0].diameter = static_cast<float>(px[peakIndex]);
    const int divisor = rnd(2.0f * s->radius * s->nmRounded) < 100000 ? 2970 : rnd(acc->nmPerPixel);
    if (divisor <= 0)
        return 0;
    // Spacing in pixels within a column and between the two columns: at a divisor of 2400, p is
    // 104 and q is 208.
    const int p = 250000 / divisor, q = 500000 / divisor;
    const float x0 = circles[0].x, y0 = circles[0].y;
    // The place follows from the relative height: y = 300 of 480 with 12 per group gives 7.5, cut
    // to 7.
    const int t = static_cast<int>(y0 / static_cast<float>(h9) * static_cast<float>(groupSize));
    for (int u = 1; u < groupSize; ++u) {
        // Skips the anchor's own place. With t = 7, entries 1 to 7 go 7 to 1 steps above it and
        // entries 8 to 11 go 1 to 4 steps below.
        const int k = u > t ? u - t : u - t - 1;
        circles[u] = {x0, y0 + static_cast<float>(k * p), 0.0f};
    }
    for (int u = 0; u < groupSize; ++u) {
        const bool left = circles[u].x * 100.0f / static_cast<float>(w9) <= 50.0f;
        // The other column is assumed on the side with more room: to the right of an anchor in the
        // left half, else to the left.
        circles[groupSize + u] = {left ? circles[u].x + q : circles[u].x - q, circles[u].y, 0.0f};
    }
    const float anchorScore = circles[0].diameter;
    auto argMaxAround = [&](const FitCircle& c, int dx, int dy) {
        const int cx = static_cast<int>(c.x), cy = static_cast<int>(c.y);
        const int ax0 = std::max(cx - dx, 0), ax1 = std::min(cx + dx + 1, w9);
        const int ay0 = std::max(cy - dy, 0), ay1 = std::min(cy + dy + 1, h9);
        if (ax1 <= ax0 || ay1 <= ay0)
            return -1; // wholly outside the plane
        return fitArgMax(px, w9, h9, ax0, ax1, ay0, ay1);
    };
    for (int i = 1; i < 2 * groupSize; ++i) {
        FitCircle& c = circles[i];
        c.diameter = 0.0f;
        // a is the highest vote in a wide window, b in a narrow one around the predicted place.
        // When they agree, no stronger neighbour competes for the spot.
        const int a = argMaxAround(c, 20, 15), b = argMaxAround(c, 6, 5);
        if (a < 0 || b < 0)
            continue;
        const float vb = static_cast<float>(px[b]);
        if (a == b || vb * 100.0f > 30.0f * anchorScore) {
            c.x = static_cast<float>(b % w9);
            c.y = static_cast<float>(b / w9);
            // A score of 30 percent of the anchor's counts as found, 300 against 1000. Below that
            // the diameter stays 0, which makes fitSearchArray skip the circle.
            if (vb * 100.0f >= 30.0f * anchorScore)
                c.diameter = vb;
        }
    }
    return t;
}

int fitSearchArray(FitContext* context, int claddingNm, FitCircle* circles, int count, int groups, int groupSize,
                   int type)
{
    fitNeedWholeImage(context);
    if (!fitValid(context) || !circles || count < 1)
        return -1;
    // The strongest cladding anchors the array; without it nothing can be predicted.
    if (fitSearchCircle(context, claddingNm, &circles[0], 2, false) != 0)
        return -1;
    const FitPlane* p5 = context->planes[5];
    const float d = circles[0].diameter * p5->nmPerPixel;
    // Type 1 asks for this one cladding, with its diameter in nm; the other entries stay as the
    // caller left them.
    if (type == 1) {
        circles[0].diameter = d;
        return 0;
    }
    if (groups * groupSize > count || groupSize < 1)
        return -1;
    const int dr = rnd(d);
    // A measured diameter within 30 percent of the nominal one replaces it, which sharpens the
    // next vote: for 125000 nm, between 87500 and 162500.
    if (0.7 * claddingNm < dr && dr < 1.3 * claddingNm)
        claddingNm = dr;
    const int nmRounded = rnd(p5->nmPerPixel);
    if (nmRounded <= 0)
        return -1;
    const float r = static_cast<float>(claddingNm / nmRounded) * 0.5f;
    if (r < 1.0f)
        return -1;
    FitSearch s;
    initSearch(&s, p5, 2, r);
    const int w = s.width, h = s.height;
    // Votes again with the adopted radius, in both directions and with the full sum, to give
    // fitPredictArray a plane 9 in which scores can be compared.
    fitVoteWeighted(context, &s, 3, 4, w - 4, 4, h - 4, false);
    smoothTotal(context);
    const int ax = static_cast<int>(circles[0].x), ay = static_cast<int>(circles[0].y);
    const int peak = fitArgMax(work(context, 9)->pixels(), w, h, std::max(ax - 3, 0), std::min(ax + 4, w),
                               std::max(ay - 3, 0), std::min(ay + 4, h));
    if (peak < 0)
        return -1;
    // All places are predicted before the first fit below, because each fit's votes clear plane 9.
    const int t = fitPredictArray(peak, context, &s, circles, count, groupSize);

    // Each group in order of y; differences under one pixel count as equal.
    for (int g = 0; g < groups; ++g) {
        FitCircle* group = circles + g * groupSize;
        for (int i = 1; i < groupSize; ++i) {
            const FitCircle c = group[i];
            int j = i;
            while (j > 0 && static_cast<int>(c.y - group[j - 1].y) < 0) {
                group[j] = group[j - 1];
                --j;
            }
            group[j] = c;
        }
    }
    for (int i = 0; i < count; ++i) {
        FitCircle& c = circles[i];
        if (c.diameter == 0.0f)
            continue;
        // Sorting moved the anchor from entry 0 to t, as t predicted places lie above it. It was
        // measured already and just gets its diameter in nm.
        if (i == t) {
            c.diameter = static_cast<float>(dr);
            continue;
        }
        s.estimateX = c.x;
        s.estimateY = c.y;
        boxAroundEstimate(&s);
        // The centre stays in pixels of plane 5 while the diameter becomes nm; a failed fit is
        // marked by diameter 0.
        if (fitCircleFit(context, &s, false) == 1)
            c = {s.resultX, s.resultY, s.resultDiameter * p5->nmPerPixel};
        else
            c.diameter = 0.0f;
    }
    return 0;
}

// Measures a cladding again on a crop of the full image. The centre goes in and comes out in
// pixels of plane 0; plane 7 and the edge planes are overwritten.
int fitRefineCircle(FitCircle* circle, FitContext* context, int claddingNm, int type, int threshold)
{
    if (!fitValid(context) || !circle)
        return -1;
    const FitPlane* p0 = context->planes[0];
    FitPlane* p7 = context->planes[7];
    const float nm0 = p0->nmPerPixel;
    // Written this way round, the test refuses NaN as well as 0 and negative scales.
    if (!(nm0 > 0.0f))
        return -1;
    const int w = p0->width, h = p0->height;
    const bool coarse = (w == 2560 && h == 1920 && nm0 >= 600) || (w == 640 && h == 480 && nm0 >= 2400) ||
                        (w == 350 && h == 350 && nm0 >= 600);
    const float factor = coarse ? 1.7f : 1.4f;
    // Side of the crop, 1.4 or 1.7 cladding diameters: 125000 nm at 1200 nm per pixel is 104.2
    // pixels, times 1.4 gives 145 before the adjustment below.
    int s = static_cast<int>(factor * (static_cast<float>(claddingNm) / nm0 * 0.5f) * 2.0f);
    s = s + s % 4;
    // At the left and top borders the crop shifts inwards, at the right and bottom it is cut
    // short. x0 and y0 are kept to move the centre back at the end.
    const int x0 = std::max(static_cast<int>(circle->x - static_cast<float>(s / 2)), 0);
    const int y0 = std::max(static_cast<int>(circle->y - static_cast<float>(s / 2)), 0);
    if (fitCropPlane(p0, p7, x0, std::min(x0 + s, w), y0, std::min(y0 + s, h)) != 0)
        return -1;
    int halvings = 0;
    // Bounds the cost of the repeated votes: 600 x 600 pixels become 300 x 300, then 150 x 150, so
    // two halvings.
    while (p7->pixelCount() > kRefineMaxPixels) {
        fitHalvePlane(p7, p7);
        ++halvings;
    }
    if (static_cast<float>(claddingNm) / p7->nmPerPixel < 3.0f) {
        circle->diameter = 0.0f;
        return -1;
    }
    // Unlike the failures around it, this one and a failed crop leave the diameter as it was;
    // fitFindCladdings sets it to 0 itself.
    if (fitEdgePlane(p7, context, threshold, 0) != 0)
        return -1;
    if (fitSearchCircle(context, claddingNm, circle, type, true) != 0) {
        circle->diameter = 0.0f;
        return -1;
    }
    const float scale = static_cast<float>(1 << halvings);
    // Centres map from pixel centre to pixel centre, sizes by the factor.
    circle->x = fitUnreduce(circle->x, 1 << halvings) + static_cast<float>(x0);
    circle->y = fitUnreduce(circle->y, 1 << halvings) + static_cast<float>(y0);
    // Carries both the halving factor and plane 7's scale. fitFindCladdings divides by that scale
    // and gets pixels of plane 0: 60 pixels after two halvings become 240.
    circle->diameter = scale * circle->diameter * p7->nmPerPixel;
    return 0;
}

// Expects the diameter in pixels of plane 0. Returns 1 when the report was accepted, 0 when it was
// refused or there was nothing to report.
int fitReportCladding(FitContext* context, const FitCircle* circle)
{
    if (!fitValid(context) || !circle || !(circle->diameter > 0.0f) || !context->owner)
        return 0;
    ZH_Cladding* c = context->owner->fitNewCladding();
    if (!c)
        return 0;
    c->centerX = circle->x;
    c->centerY = circle->y;
    c->diameterPix = circle->diameter;
    // 200 pixels at 625 nm per pixel: 200 / 1.6 = 125 um.
    c->diameterUm = circle->diameter / (1000.0f / fitOwnerNmPerPixel(context));
    return fitReport(context, &c->head, nullptr) ? 1 : 0;
}

int fitFindBrightestSpot(FitContext* context, FitCircle* out)
{
    fitNeedWholeImage(context);
    if (!fitValid(context) || !out)
        return -1;
    FitPlane** p = context->planes;
    // Quartering twice makes one pixel out of 16 x 16; planes 7 and 1 are used up by this.
    if (fitQuarterPlane(p[0], p[7]) != 0 || fitQuarterPlane(p[7], p[7]) != 0)
        return -1;
    fitSmooth3x3(p[7], p[1]);
    const int w = p[1]->width;
    const int32_t* px = p[1]->pixels();
    // Starting from 0, an image without positive pixels yields the first block, not a failure. The
    // diameter of *out is left to the caller.
    int best = 0, index = 0;
    for (int i = 0; i < p[1]->pixelCount(); ++i) {
        if (px[i] > best) {
            best = px[i];
            index = i;
        }
    }
    // The centre of the brightest 16 x 16 block.
    out->x = w > 0 ? fitUnreduce(static_cast<float>(index % w), 16) : 0.0f;
    out->y = w > 0 ? fitUnreduce(static_cast<float>(index / w), 16) : 0.0f;
    return 0;
}

// Diameters of finished circles are in pixels of plane 0, and 0 marks a cladding that was given
// up. Returns 0 when at least one was found.
int fitFindCladdings(FitContext* context, int threshold, int type, int claddingNm, int maxCount, FitCircle* out)
{
    fitNeedWholeImage(context);
    if (!fitValid(context) || claddingNm == 0 || !out)
        return -1;
    FitPlane** p = context->planes;
    const float nm0 = p[0]->nmPerPixel;
    if (type == 8) {
        if (fitFindBrightestSpot(context, &out[0]) != 0)
            return -1;
        out[0].diameter = static_cast<float>(claddingNm) / nm0;
        return 0;
    }
    // Type 64 takes the image's middle with the nominal diameter and looks at no pixel, as type 8
    // measures no size.
    if (type == 64) {
        out[0] = {static_cast<float>(p[0]->width >> 1), static_cast<float>(p[0]->height >> 1),
                  static_cast<float>(claddingNm) / nm0};
        return 0;
    }
    if (maxCount > 1) {
        if (fitHalvePlane(p[0], p[7]) != 0 || fitEdgePlane(p[7], context, threshold, 1) != 0)
            return -1;
        if (fitSearchArray(context, claddingNm, out, kFitMaxCladdings, 2, 12, type) != 0)
            return -1;
        bool reported = false;
        for (int i = 0; i < kFitMaxCladdings; ++i) {
            FitCircle& c = out[i];
            // The coarse diameters are in nm here: for 125000 nm those from 75000 to 175000 pass,
            // and entries marked 0 drop out.
            if (c.diameter < 0.6f * claddingNm || c.diameter > 1.4f * claddingNm)
                continue;
            // Halved coordinates must be mapped to the full image first, as fitRefineCircle crops
            // from plane 0 and overwrites the halved plane 7.
            c.x = fitUnreduce(c.x, 2);
            c.y = fitUnreduce(c.y, 2);
            if (fitRefineCircle(&c, context, claddingNm, type, threshold) != 0) {
                c.diameter = 0.0f;
                continue;
            }
            // Valid only directly after the refinement, while plane 7 still has the scale of this
            // circle's crop.
            c.diameter /= p[7]->nmPerPixel;
            reported = true;
            // A refused report (cancelled analysis) ends the search.
            if (!fitReportCladding(context, &c))
                break;
        }
        return reported ? 0 : -1;
    }
    // Keeps the cladding at a workable size in the coarse search: 125000 nm is about 26 pixels
    // wide both at 2400 nm per pixel halved and at 1200 quartered.
    const bool halve = nm0 >= 2400.0f;
    const int rc = halve ? fitHalvePlane(p[0], p[7]) : fitQuarterPlane(p[0], p[7]);
    if (rc != 0 || fitEdgePlane(p[7], context, threshold, 1) != 0 ||
        fitSearchCircle(context, claddingNm, &out[0], type, false) != 0)
        return -1;
    const int factor = halve ? 2 : 4;
    out[0].x = fitUnreduce(out[0].x, factor);
    out[0].y = fitUnreduce(out[0].y, factor);
    if (fitRefineCircle(&out[0], context, claddingNm, type, threshold) != 0) {
        out[0].diameter = 0.0f;
        return -1;
    }
    out[0].diameter /= p[7]->nmPerPixel;
    // With a single cladding nothing is left to cancel, so a refused report does not change the
    // result.
    fitReportCladding(context, &out[0]);
    return 0;
}
