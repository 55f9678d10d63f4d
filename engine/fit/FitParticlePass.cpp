/*
 * Labels particles in a fibre image by growing a contour from strong edge pixels. fitFindParticles
 * sets up a FitParticleScan, has buildZones write the zone codes, ring walls and thresholds, then
 * scans for seeds row by row. A seed goes through traceOutline, which drives Tracer::step, and
 * then through settleOutline, which frees the outline or keeps what the classifier stored. Labels,
 * magnitudes and edge codes are shared, changing state: a trace erases pixels that led nowhere, so
 * later seeds see what earlier ones left. The scratch layout, zones and thresholds must be ready
 * before the first trace.
 */
#include "FitParticlePass.h"

#include "FitPlaneFilters.h"
#include "FitThresholds.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. The result is unspecified for values
// that are not finite, so the two box functions below test the centre before they round it.
inline long long rnd(double v) { return std::llround(v); }

// Step codes of the tracer.
enum TraceStep { kEdgeStep = 0, kClosed = 1, kWallReached = 2, kWeakStep = 4, kDeadEnd = 5, kRingStep = 6 };

// Carves the work arrays out of the scratch block.
void layoutScratch(FitParticleScan& s)
{
    // The arrays lie one behind the other and nothing here checks the block's size. Those before
    // the records take 656,384 bytes (six of 65,536, the stack's 262,144, the histogram's 1,024);
    // a larger kMaxContour or kMaxFillStack needs a larger block.
    uint8_t* at = s.context->scratch;
    // Sizes are rounded up to a multiple of 16, so 20 bytes use 32 and the next array starts with
    // the same 16-byte alignment as the block itself.
    auto take = [&at](size_t bytes) {
        uint8_t* p = at;
        at += (bytes + 15) & ~size_t(15);
        return p;
    };
    s.contour = reinterpret_cast<int32_t*>(take(kMaxContour * sizeof(int32_t)));
    s.ix = reinterpret_cast<int32_t*>(take(kMaxContour * sizeof(int32_t)));
    s.iy = reinterpret_cast<int32_t*>(take(kMaxContour * sizeof(int32_t)));
    s.rx = reinterpret_cast<float*>(take(kMaxContour * sizeof(float)));
    s.ry = reinterpret_cast<float*>(take(kMaxContour * sizeof(float)));
    s.seedOrder = reinterpret_cast<int32_t*>(take(kMaxContour * sizeof(int32_t)));
    s.stack = reinterpret_cast<int32_t*>(take((kMaxFillStack + 1) * sizeof(int32_t)));
    s.histogram = reinterpret_cast<int32_t*>(take(256 * sizeof(int32_t)));
    s.records = reinterpret_cast<ZH_FeatureHead**>(take(kFitDefectCapacity * sizeof(ZH_FeatureHead*)));
    // Only the labels of the table's entries are looked up; every entry the
    // run adds gets its record when it is stored.
    const int entries = std::clamp(s.context->defects->count, 0, kFitDefectCapacity);
    std::memset(s.records, 0, static_cast<size_t>(entries) * sizeof(ZH_FeatureHead*));
}

// One row of the zone plane and the label plane: zone codes by the squared
// distance from the centre (the first bound exceeded, from the outside in),
// walls on the boundary ring.
// The squares are taken in double precision, exact for every centre and
// radius the analysis accepts (all below 2^53).
FIT_ROW_KERNEL
void zoneRow(int32_t* __restrict zones, int32_t* __restrict labels, int width, double cxr, double dy2, double zoneR2,
             double outerEdgeR2, double innerR2, double coreR2)
{
    // x counts from the first pixel handed in, so callers pass a centre column relative to that
    // pixel, not to the plane.
    for (int x = 0; x < width; ++x) {
        const double dx = x - cxr;
        const double d2 = dx * dx + dy2;
        // The comparisons are strict, so a pixel exactly on a radius belongs to the zone inside
        // it: with an inner radius of 10, a squared distance of 100 is cladding and 101 is
        // boundary.
        const int z = d2 > zoneR2       ? kZoneOutside
                      : d2 > outerEdgeR2 ? kZoneOuter
                      : d2 > innerR2     ? kZoneBoundary
                      : d2 > coreR2      ? kZoneCladding
                                         : kZoneCore;
        zones[x] = z;
        // This overwrites whatever label the pixel had, so a row that already holds particles of
        // this run must not be passed again.
        labels[x] = z == kZoneBoundary ? kLabelWall : kLabelFree;
    }
}

