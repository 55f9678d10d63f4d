/*
 * Turns linked lists of profile points into fitted line segments, joins segments lying on one line
 * and reports those that remain. A chain is a run of next numbers through one shared array, so
 * joining, reversing and dropping points rewrites links and moves no point data.
 * fitScratchChainsInit has to run first, since it places the arrays. Followed chains get means
 * from fitChainStats and a line from fitChainLine; fitMergeChains then joins and filters them
 * before fitReportScratches reads the list. The fits share one work array, so two cannot run at
 * once on the same ScratchChains.
 */
#include "FitScratchLines.h"

#include "FitDefectRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

inline int rnd(double v) { return static_cast<int>(std::lround(v)); }

// Signed distance along y or x, not at right angles to the line: a point one pixel above a
// 45-degree line counts 1, not 0.71.
double residualOf(const ScratchPoint& p, const FitLine& line)
{
    return line.byX ? p.y - (p.x * line.slope + line.intercept) : p.x - (p.y * line.slope + line.intercept);
}

// Quality of a chain: points per length, by strength, corrected for the
// pixel steps of its direction.
float chainQuality(int count, int meanStrength, float length, int angle)
{
    const double a = angle / 1000.0;
    // The larger of |cos| and |sin| for angles within a half turn, so the divisor stays near 0.7
    // or above. Ten diagonal points span 12.73 pixels and ten level ones 9; at strength 50 the
    // factor 1.414 brings the diagonal 39.3 up to 55.5, level with 500 / 9.
    const double e = (std::fabs(angle) > 2356.1926 || std::fabs(angle) <= 785.3975) ? std::cos(a) : std::sin(a);
    return static_cast<float>(count * std::min(meanStrength, 50) / length * std::fabs(1.0 / e));
}

float endDistance(const ScratchChain& c)
{
    const float dx = static_cast<float>(c.beginX - c.endX), dy = static_cast<float>(c.beginY - c.endY);
    return std::sqrt(dx * dx + dy * dy);
}


// Gives -1 for an empty chain, which fitJoinChains takes as the sign to set first instead of a
// link.
int lastPoint(const ScratchChains& chains, const ScratchChain& c)
{
    int at = c.first;
    while (at >= 0 && chains.store[at].next >= 0)
        at = chains.store[at].next;
    return at;
}

long long squared(int ax, int ay, int bx, int by)
{
    const long long dx = ax - bx, dy = ay - by;
    return dx * dx + dy * dy;
}

// Closes the gap in the pointer list and keeps its order. The records stay where they are, so
// references to them outlive the removal, but list positions above at drop by one.
void removeFromList(ScratchChains& chains, int at)
{
    std::memmove(chains.list + at, chains.list + at + 1, sizeof(ScratchChain*) * (chains.count - at - 1));
    --chains.count;
}

} // namespace

int ScratchChains::addPoint(const ScratchPoint& p, int last)
{
    // A full store changes nothing, so the existing list stays properly ended.
    if (storeCount >= kMaxScratchPoints)
        return -1;
    store[storeCount] = p;
    store[storeCount].next = -1;
    if (last >= 0)
        store[last].next = storeCount;
    return storeCount++;
}

bool fitScratchChainsInit(FitContext* context, ScratchChains& chains)
{
    uint8_t* at = context->scratch;
    // The arrays follow one another in this order. Points take 28 x 150000 bytes and chains 56 x
    // 800, both multiples of 8, so the pointer list keeps the alignment of the block.
    const size_t need = sizeof(ScratchPoint) * kMaxScratchPoints + sizeof(ScratchChain) * kMaxScratchChains +
                        sizeof(ScratchChain*) * kMaxScratchChains + sizeof(int32_t) * kMaxScratchPoints;
    if (need > static_cast<size_t>(context->scratchSize))
        return false;
    // Every store, record, list and work entry is written before it is
    // read, so the block needs no clearing.
    chains.store = reinterpret_cast<ScratchPoint*>(at);
    at += sizeof(ScratchPoint) * kMaxScratchPoints;
    chains.records = reinterpret_cast<ScratchChain*>(at);
    at += sizeof(ScratchChain) * kMaxScratchChains;
    chains.list = reinterpret_cast<ScratchChain**>(at);
    at += sizeof(ScratchChain*) * kMaxScratchChains;
    chains.work = reinterpret_cast<int32_t*>(at);
    chains.storeCount = 0;
    chains.count = 0;
    return true;
}

