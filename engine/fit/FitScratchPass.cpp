/*
 * Finds scratches as pairs of opposite edges and follows them across the image. fitScratchProfiles
 * walks across possible lines in the gradient planes and writes strength, code, width and angle at
 * the middle of each accepted pair into planes 8 to 11. fitFindScratches then scans those planes,
 * letting followChain link middles into chains, marked by number on plane 12, and keepChain weigh
 * them. Joining and reporting come last. The planes have to be cleared first, because both the
 * walk and the follower read a nonzero entry as already taken.
 */
#include "FitScratchPass.h"

#include "FitThresholds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.14159265358979323846;

inline int rnd(double v) { return static_cast<int>(std::lround(v)); }

// Walk steps across a line by direction code (towards +y, or +x).
const int kWalkDx[9] = {0, 1, 1, 0, -1, 1, 1, 0, -1};
const int kWalkDy[9] = {0, 0, 1, 1, 1, 0, 1, 1, 1};
// Pixels per walk step. Codes 5 to 8 repeat the steps of 1 to 4; they differ in the polarity of
// the edge.
const float kStepLength[9] = {0, 1.0f, 1.4142f, 1.0f, 1.4142f, 1.0f, 1.4142f, 1.0f, 1.4142f};

// Neighbour offset used to look across a line while following it.
int acrossOffset(int code, int width)
{
    // The follower tries both sides of the line, so the sign of the offset does not change which
    // pixels are covered.
    switch (code) {
    case 1:
    case 5:
        return -1;
    case 2:
    case 6:
        return 1 + width;
    case 3:
    case 7:
        return width;
    default:
        return width - 1;
    }
}

// Angle between two direction codes in 45-degree steps, 0 ... 4.
int codeDistance(int a, int b)
{
    // The codes form a ring: 1 and 8 differ by 7 but are one step apart.
    const int d = std::abs(a - b);
    return d > 4 ? 8 - d : d;
}

// An angle brought into [-pi/2, pi/2] by steps of pi.
double halfTurn(double a)
{
    // A line has no heading, so angles 3.1 and 0.05 must compare as close: 3.05 less pi is -0.09.
    while (a > kPi / 2)
        a -= kPi;
    while (a < -kPi / 2)
        a += kPi;
    return a;
}

struct Disc {
    int cxr, cyr;
    float limit; // 0.9 x trunc(R^2)
    // The factor 0.9 applies to the squared radius, so the disc reaches to about 0.95 of the
    // radius.
    bool inside(int x, int y) const
    {
        const float dx = static_cast<float>(x - cxr), dy = static_cast<float>(y - cyr);
        return dx * dx + dy * dy <= limit;
    }
};

struct Box {
    int x0, x1, y0, y1;
};

Box scratchBox(int cxr, int cyr, int rr, int width, int height)
{
    Box b;
    // The upper bounds are exclusive and both sides leave a border of at least one pixel, so a
    // pixel of the box has its eight neighbours inside the plane.
    b.x0 = cxr - rr < 2 ? 1 : cxr - rr;
    b.x1 = std::min(cxr + rr, width - 1);
    b.y0 = cyr - rr < 2 ? 1 : cyr - rr;
    b.y1 = std::min(cyr + rr, height - 1);
    return b;
}

// The planes of the profile points and what following a chain needs.
struct ChainPlanes {
    const int32_t* strength;
    const int32_t* code;
    const int32_t* width;
    const int32_t* angle;
    // Number of the chain holding the pixel, 0 when free.
    int32_t* chain;
    int w, h;
    int cxr, cyr;
    double farLimit; // squared distance from the centre where a chain ends
};