// Zones, walls, the cladding's grey mode and the edge thresholds.
void buildZones(FitParticleScan& s, int coreNm, int claddingNm, int outerNm, const FitParams& params,
                const FitRect* within)
{
    FitPlane** p = s.context->planes;
    const FitZoneRadii radii = fitZoneRadii(p[0]->nmPerPixel, coreNm, claddingNm, outerNm);
    const long long coreR = radii.core, innerR = radii.inner, outerEdgeR = radii.outerEdge, zoneR = radii.zone;
    const long long cxr = rnd(s.cx), cyr = rnd(s.cy);
    // The rounded centre and the radii are kept so that fitParticleNeed can later continue the
    // same zones beyond the box.
    s.zoneCx = cxr;
    s.zoneCy = cyr;
    s.radii = radii;
    int32_t* zones = p[8]->pixels();
    int32_t* labels = s.labels->pixels();
    const int32_t* smooth = p[1]->pixels();
    // Bands of rows count their own histograms, summed afterwards.
    int histogram[256] = {};
    std::mutex histogramLock;
    const long long zoneR2 = zoneR * zoneR, outerEdgeR2 = outerEdgeR * outerEdgeR, innerR2 = innerR * innerR,
                    coreR2 = coreR * coreR;
    const FitRect box = within ? *within : FitRect{0, s.width, 0, s.height};
    fitForRows(box.y0, box.y1, (box.x1 - box.x0) * (box.y1 - box.y0), [&](int y0, int y1) {
        int band[256] = {};
        for (int y = y0; y < y1; ++y) {
            const size_t row = static_cast<size_t>(y) * s.width + box.x0;
            const long long dy = y - cyr;
            zoneRow(zones + row, labels + row, box.x1 - box.x0, static_cast<double>(cxr - box.x0),
                    static_cast<double>(dy * dy), static_cast<double>(zoneR2), static_cast<double>(outerEdgeR2),
                    static_cast<double>(innerR2), static_cast<double>(coreR2));
            // Cladding pixels lie within |innerR| of the centre's column
            // (and within the box: the box holds the whole ring).
            const long long reach = innerR < 0 ? -innerR : innerR;
            // Clipping to the inner radius spares the test of columns that cannot be cladding; the
            // zone code still decides, since the corners of this square lie outside the circle.
            const long long from = std::max<long long>(box.x0, cxr - reach);
            const long long to = std::min<long long>(box.x1 - 1LL, cxr + reach);
            const size_t line = static_cast<size_t>(y) * s.width;
            for (long long x = from; x <= to; ++x)
                if (zones[line + x] == kZoneCladding)
                    ++band[smooth[line + x] & 0xFF];
        }
        // Bands may finish at the same time, and the sums go into one shared histogram.
        std::lock_guard<std::mutex> lock(histogramLock);
        for (int v = 0; v < 256; ++v)
            histogram[v] += band[v];
    });
    int best = -1;
    s.claddingMode = 0;
    // The mode is the centre of the fullest window of five grey values; on a tie the lowest centre
    // wins. If all cladding pixels are 100, the windows centred on 98 to 102 have equal sums and
    // the result is 98. Grey 255 falls in no window, as the last one ends at 254.
    for (int c = 2; c <= 252; ++c) {
        const int sum = histogram[c - 2] + histogram[c - 1] + histogram[c] + histogram[c + 1] + histogram[c + 2];
        if (sum > best) {
            best = sum;
            s.claddingMode = c;
        }
    }
    // With no cladding pixel the first window still beats -1 with a sum of 0 and would leave a
    // mode of 2.
    if (best <= 0)
        s.claddingMode = 0;
    const FitParticleThresholds t = fitParticleThresholds(params);
    s.dirtThreshold = t.dirt;
    s.chipThreshold = t.chip;
    std::copy(t.zone, t.zone + 6, s.zoneThreshold);
}

// The edge threshold for the zone a pixel lies in; a code outside 0 to 5 falls back to entry 0
// rather than indexing past the table.
int zoneThreshold(const FitParticleScan& s, int pixel)
{
    const int z = s.context->planes[8]->pixels()[pixel];
    return s.zoneThreshold[z >= 0 && z <= 5 ? z : 0];
}

// Extends the scan's contour one pixel at a time. The contour, the label plane and magnitudeSum
// have to change together: a point that is added gets the label and adds its magnitude, and a
// point that is taken off must give both back. Build it after the scan's label plane, width and
// cladding size are set, since it copies them.
class Tracer {
public:
    explicit Tracer(FitParticleScan& s)
        : s(s), w(s.width), total(s.width * s.height), labels(s.labels->pixels()),
          mag(s.context->planes[5]->pixels()), dir(s.context->planes[4]->pixels()),
          edge(s.context->planes[6]->pixels()), radiusNm(s.claddingNm / 2),
          nm5(s.context->planes[5]->nmPerPixel)
    {
    }