// Means over the linked points, and ends taken from the first and last link, so they depend on the
// list order. An empty chain returns with its old values untouched.
void fitChainStats(const ScratchChains& chains, ScratchChain& c)
{
    const int n = c.pointCount;
    if (n <= 0 || c.first < 0)
        return;
    long long angle = 0, width = 0, strength = 0;
    int at = c.first, last = c.first;
    for (int k = 0; k < n && at >= 0; ++k) {
        const ScratchPoint& p = chains.store[at];
        angle += p.angle;
        width += p.width;
        strength += p.strength;
        last = at;
        at = p.next;
    }
    c.angle = rnd(static_cast<float>(angle) / n);
    c.meanWidth = rnd(static_cast<float>(width) / n);
    c.meanStrength = rnd(static_cast<float>(strength) / n);
    const ScratchPoint& b = chains.store[c.first];
    const ScratchPoint& e = chains.store[last];
    c.beginX = b.x;
    c.beginY = b.y;
    c.beginIndex = b.index;
    c.endX = e.x;
    c.endY = e.y;
    c.endIndex = e.index;
    c.length = endDistance(c);
    c.quality = chainQuality(n, c.meanStrength, c.length, c.angle);
}

FitLine fitLineLeastSquares(const ScratchPoint* store, const int32_t* indices, int n)
{
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (int k = 0; k < n; ++k) {
        const ScratchPoint& p = store[indices[k]];
        sx += p.x;
        sy += p.y;
        sxx += static_cast<double>(p.x) * p.x;
        syy += static_cast<double>(p.y) * p.y;
        sxy += static_cast<double>(p.x) * p.y;
    }
    FitLine line{};
    const double d = n * sxx - sx * sx;
    // d is 0 when the points share one x. The slope 9999 then serves to enter the steep branch
    // below: for x = 5 and y = 0, 1, 2 that gives h = 6, slope 0, intercept 5, read as x = 5.
    if (d != 0) {
        line.slope = (n * sxy - sx * sy) / d;
        line.intercept = (sy - line.slope * sx) / n;
        line.byX = true;
    } else {
        line.slope = 9999;
        line.intercept = n > 0 ? store[indices[n - 1]].x : 0;
        line.byX = false;
    }
    // Steeper than 45 degrees, x is fitted as a function of y, which keeps slopes small and
    // residuals measured across the line.
    if (std::fabs(line.slope) > 1) {
        const double h = n * syy - sy * sy;
        if (h != 0) {
            line.byX = false;
            line.slope = (n * sxy - sx * sy) / h;
            line.intercept = (sx - line.slope * sy) / n;
        }
    }
    return line;
}

// Root mean square of the residuals, in pixels along the axis that byX selects.
double fitLineResidual(const ScratchPoint* store, const int32_t* indices, int n, const FitLine& line)
{
    if (n <= 0)
        return 0;
    double sum = 0;
    for (int k = 0; k < n; ++k) {
        const double r = residualOf(store[indices[k]], line);
        sum += r * r;
    }
    return std::sqrt(sum / n);
}

