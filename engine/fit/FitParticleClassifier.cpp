// The particle classifier: measures a closed outline on sub-pixel points,
// keeps the fibre's own structures (cladding edge, dark or lit core, large
// bright areas) out, fills the inside, takes over the particles the new
// region swallows, and reports and stores the particle.
#include "FitDefectRecords.h"
#include "FitParticlePass.h"
#include "FitPlaneFilters.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

void pushUndo(FitParticleScan& s, int pixel, int32_t old)
{
    s.context->planes[11]->pixels()[s.undoCount] = pixel;
    s.context->planes[12]->pixels()[s.undoCount] = old;
    ++s.undoCount;
}

// Angle of a refined point about the centre, y up, in [0, 2 pi).
double angleUp(const FitParticleScan& s, int i)
{
    double a = std::atan2(s.cy - s.ry[i], s.rx[i] - s.cx);
    return a < 0 ? a + 2 * kPi : a;
}

// The shape check: true rejects (dark core, large or central bright areas).
bool rejectShape(FitParticleScan& s, const FitDefect& d, float g)
{
    const double size = d.sizeUm, area = d.extent;
    const double roundness = std::fabs(area / (kPi * (size / 2) * (size / 2)));
    const double dist2 = static_cast<double>(d.x1Um) * d.x1Um + static_cast<double>(d.y1Um) * d.y1Um;
    const double coreUm = s.coreUm, claddingUm = s.claddingUm;
    const double coreArea = kPi * (coreUm / 2) * (coreUm / 2);
    const double claddingArea = kPi * (claddingUm / 2) * (claddingUm / 2);
    if (d.polarity == 0)
        return roundness >= 0.5 && 0.5 * coreArea <= area && area <= 1.5 * coreArea && coreUm * coreUm > 10 * dist2 &&
               size > 0.7 * coreUm && coreUm > 0.7 * size;
    if (size > 20 || area > 500) {
        if (size <= 0.7 * claddingUm)
            return true;
        if (roundness > 0.5 && area > 0.45 * claddingArea)
            return true;
        const float before = s.accumulatedArea;
        s.accumulatedArea = before + static_cast<float>(area);
        if (before > 0 && before + area > 0.45 * claddingArea) {
            s.accumulate = true;
        } else {
            // The first large bright area: its outline walls later fills.
            int32_t* marks = s.context->planes[10]->pixels();
            for (int i = 0; i < s.points; ++i) {
                marks[s.contour[i]] = -1;
                fitMarkPlane10(s.context, s.contour[i]);
            }
            return true;
        }
    }
    const double v = (g > 0.65f && coreUm / 2 < 25) ? 0.5 : 0.9;
    if (roundness < v && size > 1.2 * coreUm)
        return false;
    return dist2 <= 36;
}

// The contour points in the order of their magnitude, strongest first.
void sortSeeds(FitParticleScan& s)
{
    const int32_t* mag = s.context->planes[5]->pixels();
    std::copy(s.contour, s.contour + s.points, s.seedOrder);
    std::stable_sort(s.seedOrder, s.seedOrder + s.points, [mag](int a, int b) { return mag[a] > mag[b]; });
}

// Fills from the contour towards its inside (turn: the seeds' direction
// codes are turned by 4) until one fill is enclosed.
bool fillFromContour(FitParticleScan& s, bool turn, int minX, int maxX, int minY, int maxY, bool walled)
{
    // A fill stays within the box and looks one pixel beyond.
    fitParticleNeed(s, minX - 2, maxX + 3, minY - 2, maxY + 3);
    const int32_t* dir = s.context->planes[4]->pixels();
    const int32_t* labels = s.labels->pixels();
    for (int i = 0; i < s.points; ++i) {
        const int p = s.seedOrder[i];
        int d = dir[p];
        if (d < 1 || d > 8)
            continue;
        if (turn)
            d = fitOppositeCode(d);
        const int q = p + fitCodeOffset(d, s.width);
        if (q < 0 || q >= s.width * s.height || labels[q] != kLabelFree)
            continue;
        if (fitFillRegion(s, q, s.label, minX, maxX, minY, maxY, walled))
            return true;
        fitUndoFill(s);
    }
    return false;
}