    // Indices outside the plane count as free, so the look-ahead for the ring can test pixels near
    // the first and last rows without a check of its own.
    int labelAt(int q) const { return q >= 0 && q < total ? labels[q] : kLabelFree; }

    // Appends a point: false when the contour is full.
    bool append(int q, bool keepWall)
    {
        // A refused point leaves the contour, label and sum unchanged; the callers then give up
        // the whole pass.
        if (s.points >= kMaxContour)
            return false;
        s.contour[s.points++] = q;
        // A bridging step may land on the ring. Its wall label has to survive there, or the ring
        // would get a gap that later traces could slip through.
        if (!(keepWall && labels[q] == kLabelWall))
            labels[q] = s.label;
        // Whoever removes the point must subtract this same value, so the subtraction has to come
        // before the magnitude is cleared.
        s.magnitudeSum += mag[q];
        return true;
    }

    void release(int q)
    {
        // Walls belong to the zone layout and not to the trace, so they stay.
        if (labels[q] != kLabelWall)
            labels[q] = kLabelFree;
    }

    // One step from c in direction s (-1 or +1) after n steps of this direction.
    int step(int dirSign, int n, int& c, int& e)
    {
        // A step looks at most four pixels away from c.
        if (s.around)
            fitParticleNeed(s, c % w - 5, c % w + 6, c / w - 5, c / w + 6);
        // The point before c is skipped in both searches below, which keeps the trace from turning
        // straight back.
        const int prev = s.points >= 2 ? s.contour[s.points - 2] : -1;
        // The first step along the seed's direction skips the look at the neighbours. Otherwise a
        // seed next to the ring would reach the wall once in each pass from the same pixel and
        // count as closed.
        if (!(dirSign == 1 && n == 0)) {
            for (int k = 1; k <= 8; ++k) {
                const int q = c + fitCodeOffset(k, w);
                if (q == prev || q < 0 || q >= total)
                    continue;
                const int l = labels[q];
                if (l == kLabelWall) {
                    c = q;
                    return kWallReached;
                }
                if (l == s.label) {
                    // The newest five points are left out of the search because they lie close to
                    // c anyway. With 12 points, entries 0 to 6 are searched, so a loop found here
                    // keeps at least six points.
                    if (s.points > 5) {
                        const int32_t* end = s.contour + (s.points - 5);
                        const int32_t* at = std::find(static_cast<const int32_t*>(s.contour), end, q);
                        if (at != end) {
                            const int j = static_cast<int>(at - s.contour);
                            // Points before the meeting point are a tail that leads into the loop,
                            // and they are cut off. With 20 points and a hit at entry 4, entries 0
                            // to 3 go and 16 remain. The tail's last pixel also loses its edge
                            // code and magnitude; this must happen after the sum is corrected and
                            // before the points are moved.
                            if (j > 0) {
                                for (int i = 0; i < j; ++i) {
                                    s.magnitudeSum -= mag[s.contour[i]];
                                    release(s.contour[i]);
                                }
                                edge[s.contour[j - 1]] = 0;
                                mag[s.contour[j - 1]] = 0;
                                std::memmove(s.contour, s.contour + j, sizeof(int32_t) * (s.points - j));
                                s.points -= j;
                            }
                            return kClosed;
                        }
                    }
                    continue;
                }
                // The neighbour carries the label of another particle or its outline, and traces
                // do not merge.
                if (l != kLabelFree)
                    return kDeadEnd;
            }
        }
        // Five codes are tried, starting with e and turning against dirSign: for e = 2 they are 2,
        // 1, 8, 7, 6 with dirSign 1, and 2, 3, 4, 5, 6 with -1. The first free edge pixel is taken
        // at once; failing that, the strongest free pixel is remembered.
        int best = -1;
        for (int m = 0; m <= 4; ++m) {
            const int code = ((e - dirSign * m - 1) % 8 + 8) % 8 + 1;
            const int q = c + fitCodeOffset(code, w);
            if (q == prev || q < 0 || q >= total || labels[q] != kLabelFree)
                continue;
            if (edge[q] != 0) {
                e = edge[q];
                c = q;
                return kEdgeStep;
            }
            if (best < 0 || mag[q] > mag[best])
                best = q;
        }
        // A gap in the edge may be crossed by magnitude alone once the contour has more than five
        // points. With a threshold of 10, a magnitude of 31 counts as a full edge step, 11 to 30
        // as a weak one, and 10 is refused.
        if (s.points > 5 && best >= 0) {
            const int t = zoneThreshold(s, best);
            if (mag[best] > t) {
                e = dir[best];
                c = best;
                return mag[best] > 3 * t ? kEdgeStep : kWeakStep;
            }
        }
        // Bridge towards the boundary ring when it is near.
        const double x = (c % w) - s.cx, y = s.cy - (c / w);
        const double r = std::sqrt(x * x + y * y);
        // Distance in nanometres from c to the nominal cladding circle, positive inside it; from
        // 8000 on either side no bridge is tried.
        const int b = static_cast<int>(radiusNm - r * nm5);
        if (std::abs(b) >= 8000)
            return kDeadEnd;
        double angle = std::atan2(y, x);
        if (angle < 0)
            angle += 2 * kPi;
        // The tables are indexed by 45-degree sectors centred on the multiples of 45 degrees. An
        // angle of 100 degrees passes the bounds 22.5 and 67.5, so the sector is 2 and the code 3
        // from inside or 7 from outside. Sector 8 (from 337.5 degrees) is sector 0 again, hence
        // nine entries.
        static const int kOutside[9] = {1, 8, 7, 6, 5, 4, 3, 2, 1};
        static const int kInside[9] = {5, 4, 3, 2, 1, 8, 7, 6, 5};
        int sector = 0;
        for (int k = 1; k <= 15; k += 2)
            if (angle >= k * kPi / 8)
                ++sector;
        const int code = b > 0 ? kInside[sector] : kOutside[sector];
        const int u = fitCodeOffset(code, w);
        // The wall must show two to four steps ahead, but c moves by one pixel. The next call
        // looks at the neighbours again and can report the wall or pick up an edge. The direction
        // e stays as it was.
        if (labelAt(c + 2 * u) == kLabelWall || labelAt(c + 3 * u) == kLabelWall ||
            labelAt(c + 4 * u) == kLabelWall) {
            c += u;
            return kRingStep;
        }
        return kDeadEnd;
    }