// Follows the profile points from (x0, y0) along the line, forwards and
// then backwards from the first point, into chain number j.
void followChain(const ChainPlanes& cp, ScratchChains& chains, ScratchChain& chain, int j, int x0, int y0)
{
    const int w = cp.w, h = cp.h, cxr = cp.cxr, cyr = cp.cyr;
    const double farLimit = cp.farLimit;
    const int32_t* strengthPlane = cp.strength;
    const int32_t* codePlane = cp.code;
    const int32_t* widthPlane = cp.width;
    const int32_t* anglePlane = cp.angle;
    int32_t* chainPlane = cp.chain;
    const int p0 = y0 * w + x0;
    const int c0 = codePlane[p0];
    const int across = acrossOffset(c0, w);
    const int refWidth = widthPlane[p0];
    double lineAngle = anglePlane[p0] / 1000.0, angleSum = 0;
    // t counts steps since the last accepted point. It starts at -1 so that the first round tests
    // the start pixel itself, with no prediction.
    int x = x0, y = y0, dir = 1, t = -1, hits = 0, allowance = 5, last = -1;
    bool crossed = false;
    while (true) {
        ++t;
        const int P = t * dir;
        const double theta = c0 > 4 ? lineAngle : -lineAngle;
        int px, py;
        // Advances by whole pixels along the axis nearer to the line and derives the other
        // coordinate from the angle.
        if (std::fabs(halfTurn(lineAngle)) < kPi / 4) {
            px = x + P;
            py = y - rnd(std::sin(theta) * P);
        } else {
            py = y - P;
            px = x + rnd(std::cos(theta) * P);
        }
        int best = -1;
        for (int k = -2; k <= 2; ++k) {
            const long long q = static_cast<long long>(py) * w + px + static_cast<long long>(k) * across;
            if (q < 0 || q >= static_cast<long long>(w) * h)
                continue;
            const int qi = static_cast<int>(q);
            const int u = codePlane[qi];
            // A candidate must be free, nearly match the starting code and have a width within a
            // quarter of the first (2000 allows less than 500 either way). The angle limit is 18
            // degrees times the allowance: 90 for the first point, then 72, 54 and 36, and 18 from
            // the fifth on, as the mean angle settles.
            if (u == 0 || codeDistance(u, c0) > 1 || chainPlane[qi] != 0 ||
                std::abs(refWidth - widthPlane[qi]) >= std::abs(refWidth) / 4 ||
                std::fabs(halfTurn(lineAngle - anglePlane[qi] / 1000.0)) >=
                    0.314159 * std::max(allowance, 1))
                continue;
            if (best < 0 || strengthPlane[qi] > strengthPlane[best])
                best = qi;
        }
        if (best >= 0) {
            ++hits;
            --allowance;
            chainPlane[best] = j;
            angleSum += anglePlane[best];
            lineAngle = angleSum / hits / 1000.0;
            const ScratchPoint point{best % w, best / w, best, anglePlane[best], widthPlane[best],
                                     strengthPlane[best], -1};
            // With the store full the pixel is still marked and followed, but the chain gains no
            // point.
            const int added = chains.addPoint(point, last);
            if (added >= 0) {
                if (last < 0)
                    chain.first = added;
                last = added;
                ++chain.pointCount;
            }
            x = best % w;
            y = best / w;
            t = 0;
        }
        const double dx = x - cxr, dy = y - cyr;
        // Past 0.9 of the radius the chain ends outright, so one that gets there on the forward
        // walk has no backward walk.
        crossed = crossed || dy * dy + dx * dx > farLimit;
        if (crossed)
            break;
        // The gap allowed grows with the chain: after one point 5 steps are tried, from three
        // points on 7. The first such gap turns the walk round, the second ends it.
        if (t > 6 || t > hits + 3) {
            if (dir == -1)
                break;
            if (chain.first >= 0) {
                // Goes back to the first point, which the reversal makes the tail, so backward
                // points can be appended to it. last has to be taken before the reversal changes
                // chain.first.
                x = chains.store[chain.first].x;
                y = chains.store[chain.first].y;
                last = chain.first;
                fitReverseChainPoints(chains, chain);
            }
            dir = -1;
            t = 0;
        }
    }
}

// Takes the points of chain number j off the chain plane.
void dropChain(const ChainPlanes& cp, const ScratchChains& chains, const ScratchChain& chain, int j)
{
    // Frees the pixels for later chains. The places used in the store are not given back.
    for (int at = chain.first; at >= 0; at = chains.store[at].next)
        if (cp.chain[chains.store[at].index] == j)
            cp.chain[chains.store[at].index] = 0;
}

// Keeps a followed chain that is long and straight and strong enough: its
// line fitted and listed. False when it is dropped.
bool keepChain(const ChainPlanes& cp, ScratchChains& chains, ScratchChain& chain, int j, bool light,
               double qualityLimit)
{
    if (chain.pointCount < 6) {
        dropChain(cp, chains, chain, j);
        return false;
    }
    const float nm = chains.nmPerPixel;
    chain.light = light;
    fitChainStats(chains, chain);
    // Written as a negation so that a quality that is not a number is dropped too.
    if (!(chain.quality / nm >= qualityLimit)) {
        dropChain(cp, chains, chain, j);
        return false;
    }
    // The chain is the last entry, so lowering the count below is enough to take it off again. The
    // second quality test is needed because the fit changes length, angle and point count.
    chains.list[chains.count++] = &chain;
    fitChainLine(chains, chain);
    if (qualityLimit > chain.quality / nm && chain.pointCount > 4) {
        dropChain(cp, chains, chain, j);
        --chains.count;
        return false;
    }
    return true;
}

} // namespace