// Takes a particle that the new region swallowed out of the table, the
// labels and the results.
void removeSwallowed(FitParticleScan& s, int32_t l, int visited)
{
    FitDefectTable* table = s.context->defects;
    if (l < 2 || l >= table->count)
        return;
    if (s.records[l])
        fitWithdraw(s.context, s.records[l]);
    for (int k = l; k + 1 < table->count; ++k) {
        table->entries[k] = table->entries[k + 1];
        s.records[k] = s.records[k + 1];
    }
    s.records[table->count - 1] = nullptr;
    --table->particleCount;
    --table->count;
    int32_t* labels = s.labels->pixels();
    fitForLabelRows(s, [&](int y, int x0, int x1) {
        int32_t* row = labels + static_cast<size_t>(y) * s.width;
        for (int x = x0; x < x1; ++x)
            if (row[x] > l && row[x] <= 24999)
                --row[x];
    });
    int32_t* old = s.context->planes[12]->pixels();
    for (int u = visited - 1; u >= 0; --u) {
        if (old[u] == l)
            old[u] = kLabelFree;
        else if (old[u] > l && old[u] < kFitDefectCapacity)
            --old[u];
    }
    --s.label;
}

// The largest squared distance between two of the n refined points: the
// farthest pair lies on the convex hull, so only hull points are compared
// (the same differences as between all pairs, in the same arithmetic).
double largestChord2(FitParticleScan& s, int n)
{
    int32_t* order = s.seedOrder; // free until the fill sorts the seeds
    for (int i = 0; i < n; ++i)
        order[i] = i;
    std::sort(order, order + n, [&s](int a, int b) { return s.rx[a] < s.rx[b] || (s.rx[a] == s.rx[b] && s.ry[a] < s.ry[b]); });
    auto cross = [&s](int o, int a, int b) {
        return (static_cast<double>(s.rx[a]) - s.rx[o]) * (static_cast<double>(s.ry[b]) - s.ry[o]) -
               (static_cast<double>(s.ry[a]) - s.ry[o]) * (static_cast<double>(s.rx[b]) - s.rx[o]);
    };
    // Andrew's monotone chain into stack (2n entries), collinear points kept.
    int32_t* hull = s.stack;
    int k = 0;
    for (int i = 0; i < n; ++i) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], order[i]) < 0)
            --k;
        hull[k++] = order[i];
    }
    for (int i = n - 2, lower = k + 1; i >= 0; --i) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], order[i]) < 0)
            --k;
        hull[k++] = order[i];
    }
    double chord2 = 0;
    for (int i = 0; i < k; ++i)
        for (int j = i + 1; j < k; ++j) {
            const double dx = s.rx[hull[i]] - s.rx[hull[j]], dy = s.ry[hull[i]] - s.ry[hull[j]];
            chord2 = std::max(chord2, dx * dx + dy * dy);
        }
    return chord2;
}

} // namespace

void fitUndoFill(FitParticleScan& s)
{
    int32_t* labels = s.labels->pixels();
    const int32_t* pixel = s.context->planes[11]->pixels();
    const int32_t* old = s.context->planes[12]->pixels();
    for (int u = s.undoCount - 1; u >= 0; --u)
        labels[pixel[u]] = old[u];
    s.undoCount = 0;
}

bool fitFillRegion(FitParticleScan& s, int seed, int32_t value, int minX, int maxX, int minY, int maxY, bool walled)
{
    const int w = s.width, h = s.height;
    int32_t* labels = s.labels->pixels();
    const int32_t* marks = s.context->planes[10]->pixels();
    s.undoCount = 0;
    if (seed < 0 || seed >= w * h || labels[seed] != kLabelFree)
        return false;
    auto wall = [&](int q) { return labels[q] == kLabelWall || labels[q] == value; };
    auto stops = [&](int q) { return wall(q) || (walled && marks[q] == -1); };
    auto set = [&](int q) {
        pushUndo(s, q, labels[q]);
        labels[q] = value;
    };
    int top = 0;
    s.stack[top++] = seed;
    while (top > 0) {
        const int p = s.stack[--top];
        if (labels[p] == value)
            continue;
        set(p);
        const int row = p / w;
        // The image border counts as a leak, like the box.
        if (row <= minY || row >= maxY || row <= 0 || row >= h - 1)
            return false;
        int right = p, left = p;
        while (!stops(right + 1)) {
            ++right;
            if (right % w >= maxX || right % w >= w - 1)
                return false;
            set(right);
        }
        while (!stops(left - 1)) {
            --left;
            if (left % w <= minX || left % w <= 0)
                return false;
            set(left);
        }
        for (int dy : {-1, 1}) {
            const int base = dy * w;
            for (int q = left + base; q <= right + base; ++q) {
                if (wall(q))
                    continue;
                if (q == right + base || wall(q + 1)) {
                    if (top >= kMaxFillStack)
                        return false;
                    s.stack[top++] = q;
                }
            }
        }
    }
    return true;
}