    FitParticleScan& s;
    const int w, total;
    int32_t* labels;
    // Magnitudes and edge codes are writable because tracing erases pixels that proved useless;
    // the direction codes stay intact.
    int32_t* mag;
    const int32_t* dir;
    int32_t* edge;
    // In nanometres, half of claddingNm, which is a diameter.
    const int radiusNm;
    const float nm5;
};

// How the trace from one seed ended.
struct Trace {
    bool closed;     // on itself, or between two points of the boundary ring
    bool secondRan;  // the trace went on along the seed's direction
    int ringTotal;   // steps bridged towards the boundary ring
    int reached;     // times the boundary ring was reached
};

// Traces from the seed with the scan's label, first against, then along its
// direction, into the scan's contour; false when the contour overflows.
bool traceOutline(FitParticleScan& s, Tracer& tracer, int seed, Trace& t)
{
    int32_t* mag = s.context->planes[5]->pixels();
    int32_t* edge = s.context->planes[6]->pixels();
    const int32_t* dir = s.context->planes[4]->pixels();
    s.points = 0;
    s.magnitudeSum = 0;
    // The seed is the first point, so the contour cannot be full here.
    tracer.append(seed, false);
    t = Trace{};
    int& ringTotal = t.ringTotal;
    int& reached = t.reached;
    bool& closed = t.closed;
    bool& secondRan = t.secondRan;
    // The second pass runs unless the first closed on itself. Reaching the ring does not close the
    // first pass; it takes a second arrival from the other side.
    for (int pass = 0; pass < 2 && !closed; ++pass) {
        const int sign = pass == 0 ? -1 : 1;
        int c = seed;
        int e = pass == 0 ? edge[seed] : dir[seed];
        if (pass == 1) {
            // Reversing puts the seed at the end, where the second pass continues: seed, a, b
            // becomes b, a, seed, and a new point c gives b, a, seed, c. The contour stays one
            // connected line.
            std::reverse(s.contour, s.contour + s.points);
            secondRan = true;
        }
        // n counts the points this pass has added, so backtracking stops at the seed and does not
        // eat into the first pass.
        int n = 0, weak = 0, ring = 0;
        for (bool going = true; going;) {
            switch (tracer.step(sign, n, c, e)) {
            case kEdgeStep:
                if (!tracer.append(c, false))
                    return false;
                ++n;
                weak = 0;
                break;
            case kWeakStep:
                // At most five weak steps may follow each other. A sixth is not added: its
                // magnitude is cleared so that it loses to stronger neighbours, and the trace
                // tries again from the last point.
                if (weak < 5) {
                    if (!tracer.append(c, false))
                        return false;
                    ++n;
                    ++weak;
                } else {
                    mag[c] = 0;
                    if (n > 0) {
                        c = s.contour[s.points - 1];
                        e = dir[c];
                    }
                }
                break;
            case kRingStep:
                // Three bridging steps are the limit for a pass; backtracking does not give them
                // back.
                if (ring >= 3) {
                    going = false;
                    break;
                }
                if (!tracer.append(c, true))
                    return false;
                ++n;
                ++ring;
                ++ringTotal;
                break;
            case kDeadEnd:
                // At the seed there is nothing left to take back, so the pass ends.
                if (n == 0) {
                    going = false;
                    break;
                }
                {
                    // Takes the last point back and erases its edge code and magnitude, so the
                    // retry from the point before it looks for another way. Its magnitude leaves
                    // the sum before it is cleared.
                    const int last = s.contour[--s.points];
                    s.magnitudeSum -= mag[last];
                    tracer.release(last);
                    edge[last] = 0;
                    mag[last] = 0;
                }
                --n;
                weak = std::max(weak - 1, 0);
                c = s.contour[s.points - 1];
                e = dir[c];
                break;
            case kClosed:
                closed = true;
                going = false;
                break;
            case kWallReached:
                // reached survives from the first pass to the second: the first arrival sets 1,
                // the second makes 2 and closes the outline through the ring.
                if (reached != 0) {
                    closed = true;
                    reached = 2;
                } else {
                    reached = 1;
                }
                going = false;
                break;
            }
        }
    }
    // True means that the contour did not overflow; whether the outline closed is in t.closed.
    return true;
}