// Columns are scanned from left to right, and pixels marked by an accepted profile no longer start
// one, so the scan order decides which start claims an edge. z is the least gradient strength of
// interest.
int fitScratchProfiles(FitContext* context, float radius, float cx, float cy, bool darkScratches, int z)
{
    FitPlane** p = context->planes;
    const int w = p[5]->width, h = p[5]->height;
    const int32_t* mag = p[5]->pixels();
    const int32_t* dir = p[4]->pixels();
    const int32_t* gyPlane = p[2]->pixels();
    const int32_t* gxPlane = p[3]->pixels();
    int32_t* strengthPlane = p[8]->pixels();
    int32_t* codePlane = p[9]->pixels();
    int32_t* widthPlane = p[10]->pixels();
    int32_t* anglePlane = p[11]->pixels();
    const Disc disc{rnd(cx), rnd(cy), 0.9f * static_cast<float>(static_cast<long long>(radius * radius))};
    const Box box = scratchBox(disc.cxr, disc.cyr, rnd(radius), w, h);

    for (int x = box.x0; x < box.x1; ++x) {
        for (int y = box.y0; y < box.y1; ++y) {
            const int start = y * w + x;
            const int c = dir[start];
            if (!disc.inside(x, y) || mag[start] < z || c < 1 || c > 8 || !(c > 4 || darkScratches) ||
                strengthPlane[start] != 0)
                continue;
            // Fewer steps on diagonals because each is longer: at radius 218.5 it is 14 straight
            // steps or 10 diagonal ones, both about 14 pixels.
            const int n = static_cast<int>(radius / 218.5f * (c % 2 ? 14 : 10));
            const int sx = kWalkDx[c], sy = kWalkDy[c];
            // The walk and the look-ups one step beyond its ends stay in the
            // plane, also where the disc reaches past the image.
            const int ex = x + n * sx, ey = y + n * sy;
            if (n <= 1 || !disc.inside(ex, ey) || ex < 1 || ex > w - 2 || ey < 1 || ey > h - 2)
                continue;
            const int step = sx + sy * w;
            auto at = [&](int k) { return start + k * step; };

            int firstAt = 0, firstMag = mag[start], firstCode = c;
            int oppositeAt = 0, oppositeMag = 0;
            bool found = false;
            int lastCode = c;
            // Seeks the peak of the first edge, then that of an edge facing the other way. From
            // code 5 with strengths 40, 60, 5, 55, 30 and codes 5, 5, 0, 1, 1, the first peak is
            // step 1 and the opposite one step 3, accepted since 55 is over half of 60; the weaker
            // 30 then ends the walk. A strong edge at right angles ends it too.
            for (int i = 1; i < n; ++i) {
                const int q = at(i);
                const int e = dir[q], l = mag[q];
                lastCode = e;
                if (e == 0) {
                    if (found)
                        break;
                    continue;
                }
                const int d = codeDistance(c, e);
                if (d <= 1) {
                    if (l > firstMag && !found) {
                        firstAt = i;
                        firstMag = l;
                        firstCode = e;
                    }
                } else if (d >= 3) {
                    if (l > oppositeMag) {
                        oppositeMag = l;
                        oppositeAt = i;
                        if (l >= 0.5 * firstMag)
                            found = true;
                    } else if (found) {
                        break;
                    }
                } else if (l >= 0.3 * firstMag) {
                    break;
                }
            }
            // Both edges must exceed z and the first must have 0.3 of the opposite strength; its
            // peak must also carry the starting code.
            if (firstCode != c || !found || firstMag < 0.3 * oppositeMag || firstMag <= z || oppositeMag <= z)
                continue;

            long long gx = 0, gy = 0;
            for (int k : {firstAt - 1, firstAt, firstAt + 1, oppositeAt - 1, oppositeAt, oppositeAt + 1}) {
                // Keeps later walks from starting on these edge pixels and finding the same pair
                // again.
                strengthPlane[at(k)] = -1;
                gx += std::abs(gxPlane[at(k)]);
                gy += std::abs(gyPlane[at(k)]);
            }
            auto subPixel = [&](int k) {
                const int m0 = mag[at(k - 1)], m1 = mag[at(k)], m2 = mag[at(k + 1)];
                // Vertex of the parabola through three strengths: 50, 60, 56 gives 6 / 28, or 0.21
                // steps towards the stronger neighbour. A zero divisor means no curvature and no
                // shift.
                const int divisor = 2 * (2 * m1 - m0 - m2);
                return divisor == 0 ? 0.0f : static_cast<float>(m2 - m0) / static_cast<float>(divisor);
            };
            float g1 = subPixel(firstAt), f1 = subPixel(oppositeAt);
            if (lastCode % 2 == 0) {
                g1 *= 1.41421356f;
                f1 *= 1.41421356f;
            }
            const int a1 = static_cast<int>((firstAt + g1) * 1000.0f);
            const int a2 = static_cast<int>((oppositeAt + f1) * 1000.0f);
            const int width = static_cast<int>(static_cast<float>(a2 - a1) * kStepLength[c]);
            // The sums are of absolute values and have lost their signs, so the code supplies the
            // slant: codes 4 and 8 get angles from a quarter to a half turn, the others up to a
            // quarter. The result is the angle of the line, 0 when the gradient is purely along y.
            const double gxs = (c == 4 || c == 8) ? -static_cast<double>(gx) : static_cast<double>(gx);
            double theta = std::atan2(gxs, static_cast<double>(gy));
            if (theta < 0)
                theta += kPi;
            const int strength = rnd(std::sqrt(static_cast<double>(gx) * gx + static_cast<double>(gy) * gy));
            // Halfway between the edges in whole steps: edges at 1200 and 5200 with code 5 give a
            // width of 4000, so 2 + 1 = 3.
            const int m = static_cast<int>(std::floor(width / kStepLength[c] / 2000.0f)) + a1 / 1000;
            const int centre = at(m);
            if (centre < 0 || centre >= w * h)
                continue;
            // Follows the -1 marks, so that the middle of a narrow line, which may lie on a marked
            // pixel, keeps its real strength.
            strengthPlane[centre] = strength;
            codePlane[centre] = c;
            widthPlane[centre] = c <= 4 ? -width : width;
            fitMarkPlane10(context, centre);
            anglePlane[centre] = rnd(theta * 1000.0);
        }
    }
    return 0;
}