namespace {

// The outline's measures and the box of the fill.
struct Outline {
    FitDefect d;
    int meanZone, meanGrey;
    int minX, maxX, minY, maxY;
    float g;  // micrometres per pixel
    float rc; // cladding radius, micrometres
};

// Measures the traced outline: its means and integer box, sub-pixel points
// across the edge, area, largest chord, radii and mean edge strength.
Outline measureOutline(FitParticleScan& s)
{
    FitPlane** p = s.context->planes;
    const int n = s.points, w = s.width;
    const int32_t* zones = p[8]->pixels();
    const int32_t* smooth = p[1]->pixels();
    const int32_t* mag = p[5]->pixels();
    const int32_t* dir = p[4]->pixels();
    Outline o{};
    const float g = o.g = s.labels->nmPerPixel / 1000.0f;
    o.rc = s.claddingUm / 2;

    // Means along the outline and the integer box.
    long long zoneSum = 0, greySum = 0, sx = 0, sy = 0;
    o.minX = w, o.maxX = -1, o.minY = s.height, o.maxY = -1;
    for (int i = 0; i < n; ++i) {
        const int q = s.contour[i];
        zoneSum += zones[q];
        greySum += smooth[q];
        s.ix[i] = q % w;
        s.iy[i] = q / w;
        sx += s.ix[i];
        sy += s.iy[i];
        o.minX = std::min(o.minX, s.ix[i]);
        o.maxX = std::max(o.maxX, s.ix[i]);
        o.minY = std::min(o.minY, s.iy[i]);
        o.maxY = std::max(o.maxY, s.iy[i]);
    }
    const int meanZone = o.meanZone = static_cast<int>(std::lround(static_cast<double>(zoneSum) / n));
    o.meanGrey = static_cast<int>(greySum / n);

    // Sub-pixel points across the edge, biased by the edge strength.
    float far2 = 0, near2 = 0;
    for (int i = 0; i < n; ++i) {
        const int q = s.contour[i];
        const int d = dir[q];
        float v = 0;
        if (d >= 1 && d <= 8) {
            const int P = mag[q], Q = mag[q + fitCodeOffset(d, w)], R = mag[q + fitCodeOffset(fitOppositeCode(d), w)];
            if (P > Q && P > R) {
                const int W = 2 * (2 * P - Q - R);
                v = W == 0 ? 0.0f : static_cast<float>(Q - R) / static_cast<float>(W);
                if (meanZone >= 4)
                    v += P <= 50 ? -1.0f : P >= 300 ? 0.0f : (P - 50) * 0.004f - 1.0f;
                else
                    v += P <= 20 ? -0.5f : P >= 70 ? 0.0f : (P - 20) * 0.01f - 0.5f;
            }
        }
        s.rx[i] = s.ix[i] + (d >= 1 && d <= 8 ? kFitCodeDx[d] : 0) * v;
        s.ry[i] = s.iy[i] + (d >= 1 && d <= 8 ? kFitCodeDy[d] : 0) * v;
        const float d2 = (s.rx[i] - s.cx) * (s.rx[i] - s.cx) + (s.ry[i] - s.cy) * (s.ry[i] - s.cy);
        far2 = i == 0 ? d2 : std::max(far2, d2);
        near2 = i == 0 ? d2 : std::min(near2, d2);
    }

    // Area, chord, radii.
    double twiceArea = 0;
    for (int i = 0; i < n; ++i) {
        const int j = i == 0 ? n - 1 : i - 1;
        twiceArea += static_cast<double>(s.rx[j]) * s.ry[i] - static_cast<double>(s.ry[j]) * s.rx[i];
    }
    const double signedArea = 0.5 * twiceArea * g * g;
    const double chord2 = largestChord2(s, n);
    FitDefect& d = o.d;
    d.passes = -1;
    d.minRadiusUm = std::sqrt(near2) * g;
    d.maxRadiusUm = std::sqrt(far2) * g;
    d.kind = kFitDefectKindParticle;
    d.polarity = signedArea > 0 ? 0 : 1; // clockwise on screen around a darker region
    d.x1Um = (static_cast<float>(sx) / n - s.cx) * g;
    d.y1Um = (static_cast<float>(sy) / n - s.cy) * g;
    d.x2Um = d.minRadiusUm;
    d.y2Um = d.maxRadiusUm;
    d.sizeUm = static_cast<float>(std::sqrt(chord2) * g);
    d.extent = static_cast<float>(std::fabs(signedArea));
    d.quality = static_cast<float>(s.magnitudeSum) / n;
    return o;
}

// Fibre arrays: an attached outline that follows the cladding edge, or any
// outline that reaches past the edge, is the cladding's own.
bool followsArrayCladding(const FitParticleScan& s, const Outline& o, bool attached)
{
    const int n = s.points;
    const FitDefect& d = o.d;
    const float g = o.g, rc = o.rc;
    if (d.minRadiusUm > rc - 20 && attached) {
        double lo = angleUp(s, 0), hi = angleUp(s, n - 1);
        if (lo > hi)
            std::swap(lo, hi);
        const bool wrap = hi - lo > kPi;
        if (wrap)
            std::swap(lo, hi);
        double deviation = 0;
        for (int j = 1; j <= n - 2 && deviation <= 20; ++j) {
            const double a = angleUp(s, j);
            const bool inArc = wrap ? (a < hi || a > lo) : (lo < a && a < hi);
            double dev;
            if (inArc) {
                const double dx = s.rx[j] - s.cx, dy = s.ry[j] - s.cy;
                dev = std::fabs(std::sqrt(dx * dx + dy * dy) * g - rc);
            } else {
                const double d0 = std::hypot(s.rx[j] - s.rx[0], s.ry[j] - s.ry[0]);
                const double d1 = std::hypot(s.rx[j] - s.rx[n - 1], s.ry[j] - s.ry[n - 1]);
                dev = std::min(d0, d1) * g;
            }
            deviation = std::max(deviation, dev);
        }
        if (deviation < 20)
            return true;
    }
    return d.maxRadiusUm > rc;
}

// The mean edge strength a defect of this polarity and area needs.
float edgeNeeded(const FitParticleScan& s, const FitDefect& d)
{
    const float area = d.extent;
    const int allowance = area < 2 ? 40 : area < 40 ? 25 : area < 100 ? 20 : 15;
    return (d.polarity == 0 ? s.dirtThreshold : s.chipThreshold) * 1.25f + allowance;
}

// The verdict on the measured outline before any fill: -1 rejected with its
// weak magnitudes cleared, 0 rejected, 1 to be filled.
int outlineVerdict(FitParticleScan& s, const Outline& o, bool attached, int ringSteps)
{
    const FitDefect& d = o.d;
    if (s.fibreType == 2 && followsArrayCladding(s, o, attached))
        return -1;
    if (rejectShape(s, d, o.g))
        return -1;
    if (d.polarity == 1 && ringSteps > 0)
        return -1;
    // A large core lit brighter than the cladding: what lies in it must be
    // dark, and strong enough for its kind.
    const bool brightCore = s.meanCore > 250 || (s.meanCladding != 0 && s.meanCore * 100 > s.meanCladding * 115);
    const bool largeCore = s.coreUm >= 24.99f;
    if (largeCore && brightCore && d.maxRadiusUm < (s.coreUm + 10) / 2 && (d.polarity == 1 || s.points < 8))
        return -1;
    if (largeCore && brightCore && static_cast<double>(s.coreUm) + 10 > 2.0 * d.maxRadiusUm &&
        (d.extent < 2 || d.quality < edgeNeeded(s, d)))
        return 0;
    return 1;
}

// An attached outline's fill box reaches along the cladding edge: the
// points of the edge at every quarter turn between the outline's ends.
void widenAlongCladding(const FitParticleScan& s, Outline& o)
{
    const int n = s.points;
    const double first = std::atan2(s.ry[0] - s.cy, s.rx[0] - s.cx);
    const double last = std::atan2(s.ry[n - 1] - s.cy, s.rx[n - 1] - s.cx);
    double a0 = std::min(first, last), a1 = std::max(first, last);
    if (std::fabs(last - first) > kPi) {
        const double small = a0;
        a0 = a1;
        a1 = small + 2 * kPi;
    }
    const double rho = o.rc / o.g;
    for (double a : {-kPi, -kPi / 2, 0.0, kPi / 2, kPi, 3 * kPi / 2}) {
        if (!(a0 < a && a < a1))
            continue;
        const int x = static_cast<int>(s.cx + std::cos(a) * rho), y = static_cast<int>(s.cy + std::sin(a) * rho);
        if (x < o.minX)
            o.minX = x;
        else if (x > o.maxX)
            o.maxX = x;
        if (y < o.minY)
            o.minY = y;
        else if (y > o.maxY)
            o.maxY = y;
    }
}

// Fills the inside of the outline (the accumulated bright area within the
// cladding's box, walled); false when no fill is enclosed or it is too large.
bool fillInside(FitParticleScan& s, const Outline& o)
{
    sortSeeds(s);
    if (s.accumulate) {
        const double rho = s.claddingUm * 0.5 / o.g;
        if (!fillFromContour(s, o.d.polarity == 1, static_cast<int>(s.cx - rho) + 2, static_cast<int>(rho + s.cx) - 2,
                             static_cast<int>(s.cy - rho) + 2, static_cast<int>(rho + s.cy) - 2, true))
            return false;
        const int r = static_cast<int>(o.rc / o.g);
        return 2 * s.undoCount <= static_cast<int>(kPi * r * r);
    }
    return fillFromContour(s, o.d.polarity == 0, o.minX - 2, o.maxX + 2, o.minY - 2, o.maxY + 2, false);
}

// What the fill covers decides: a bright region must not hold dark pixels,
// a weak attached one not the cladding's own grey, and the outline must run
// mostly along edges.
bool fillAccepted(FitParticleScan& s, const Outline& o, bool attached)
{
    FitPlane** p = s.context->planes;
    const int32_t* smooth = p[1]->pixels();
    const int32_t* edge = p[6]->pixels();
    const FitDefect& d = o.d;
    const int n = s.points;
    std::fill(s.histogram, s.histogram + 256, 0);
    const int32_t* filledPixel = p[11]->pixels();
    for (int u = 0; u < s.undoCount; ++u)
        ++s.histogram[smooth[filledPixel[u]] & 0xFF];
    const int filled = s.undoCount;
    if (d.polarity == 1) {
        int dark = 0;
        for (int v = 0; v < std::min(o.meanGrey - 10, 256); ++v)
            dark += s.histogram[v];
        if (!s.accumulate && dark > filled * 0.05)
            return false;
    }
    if (attached && d.quality < edgeNeeded(s, d)) {
        if (s.claddingUm * 0.425f > d.minRadiusUm)
            return false;
        const int lo = std::max(s.claddingMode - 15, 0), hi = std::min(s.claddingMode + 15, 255);
        int near = 0;
        for (int v = lo; v <= hi; ++v)
            near += s.histogram[v];
        if (filled > 0 && static_cast<double>(near) / filled > 0.25)
            return false;
    }
    int ridge = 0;
    for (int i = 0; i < n; ++i)
        ridge += edge[s.contour[i]] != 0;
    const int other = n - ridge;
    if (ridge < 12 && d.quality < 70)
        return false;
    return !(s.fibreType == 2 && d.minRadiusUm > o.rc - 20 && other > ridge);
}

// Particles inside the new region are taken over by it.
void takeOverSwallowed(FitParticleScan& s)
{
    const int32_t* old = s.context->planes[12]->pixels();
    for (int u = s.undoCount - 1; u >= 0; --u) {
        const int32_t l = old[u];
        if (l != kLabelFree && l != kLabelOutline)
            removeSwallowed(s, l, u);
    }
}

// Reports the particle (its pixels: the outline and what the fill covered)
// and stores it; its label, or 0 when the table is full.
int reportAndStore(FitParticleScan& s, const FitDefect& d)
{
    FitContext* context = s.context;
    const int n = s.points, w = s.width;
    ZH_FeatureHead* record = nullptr;
    const int label = context->defects->count;
    FitBox box{w, -1, s.height, -1};
    auto widen = [&](int q) {
        box.x0 = std::min(box.x0, q % w);
        box.x1 = std::max(box.x1, q % w);
        box.y0 = std::min(box.y0, q / w);
        box.y1 = std::max(box.y1, q / w);
    };
    for (int i = 0; i < n; ++i)
        widen(s.contour[i]);
    const int32_t* filledPixel = context->planes[11]->pixels();
    for (int u = 0; u < s.undoCount; ++u)
        widen(filledPixel[u]);
    const int reported = fitReportDefect(context, &d, s.labels, s.cx, s.cy, &record, &box);
    if (reported == kFitReportRefused)
        s.stopped = true;
    const int stored = fitStoreDefect(context, &d);
    if (stored > 0)
        s.records[label] = record;
    return stored;
}

} // namespace

int fitClassifyParticle(FitParticleScan& s, bool attached, int ringSteps)
{
    Outline o = measureOutline(s);
    const int verdict = outlineVerdict(s, o, attached, ringSteps);
    if (verdict <= 0)
        return verdict;
    if (attached)
        widenAlongCladding(s, o);
    if (!fillInside(s, o) || !fillAccepted(s, o, attached))
        return 0;
    takeOverSwallowed(s);
    s.accumulate = false;
    return reportAndStore(s, o.d);
}