// What becomes of a traced outline: an open or too short one is released,
// a closed one classified; the label of the stored particle, else counter.
int settleOutline(FitParticleScan& s, Tracer& tracer, const Trace& t, int minLength, int counter)
{
    int32_t* labels = s.labels->pixels();
    int32_t* mag = s.context->planes[5]->pixels();
    int32_t* edge = s.context->planes[6]->pixels();
    // Clearing the edge codes of an open line keeps its pixels from becoming seeds one after
    // another. Their magnitudes remain, so a later trace can still cross them.
    if (!t.closed) {
        for (int i = 0; i < s.points; ++i) {
            tracer.release(s.contour[i]);
            edge[s.contour[i]] = 0;
        }
        return counter;
    }
    // Bridged steps are no evidence of a particle, so without them the outline must still reach
    // minLength: 20 points with 3 bridged leave 17, which fails a minimum of 18.
    if (s.points < 6 || (t.ringTotal > 0 && s.points - t.ringTotal < minLength)) {
        for (int i = 0; i < s.points; ++i) {
            if (labels[s.contour[i]] > kLabelWall)
                labels[s.contour[i]] = kLabelFree;
            edge[s.contour[i]] = 0;
        }
        return counter;
    }
    // The second pass had turned the contour round. Turning it back gives the classifier outlines
    // that run in the same sense whichever pass closed them.
    if (t.secondRan)
        std::reverse(s.contour, s.contour + s.points);
    const bool attached = t.reached == 2 || t.ringTotal > 0;
    // Reset before classifying, so that a rejection before any fill does not undo the fill of an
    // earlier particle.
    s.undoCount = 0;
    const int rc = fitClassifyParticle(s, attached, t.ringTotal);
    if (rc <= 0) {
        // The undo list goes first, so the release below has the last word on pixels that both
        // touch.
        fitUndoFill(s);
        for (int i = 0; i < s.points; ++i) {
            const int q = s.contour[i];
            tracer.release(q);
            // For -1, points without an edge code, the weak ones, also lose their magnitude. The
            // test must come before the edge code is cleared, or every point would look weak.
            if (rc == -1 && edge[q] == 0)
                mag[q] = 0;
            edge[q] = 0;
        }
        return counter;
    }
    // After a fill the outline gets a label of its own, apart from the filled inside. Later traces
    // treat it as foreign and stop at it.
    if (s.undoCount > 0)
        for (int i = 0; i < s.points; ++i)
            labels[s.contour[i]] = kLabelOutline;
    return rc;
}

} // namespace