// Fits a line while shedding outliers, then relinks the chain to the points that remain and takes
// its ends from the line. Gives -1 and leaves the chain alone when it is empty or its list is
// shorter than pointCount.
int fitChainLine(ScratchChains& chains, ScratchChain& c)
{
    int32_t* work = chains.work;
    const int nStart = c.pointCount;
    int n = 0;
    for (int at = c.first; at >= 0 && n < nStart; at = chains.store[at].next)
        work[n++] = at;
    if (n < nStart || nStart <= 0)
        return -1;
    FitLine line = fitLineLeastSquares(chains.store, work, n);
    // The cap of 3 pixels keeps a badly scattered first fit from setting a threshold so wide that
    // its outliers stay.
    double threshold = std::min(fitLineResidual(chains.store, work, n, line), 3.0) * 1.2;
    double growth = 1.2;
    int removed = 0;
    for (int sweep = 0; sweep < 49; ++sweep) {
        int kept = 0;
        for (int k = 0; k < n; ++k) {
            const double r = std::fabs(residualOf(chains.store[work[k]], line));
            // Points within 1.2 pixels stay however small the threshold gets, so pixel rounding on
            // a near-perfect line costs no points.
            if (!(r > threshold && r > 1.2))
                work[kept++] = work[k];
        }
        const int dropped = n - kept;
        if (dropped == 0)
            break;
        n = kept;
        removed += dropped;
        // At most 30 percent of the points may go. With 20 points, 5 gone leads to a refit on the
        // 15 left; 7 gone brings all 20 back and widens the factor from 1.2 to 1.44, then 1.73,
        // until the loss is acceptable or the sweeps run out.
        if (removed <= 0.3 * nStart) {
            line = fitLineLeastSquares(chains.store, work, n);
            threshold = fitLineResidual(chains.store, work, n, line) * growth;
        } else {
            n = 0;
            for (int at = c.first; at >= 0 && n < nStart; at = chains.store[at].next)
                work[n++] = at;
            line = fitLineLeastSquares(chains.store, work, n);
            growth *= 1.2;
            threshold = fitLineResidual(chains.store, work, n, line) * growth;
            removed = 0;
        }
    }
    // The remaining points, in their order, make the chain.
    c.first = n > 0 ? work[0] : -1;
    for (int k = 0; k < n; ++k)
        chains.store[work[k]].next = k + 1 < n ? work[k + 1] : -1;
    c.pointCount = n;
    // Has to precede the code below: it renews the mean strength used there, and its ends, angle,
    // length and quality are then replaced by those of the line.
    fitChainStats(chains, c);
    if (n <= 0)
        return 1;
    // Ends and angle from the line.
    int lo = 0, hi = 0;
    // Finds the extremes along the fitted axis, as list order need not follow it. Begin thus
    // becomes the end with the smaller x, or smaller y for steep lines; beginIndex and endIndex
    // keep the list ends.
    for (int k = 1; k < n; ++k) {
        const ScratchPoint& p = chains.store[work[k]];
        const int v = line.byX ? p.x : p.y;
        const ScratchPoint& l = chains.store[work[lo]];
        const ScratchPoint& h = chains.store[work[hi]];
        if (v < (line.byX ? l.x : l.y))
            lo = k;
        if (v > (line.byX ? h.x : h.y))
            hi = k;
    }
    if (line.byX) {
        const int xmin = chains.store[work[lo]].x, xmax = chains.store[work[hi]].x;
        c.beginX = xmin;
        c.beginY = rnd(xmin * line.slope + line.intercept);
        c.endX = xmax;
        c.endY = rnd(xmax * line.slope + line.intercept);
        c.angle = rnd(std::atan(-line.slope) * 1000);
    } else {
        const int ymin = chains.store[work[lo]].y, ymax = chains.store[work[hi]].y;
        c.beginX = rnd(ymin * line.slope + line.intercept);
        c.beginY = ymin;
        c.endX = rnd(ymax * line.slope + line.intercept);
        c.endY = ymax;
        c.angle = rnd(std::atan(-1.0 / line.slope) * 1000);
    }
    c.length = endDistance(c);
    c.quality = chainQuality(n, c.meanStrength, c.length, c.angle);
    return 1;
}