namespace {

// Plane 10 all 0 over count pixels: what was written since the last clear,
// and what lies beyond the pixels cleared then (all of it when the memory
// was used otherwise meanwhile).
void clearPlane10(FitContext* context, int count)
{
    int32_t* px = context->planes[10]->pixels();
    if (!context->marksTracked) {
        std::memset(px, 0, sizeof(int32_t) * static_cast<size_t>(std::max(count, 0)));
        context->marksExtent = std::max(count, 0);
    } else {
        if (context->marksEnd > context->marksBegin)
            std::memset(px + context->marksBegin, 0,
                        sizeof(int32_t) * static_cast<size_t>(context->marksEnd - context->marksBegin));
        // Growing from 1000 to 1500 pixels clears 1000 to 1499 besides the written range. A
        // smaller count leaves the extent as it is.
        if (count > context->marksExtent) {
            std::memset(px + context->marksExtent, 0,
                        sizeof(int32_t) * static_cast<size_t>(count - context->marksExtent));
            context->marksExtent = count;
        }
    }
    context->marksBegin = context->marksEnd = 0;
    context->marksTracked = true;
}

} // namespace

FitScratchReach fitScratchReach(const FitPlane* plane, float cx, float cy, int claddingNm)
{
    const int w = plane->width, h = plane->height;
    const int nmRounded = rnd(plane->nmPerPixel);
    if (!(cx >= 0 && cx <= w && cy >= 0 && cy <= h) || nmRounded <= 0)
        return {0, 0, 0, 0, 0, 0, 0, 0};
    // The whole-number division is repeated in fitFindScratches and must match it, or the cleared
    // area and the searched one drift apart: 125000 / 286 gives 437, hence 218.5.
    const float radius = static_cast<float>(claddingNm / nmRounded) * 0.5f;
    const Box box = scratchBox(rnd(cx), rnd(cy), rnd(radius), w, h);
    // Cross-section walks stay inside the disc and so inside the box; the
    // sub-pixel look-ups reach one step further. A chain looks at most 9
    // pixels (7 predicted, 2 across) beyond the last point it holds, which
    // lies within 0.9 of the radius.
    // Where those columns stay inside the image no look-up runs across a
    // row end, and the rows need clearing there only.
    constexpr int kGradientMargin = 3, kChainMargin = 12;
    const bool inside = box.x0 - kChainMargin >= 0 && box.x1 + kChainMargin <= w;
    // The gradient rows and columns come first, then those of the chain planes, with the end
    // bounds exclusive.
    return {std::max(box.x0 - kGradientMargin, 0), std::min(box.x1 + kGradientMargin, w),
            std::max(box.y0 - kGradientMargin, 0), std::min(box.y1 + kGradientMargin, h),
            std::max(box.y0 - kChainMargin, 0),    std::min(box.y1 + kChainMargin, h),
            inside ? box.x0 - kChainMargin : 0,    inside ? box.x1 + kChainMargin : w};
}