bool fitFerrulePassBox(const FitPlane* image, float cx, float cy, int coreNm, int claddingNm, int outerNm,
                       FitRect& box)
{
    // Room for the looks of traces and fills from seeds at the zone's edge.
    constexpr long long kMargin = 16;
    if (!(std::isfinite(cx) && std::isfinite(cy)))
        return false;
    const FitZoneRadii r = fitZoneRadii(image->nmPerPixel, coreNm, claddingNm, outerNm);
    // The zone codes come from squared radii, so a negative radius covers as much as a positive
    // one; the absolute values keep the box large enough for either.
    const long long radius =
        std::max({std::llabs(r.zone), std::llabs(r.outerEdge), std::llabs(r.inner), std::llabs(r.core)}) + kMargin;
    const long long cxr = rnd(cx), cyr = rnd(cy);
    const long long x0 = cxr - radius, x1 = cxr + radius + 1, y0 = cyr - radius, y1 = cyr + radius + 1;
    const long long w = image->width, h = image->height;
    // The box must stay four pixels off the border and cover at most half the image, or it is
    // refused. In an image of 1000 by 1000 its side may be 707 pixels at most, a radius of 353
    // with the margin included.
    if (x0 < 4 || y0 < 4 || x1 > w - 4 || y1 > h - 4 || 2 * (x1 - x0) * (y1 - y0) > w * h)
        return false;
    box = {static_cast<int>(x0), static_cast<int>(x1), static_cast<int>(y0), static_cast<int>(y1)};
    return true;
}

void fitParticleNeed(FitParticleScan& s, int x0, int x1, int y0, int y1)
{
    FitPassPlanes* around = s.around;
    if (!around || around->whole)
        return;
    const FitRect& b = around->box;
    // The upper bounds are exclusive on both sides, so a request that ends exactly at the box's
    // edge is still covered.
    if (x0 >= b.x0 && x1 <= b.x1 && y0 >= b.y0 && y1 <= b.y1)
        return;
    FitPlane** p = s.context->planes;
    fitNeedWholeImage(s.context);
    fitGradientEdgesRegion(p[0], s.context, around->smoothing, around->threshold, b.x0, b.x1, b.y0, b.y1, true);
    // The zones and free labels beyond the box.
    int32_t* zones = p[8]->pixels();
    int32_t* labels = s.labels->pixels();
    const FitZoneRadii& r = s.radii;
    // The same squares as in buildZones, from the stored radii, so that the zones join at the
    // box's edge without a step.
    const double zoneR2 = static_cast<double>(r.zone * r.zone), outerEdgeR2 = static_cast<double>(r.outerEdge * r.outerEdge),
                 innerR2 = static_cast<double>(r.inner * r.inner), coreR2 = static_cast<double>(r.core * r.core);
    auto rows = [&](int c0, int c1, int r0, int r1) {
        if (c1 <= c0)
            return;
        for (int y = r0; y < r1; ++y) {
            const size_t row = static_cast<size_t>(y) * s.width + c0;
            const long long dy = y - s.zoneCy;
            zoneRow(zones + row, labels + row, c1 - c0, static_cast<double>(s.zoneCx - c0),
                    static_cast<double>(dy * dy), zoneR2, outerEdgeR2, innerR2, coreR2);
        }
    };
    // Four strips cover the plane around the box without overlap: the full rows above and below,
    // then the parts to its left and right. The box itself is left out because zoneRow would wipe
    // the labels set so far.
    rows(0, s.width, 0, b.y0);
    rows(0, s.width, b.y1, s.height);
    rows(0, b.x0, b.y0, b.y1);
    rows(b.x1, s.width, b.y0, b.y1);
    // From here on further calls return at once, and fitForLabelRows walks the whole plane.
    around->whole = true;
}

FitRect fitCladdingLabelBox(const FitRect& reach, int width, int height)
{
    // Two pixels more than the four that a bridging step looks ahead.
    constexpr int kBridgeLookUp = 6;
    return {std::max(reach.x0 - kBridgeLookUp, 0), std::min(reach.x1 + kBridgeLookUp, width),
            std::max(reach.y0 - kBridgeLookUp, 0), std::min(reach.y1 + kBridgeLookUp, height)};
}

FitZoneRadii fitZoneRadii(float nmPerPixel, int coreNm, int claddingNm, int outerNm)
{
    // The sizes are diameters, so dividing by twice the scale gives radii. At 500 nm per pixel the
    // divisor is 1000, and a cladding of 125,000 gives a ring from 121 to 129 pixels, 2000 nm to
    // either side of the cladding edge.
    const double m = 2.0 * rnd(nmPerPixel);
    // A scale that rounds to 0 would divide by zero.
    if (!(m > 0))
        return {0, 0, 0, 0};
    return {rnd(coreNm / m), rnd((claddingNm - 4000) / m), rnd((claddingNm + 4000) / m), rnd(outerNm / m)};
}