int fitJoinChains(ScratchChains& chains, int kept, int joined)
{
    if (kept < 0 || joined < 0 || kept >= chains.count || joined >= chains.count || kept == joined)
        return -1;
    ScratchChain& q = *chains.list[kept];
    ScratchChain& r = *chains.list[joined];
    const long long dBB = squared(q.beginX, q.beginY, r.beginX, r.beginY);
    const long long dEE = squared(q.endX, q.endY, r.endX, r.endY);
    const long long dEB = squared(q.endX, q.endY, r.beginX, r.beginY);
    const long long dBE = squared(q.beginX, q.beginY, r.endX, r.endY);
    // The two recorded ends farthest apart are to become the outer ends. With q from x = 20 to 30
    // and r from 0 to 10, q's end to r's begin is farthest (900 against 400, 400 and 100), so both
    // are reversed. When q's begin and r's end are farthest, neither is.
    if (dBB > dEE && dBB > dEB && dBB > dBE) {
        fitReverseChainPoints(chains, r);
    } else if (dEB > dBE && dEB > dEE) {
        fitReverseChainPoints(chains, q);
        fitReverseChainPoints(chains, r);
    } else if (dEE > dBE) {
        fitReverseChainPoints(chains, q);
    }
    const int last = lastPoint(chains, q);
    if (last < 0)
        q.first = r.first;
    else
        chains.store[last].next = r.first;
    q.pointCount += r.pointCount;
    // Emptied so that the points belong to q alone.
    r.first = -1;
    r.pointCount = 0;
    removeFromList(chains, joined);
    fitChainLine(chains, q);
    return 0;
}

int fitMergeChains(ScratchChains& chains, float qualityThreshold)
{
    const double nm = chains.nmPerPixel;
    std::stable_sort(chains.list, chains.list + chains.count,
                     [](const ScratchChain* a, const ScratchChain* b) { return a->angle < b->angle; });
    // Runs downwards over positions, because a join shortens the list during the sweep.
    for (int n = chains.count - 1; n >= 0; --n) {
        if (n >= chains.count)
            continue;
        const ScratchChain* p = chains.list[n];
        const int pAngle = p->angle;
        double a = std::fmod(pAngle / 1000.0, 3.14159265358979);
        if (a < 0)
            a += 3.14159265358979;
        for (int m = chains.count - 1; m >= 0; --m) {
            if (m == n || m >= chains.count || n >= chains.count)
                continue;
            // Read again because a join refits the chain and moves its ends; pAngle and a keep
            // their values from before the inner loop.
            p = chains.list[n];
            const ScratchChain* q = chains.list[m];
            // Within 12 degrees, also across the half turn where a line repeats itself: 50 and
            // 3100 differ by 3050, which is 92 short of 3141.59, and so match.
            const int c = std::abs(pAngle - q->angle);
            if (q->light != p->light || !(c < 209.43935 || std::fabs(c - 3141.59) < 209.43935))
                continue;
            // The closest pair of ends, one of each.
            const int pe[2][2] = {{p->beginX, p->beginY}, {p->endX, p->endY}};
            const int qe[2][2] = {{q->beginX, q->beginY}, {q->endX, q->endY}};
            long long best = -1;
            double fx = 0, fy = 0, ax = 0, ay = 0;
            for (int i = 0; i < 2; ++i)
                for (int j = 0; j < 2; ++j) {
                    const long long d = squared(pe[i][0], pe[i][1], qe[j][0], qe[j][1]);
                    if (best < 0 || d < best) {
                        best = d;
                        fx = pe[i][0];
                        fy = pe[i][1];
                        ax = qe[j][0];
                        ay = qe[j][1];
                    }
                }
            // Offset across the lines.
            double offset, limit;
            if (std::fabs(a - 1.570795) < 0.001) {
                offset = fx - ax;
                limit = 3;
            } else if (std::fabs(a) < 0.001 || std::fabs(a - 3.14159) < 0.001) {
                offset = fy - ay;
                limit = 3;
            } else {
                // With y pointing down, x tan(a) + y is constant along a line, and the cosine
                // turns a difference into perpendicular distance. Steep lines use the form divided
                // by the tangent, which stays finite. The cosine is negative past a quarter turn,
                // hence the fabs in the test below. The gap along the line is not limited.
                const double d = std::tan(a);
                limit = 4.2426405;
                if (std::fabs(1.570795 - a) > 0.7853975)
                    offset = std::fabs(ax * d + ay - (fx * d + fy)) * std::cos(a);
                else
                    offset = std::fabs(ay / d + ax - (fy / d + fx)) * std::sin(a);
            }
            // Removing an entry below n moves chain n down one place, so n follows it: with n = 3
            // and m = 1 joined, the chain is now at 2 and the outer loop goes on with 1.
            if (std::fabs(offset) < limit && fitJoinChains(chains, n, m) == 0 && m < n)
                --n;
        }
    }
    for (int k = chains.count - 1; k >= 0; --k) {
        const ScratchChain& c = *chains.list[k];
        const double length = c.length;
        // At 286 nm per pixel the first test asks for 30 pixels. The second then compares the
        // threshold with quality + (length - 120) / 20, so a length of 200 adds 4 and one of 60
        // takes 3 away.
        if (length * nm < 8580 ||
            qualityThreshold / 286.0 > ((length - nm * 120 / 286) / (nm * 20 / 286) + c.quality) / nm)
            removeFromList(chains, k);
    }
    return 0;
}