int fitFindScratches(FitContext* context, float cx, float cy, int coreNm, int claddingNm, float scratchSensitivity,
                     bool darkScratches, int curveType)
{
    if (!fitValid(context))
        return kFitFailed;
    FitPlane** p = context->planes;
    const int w = p[5]->width, h = p[5]->height;
    if (!(cx >= 0 && cx <= w && cy >= 0 && cy <= h))
        return kFitFailed;
    const int z = fitScratchThreshold(scratchSensitivity, curveType);
    const float qualityThreshold = fitScratchQualityThreshold(scratchSensitivity);
    const int nmRounded = rnd(p[5]->nmPerPixel);
    if (nmRounded <= 0)
        return kFitFailed;
    const float radius = static_cast<float>(claddingNm / nmRounded) * 0.5f;
    const int cxr = rnd(cx), cyr = rnd(cy);
    const float nm = p[5]->nmPerPixel;

    fitForgetWorkPlanes(context); // planes 10 to 12 hold widths, angles and chains
    ScratchChains chains{};
    if (!fitScratchChainsInit(context, chains))
        return kFitFailed;
    chains.nmPerPixel = nm;
    // Plane 10 is cleared whole, as far as it may hold anything: the
    // particle pass reads its wall marks anywhere. The others only where
    // this pass reads them.
    const FitScratchReach reach = fitScratchReach(p[5], cx, cy, claddingNm);
    for (int k = 8; k <= 12; ++k)
        p[k]->takeHead(*p[5]);
    clearPlane10(context, w * h);
    for (int k : {8, 9, 11, 12})
        for (int y = reach.rowBegin; y < reach.rowEnd; ++y)
            std::memset(p[k]->pixels() + static_cast<size_t>(y) * w + reach.colBegin, 0,
                        sizeof(int32_t) * static_cast<size_t>(reach.colEnd - reach.colBegin));
    context->lossesLogged = 0;
    fitScratchProfiles(context, radius, cx, cy, darkScratches, z);

    const ChainPlanes cp{p[8]->pixels(), p[9]->pixels(), p[10]->pixels(), p[11]->pixels(), p[12]->pixels(), w, h,
                         cxr, cyr, 0.81 * radius * radius};
    const Box box = scratchBox(cxr, cyr, rnd(radius), w, h);
    // Chain quality is divided by nanometres per pixel before it is compared, so the limit is
    // scaled alike.
    const double qualityLimit = qualityThreshold / 286.0;
    // Starts at 1 because 0 marks a free pixel.
    int j = 1;
    bool full = false;
    for (int y0 = box.y0; y0 < box.y1 && !full; ++y0) {
        for (int x0 = box.x0; x0 < box.x1 && !full; ++x0) {
            const int p0 = y0 * w + x0;
            const int c0 = cp.code[p0];
            if (cp.chain[p0] != 0 || c0 < 1 || !(c0 > 4 || darkScratches))
                continue;
            if (j > kMaxScratchChains) {
                full = true;
                break;
            }
            // j advances when a chain is kept, so a dropped one has its record and number used
            // again by the next. Kept records stay in place for the pointer list.
            ScratchChain& chain = chains.records[j - 1];
            chain = ScratchChain{};
            chain.first = -1;
            followChain(cp, chains, chain, j, x0, y0);
            if (keepChain(cp, chains, chain, j, c0 > 4, qualityLimit))
                ++j;
        }
    }
    fitMergeChains(chains, qualityThreshold);
    // The result is not looked at: a refused report ends the reporting but the pass still returns
    // kFitOk.
    fitReportScratches(context, chains, coreNm, nmRounded, w, h, cx, cy);
    return kFitOk;
}