bool fitCladdingPassReach(const FitPlane* image, float cx, float cy, int coreNm, int claddingNm, int outerNm,
                          FitRect& reach)
{
    const FitZoneRadii r = fitZoneRadii(image->nmPerPixel, coreNm, claddingNm, outerNm);
    const long long inner = r.inner < 0 ? -r.inner : r.inner;
    // A closed ring of walls: at least two pixels thick (an 8-neighbour step
    // changes the distance from the centre by at most 1.42 px) and not cut
    // by the outer zone.
    if (!(std::isfinite(cx) && std::isfinite(cy)) || r.outerEdge - inner < 2 || r.zone < r.outerEdge)
        return false;
    const long long cxr = rnd(cx), cyr = rnd(cy);
    // The ring's box and the neighbours looked at around it, kept off the
    // image border so that no step runs across a row end.
    const long long half = r.outerEdge + 2;
    if (cxr - half < 3 || cyr - half < 3 || cxr + half > image->width - 4 || cyr + half > image->height - 4)
        return false;
    // The upper bounds are exclusive, hence the 1: an outer edge of 129 gives a half of 131 and a
    // box 263 pixels wide.
    reach = {static_cast<int>(cxr - half), static_cast<int>(cxr + half + 1), static_cast<int>(cyr - half),
             static_cast<int>(cyr + half + 1)};
    return true;
}

int fitDiscMean(const FitPlane* plane, int diameterNm, float cx, float cy)
{
    const float r = diameterNm / plane->nmPerPixel * 0.5f;
    const int x0 = static_cast<int>(cx - r), x1 = static_cast<int>(r + cx);
    const int y0 = static_cast<int>(cy - r), y1 = static_cast<int>(r + cy);
    // A disc that leaves the image gives 0 instead of a mean over the part inside. An end equal to
    // the width or height is allowed, since the loops stop before it.
    if (x0 < 0 || y0 < 0 || x1 > plane->width || y1 > plane->height || y0 >= y1)
        return 0;
    const int32_t* px = plane->pixels();
    long long sum = 0, count = 0;
    for (int y = y0; y < y1; y += 2) {
        for (int x = x0; x < x1; x += 2) {
            const float dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy < r * r) {
                sum += px[y * plane->width + x];
                ++count;
            }
        }
    }
    // The division drops the fraction, and a disc too small to hold a sampled pixel gives 0.
    return count ? static_cast<int>(sum / count) : 0;
}

float fitCoreSaturation(const FitPlane* plane, int coreNm, float cx, float cy)
{
    // Written as a negation so that a scale that is not a number is refused as well.
    if (!plane || !(plane->nmPerPixel > 0.0f))
        return 0.0f;
    const float r = coreNm / plane->nmPerPixel * 0.5f;
    const int x0 = static_cast<int>(cx - r), x1 = static_cast<int>(r + cx);
    const int y0 = static_cast<int>(cy - r), y1 = static_cast<int>(r + cy);
    if (x0 < 0 || y0 < 0 || x1 > plane->width || y1 > plane->height)
        return 0.0f;
    const int32_t* px = plane->pixels();
    int saturated = 0, count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy < r * r) {
                ++count;
                // Adds 1 for a grey value of 255 or more; 5 such pixels out of 200 give 2.5
                // percent.
                saturated += px[y * plane->width + x] > 254;
            }
        }
    }
    return count ? 100.0f * saturated / count : 0.0f;
}