bool fitReportScratches(FitContext* context, const ScratchChains& chains, int coreNm, int nmRounded, int width,
                        int height, float cx, float cy)
{
    const int cxr = rnd(cx), cyr = rnd(cy);
    const float r = nmRounded / 1000.0f;
    FitPlane head{width, height, r * 1000.0f, -1};
    for (int k = 0; k < chains.count; ++k) {
        const ScratchChain& c = *chains.list[k];
        long long dmin = 100000, dmax = 0;
        // Visits the points and not just the ends, since a line passing near the centre has its
        // smallest radius somewhere in between.
        for (int at = c.first; at >= 0; at = chains.store[at].next) {
            const long long d = squared(cxr, cyr, chains.store[at].x, chains.store[at].y);
            dmin = std::min(dmin, d);
            dmax = std::max(dmax, d);
        }
        FitDefect d{};
        d.passes = -1;
        d.minRadiusUm = std::sqrt(static_cast<float>(dmin)) * r;
        d.maxRadiusUm = std::sqrt(static_cast<float>(dmax)) * r;
        d.kind = kFitDefectKindScratch;
        d.polarity = c.light ? 0 : 1;
        d.x1Um = (c.beginX - cx) * r;
        d.y1Um = (c.beginY - cy) * r;
        d.x2Um = (c.endX - cx) * r;
        d.y2Um = (c.endY - cy) * r;
        d.sizeUm = c.length * r;
        d.extent = std::fabs(c.meanWidth / 1000.0f * r);
        d.quality = c.quality * chains.nmPerPixel / 286.0f;
        // Compared in nanometres: a core of 9000 gives 4500, so a scratch coming within 4.2 um
        // counts as crossing it.
        d.intersectsCore = coreNm / 2 > d.minRadiusUm * 1000 ? 1 : 0;
        d.zones = 0;
        const int reported = fitReportDefect(context, &d, &head, cx, cy);
        // Stored before the refusal is tested, so the refused scratch is stored as well.
        fitStoreDefect(context, &d);
        if (reported == kFitReportRefused)
            return false;
    }
    return true;
}

void fitReverseChainPoints(ScratchChains& chains, ScratchChain& c)
{
    int previous = -1, at = c.first;
    while (at >= 0) {
        // Read before the link is overwritten, or the rest of the list would be lost. Begin and
        // end fields are not swapped here.
        const int next = chains.store[at].next;
        chains.store[at].next = previous;
        previous = at;
        at = next;
    }
    c.first = previous;
}