// A run that the classifier stopped still returns kFitOk. A contour overflow returns kFitFailed
// and leaves the labels and particles stored so far in place.
int fitFindParticles(FitContext* context, const FitParams& params, const FitPassSizes& sizes, FitParticleMode mode)
{
    const int fibreType = params.fibreType, curveType = params.curveType;
    const int coreNm = sizes.coreNm, claddingNm = sizes.claddingNm, outerNm = sizes.outerNm;
    const float cx = params.centerX, cy = params.centerY;
    const bool claddingZones = mode.claddingZones, outerRing = mode.outerRing, ferruleLabels = mode.ferruleLabels;
    if (!fitValid(context))
        return kFitFailed;
    FitPlane** p = context->planes;
    // The edge plane must belong to the current image (and have its size).
    if ((claddingZones || outerRing) &&
        (p[6]->marker != p[0]->marker || p[6]->width != p[0]->width || p[6]->height != p[0]->height))
        return kFitFailed;
    if (!(p[0]->nmPerPixel > 0.0f))
        return kFitFailed;

    fitForgetWorkPlanes(context); // wall marks and undo lists go to planes 10 to 12
    // Value initialisation sets the flags, sums and pointers to zero; the code below relies on
    // this for stopped and for the disc means of small cores.
    FitParticleScan s{};
    s.context = context;
    s.width = p[0]->width;
    s.height = p[0]->height;
    s.cx = cx;
    s.cy = cy;
    s.fibreType = fibreType;
    s.curveType = curveType;
    s.coreUm = coreNm / 1000.0f;
    s.claddingUm = claddingNm / 1000.0f;
    s.claddingNm = claddingNm;
    s.outerNm = outerNm;
    FitDefectTable* table = context->defects;
    int counter;
    if (ferruleLabels) {
        s.labels = p[7];
        table->reset();
        counter = 1;
    } else {
        s.labels = p[9];
        // counter is the highest label in use and a trace gets counter + 1. A table count of 5
        // gives counter 4 and label 5 next. Labels 0 and 1 mean free and wall, so particles start
        // at 2 and a smaller count is raised.
        counter = table->count - 1;
        if (counter < 1) {
            table->count = 2;
            counter = 1;
        }
    }
    s.labels->takeHead(*p[0]);
    p[8]->width = p[0]->width;
    p[8]->height = p[0]->height;
    context->lossesLogged = 0;
    // Must follow the table set-up above, because the table's count decides how many record
    // pointers are cleared.
    layoutScratch(s);
    // A box only for a pass over the cladding zones, or for a ferrule pass
    // whose planes are derived around the fibre (its seeds, in the outer
    // zone, lie in that box).
    const FitRect* within = claddingZones && !outerRing && !ferruleLabels ? mode.within : nullptr;
    // The two kinds of box exclude each other: one needs cladding seeds alone, the other
    // outer-ring seeds alone. Planes that are already whole need no box.
    s.around = !claddingZones && outerRing && mode.around && !mode.around->whole ? mode.around : nullptr;
    if (s.around)
        within = &s.around->box;
    buildZones(s, coreNm, claddingNm, outerNm, params, within);
    // With neither kind of seed the call ends here, having written the zones, walls and labels;
    // the edge plane was not checked for such a call.
    if (!claddingZones && !outerRing)
        return kFitOk;
    // Smaller cores keep both means at 0. A core of 50,000 is sampled over a diameter of 22,500,
    // and a cladding of 125,000 over a full disc of 105,000, the core included.
    if (coreNm > 24999) {
        s.meanCore = fitDiscMean(p[0], std::max(0, (coreNm - 5000) / 2), cx, cy);
        s.meanCladding = fitDiscMean(p[0], std::max(0, claddingNm - 20000), cx, cy);
    }
    const double nm0 = p[0]->nmPerPixel;
    // The minimum length falls with a coarser scale and stays between 6 and 25: 100 nm per pixel
    // gives 29 - 6 = 23, 500 gives 18 - 6 = 12.
    const int minLength = std::max(static_cast<int>(std::ceil(30.7 - 0.025532 * nm0)), 12) - 6;

    Tracer tracer(s);
    const int w = s.width;
    const int32_t* zones = p[8]->pixels();
    const int32_t* labels = s.labels->pixels();
    const int32_t* mag = p[5]->pixels();
    const int32_t* edge = p[6]->pixels();
    // Seeds lie in the core and cladding zones, or those of a ferrule pass
    // in the outer zone, which the box holds.
    const FitRect seeds = within ? *within : FitRect{0, w, 0, s.height};
    // The outermost rows and columns are left out so that a seed has eight neighbours inside the
    // image.
    for (int y = std::max(seeds.y0, 1); y < std::min(seeds.y1, s.height - 1) && !s.stopped; ++y) {
        for (int x = std::max(seeds.x0, 1); x < std::min(seeds.x1, w - 1) && !s.stopped; ++x) {
            const int seed = y * w + x;
            // The edge plane first: it rules out nearly every pixel.
            if (edge[seed] < 1 || edge[seed] > 8)
                continue;
            const int z = zones[seed];
            if (z > kZoneOuter || (z == kZoneOuter && !outerRing) || (z <= kZoneBoundary && !claddingZones))
                continue;
            // Skips pixels already covered by a wall, a particle or an outline, so an edge that
            // was stored once is not traced again.
            if (labels[seed] != kLabelFree || mag[seed] <= s.zoneThreshold[z])
                continue;

            // If the outline is not stored, counter stays and the next trace uses this label
            // again. That is why settleOutline must free a rejected outline completely: a leftover
            // pixel would look like part of the next trace.
            s.label = counter + 1;
            Trace t;
            if (!traceOutline(s, tracer, seed, t))
                return kFitFailed;
            counter = settleOutline(s, tracer, t, minLength, counter);
        }
    }
    return kFitOk;
}
