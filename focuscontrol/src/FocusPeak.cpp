/*
 * Turns the focus measures of one pass into a position on the focus axis and, for the coarser
 * tables, a narrower window for the next pass. Samples without a measure are dropped, but each
 * remaining entry keeps its trigger index, from which the caller's travel function gives its
 * position. The coarse table looks for the entry that stands out most from a fitted trend, the
 * medium one brackets the highest entry, and the fine one takes the vertex of a parabola through
 * the best entries. The fits build normal equations and solve them by elimination. No state is
 * kept between calls.
 */
#include "FocusPeak.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Cell (r, c) holds the sum of x^(r+c), the last column the sum of x^r y. For x = 0, 1, 2 and y =
// 1, 3, 5 at degree 1 the rows are 3 3 9 and 3 5 13, which solve to 1 + 2x.
std::vector<std::vector<double>> polyNormalEquations(const std::vector<double>& x, const std::vector<double>& y,
                                                     int degree)
{
    const int d = degree;
    std::vector<double> s(static_cast<size_t>(2 * d + 1), 0.0); // sums of x^p
    std::vector<double> t(static_cast<size_t>(d + 1), 0.0);     // sums of x^p y
    for (size_t i = 0; i < x.size(); ++i) {
        double power = 1.0;
        for (int p = 0; p <= 2 * d; ++p) {
            s[static_cast<size_t>(p)] += power;
            if (p <= d)
                t[static_cast<size_t>(p)] += power * y[i];
            power *= x[i];
        }
    }
    std::vector<std::vector<double>> a(static_cast<size_t>(d + 1), std::vector<double>(static_cast<size_t>(d + 2)));
    for (int r = 0; r <= d; ++r) {
        for (int c = 0; c <= d; ++c)
            a[static_cast<size_t>(r)][static_cast<size_t>(c)] = s[static_cast<size_t>(r + c)];
        a[static_cast<size_t>(r)][static_cast<size_t>(d + 1)] = t[static_cast<size_t>(r)];
    }
    return a;
}

// Takes the matrix by value because elimination overwrites it. The matrix must not be singular: a
// fit needs at least degree + 1 different x values.
std::vector<double> solveGaussian(std::vector<std::vector<double>> a)
{
    const size_t rows = a.size();
    if (rows == 0)
        return {};
    const size_t last = rows; // the right-hand column
    for (size_t c = 0; c + 1 < rows; ++c) {
        for (size_t r = c + 1; r < rows; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[c][c]))
                std::swap(a[r], a[c]);
        for (size_t r = c + 1; r < rows; ++r) {
            const double f = a[r][c] / a[c][c];
            for (size_t q = c; q <= last; ++q)
                a[r][q] -= f * a[c][q];
        }
    }
    std::vector<double> coefficients(rows, 0.0);
    // Back substitution runs from the last row up, as each row needs the coefficients after its
    // own; the test before the decrement ends the unsigned count at row 0.
    for (size_t i = rows; i-- > 0;) {
        double v = a[i][last];
        for (size_t q = i + 1; q < rows; ++q)
            v -= a[i][q] * coefficients[q];
        coefficients[i] = v / a[i][i];
    }
    return coefficients;
}

std::vector<float> polyFit(const std::vector<FocusEntry>& entries, int degree)
{
    std::vector<double> x, y;
    for (const FocusEntry& e : entries) {
        x.push_back(e.j);
        y.push_back(e.m);
    }
    std::vector<float> out;
    for (double c : solveGaussian(polyNormalEquations(x, y, degree)))
        out.push_back(static_cast<float>(c));
    return out;
}

namespace {

// The window of entries around a pick, grown by one entry on the side of
// the higher neighbour.
void growWindow(const std::vector<FocusEntry>& e, int* lo, int* hi)
{
    const int n = static_cast<int>(e.size());
    // The lower end can never exceed this minimum, so at most one side grows, and neither does
    // when both are equal. With measures 5 and 8 only the upper end moves.
    const float mmin = std::min(e[static_cast<size_t>(*lo)].m, e[static_cast<size_t>(*hi)].m);
    if (*lo > 0 && e[static_cast<size_t>(*lo)].m > mmin)
        --*lo;
    if (*hi < n - 1 && e[static_cast<size_t>(*hi)].m > mmin)
        ++*hi;
}

bool between(float p, float a, float b) { return (p >= a && p <= b) || (p >= b && p <= a); }

} // namespace

PeakResult computeStartStop(const std::vector<float>& samples, float& start, float& stop, int table, bool keepThird,
                            const TriggerTravel& travel)
{
    // Trigger travel counts from where the pass began, so this copy must survive the changes to
    // start below.
    const float start0 = start;
    const float dir = start > stop ? -1.0f : 1.0f;
    std::vector<FocusEntry> e;
    for (size_t j = 0; j < samples.size(); ++j)
        if (samples[j] > 0)
            e.push_back({static_cast<int>(j), samples[j]});
    const int n = static_cast<int>(e.size());
    auto pos = [&](int index) { return travel(e[static_cast<size_t>(index)].j) * dir + start0; };
    auto at = [&](int index) -> FocusEntry& { return e[static_cast<size_t>(index)]; };

    PeakResult result;
    result.usable = n;
    const float mid = (start + stop) / 2;
    result.position = mid;
    if (n == 0)
        return result;
    // Too few points for a parabola: the higher entry is taken if it lies in the window, otherwise
    // the middle stays with measure 0. The window is not narrowed.
    if (n <= 2) {
        const int pick = n == 1 || at(0).m > at(1).m ? 0 : 1;
        const float p = pos(pick);
        if (between(p, start, stop)) {
            result.position = p;
            result.measure = at(pick).m;
        }
        return result;
    }
    int k = 0;
    for (int i = 1; i < n; ++i)
        if (at(i).m > at(k).m)
            k = i;

    if (table == 0) {
        // The peak entry takes its neighbour's measure for the fit, so that a
        // single sharp frame does not bend the trend towards itself.
        const float own = at(k).m;
        if (k > 0)
            at(k).m = at(k - 1).m;
        std::vector<float> c = polyFit(e, 2);
        // A parabola that opens downwards would follow the peak and shrink its residual, so a
        // straight line replaces it. The added zero keeps c[2] valid for the residuals.
        if (c[2] < 0) {
            c = polyFit(e, 1);
            c.push_back(0.0f);
        }
        // The true measure must be back before the residuals are taken, or the peak could not
        // stand out.
        at(k).m = own;
        int k2 = -1;
        float best = 0;
        for (int i = 0; i < n; ++i) {
            const float jf = static_cast<float>(at(i).j);
            const float residual = at(i).m - (c[0] + c[1] * jf + c[2] * jf * jf);
            if (residual > 0 && (k2 < 0 || residual >= best)) {
                k2 = i;
                best = residual;
            }
        }
        if (k2 < 0)
            k2 = k;
        int lo = std::max(0, k2 - 1), hi = std::min(n - 1, k2 + 1);
        growWindow(e, &lo, &hi);
        start = pos(lo);
        stop = pos(hi);
        const float p = pos(k2);
        // Each end moves halfway to the pick: 1.0 and 1.6 around 1.2 become 1.1 and 1.4, and the
        // position is their middle, 1.25, not the pick itself.
        start = start + (p - start) / 2;
        stop = stop + (p - stop) / 2;
        result.position = (start + stop) / 2;
        return result;
    }
    if (table == 1) {
        int lo = std::max(0, k - 2), hi = std::min(n - 1, k + 1);
        growWindow(e, &lo, &hi);
        start = pos(lo);
        stop = pos(hi);
        const float p = pos(k);
        if (std::abs(hi - lo) > 0.1f) {
            const float step = (stop - start) / static_cast<float>(hi - lo);
            // A peak this near an end of the entries may lie beyond them, so the window is widened
            // by one mean entry spacing, which is signed and so also suits a downward sweep.
            if (k < 2)
                start = start - step;
            if (k >= n - 2)
                stop = stop + step;
        }
        start = start + 2 * (p - start) / 3;
        stop = stop + (p - stop) / 3;
        result.position = (start + stop) / 2;
        return result;
    }
    if (table == 2) {
        float pk = pos(k);
        float mk = at(k).m;
        std::vector<FocusEntry> kept = e;
        std::stable_sort(kept.begin(), kept.end(), [](const FocusEntry& a, const FocusEntry& b) { return a.m > b.m; });
        const size_t third = static_cast<size_t>((n + 2) / 3);
        // At least three entries are needed for the parabola. Since n is 3 or more here, the count
        // never exceeds n and the resize only cuts.
        const size_t count = keepThird ? std::max<size_t>(3, third) : 3;
        kept.resize(count);
        std::sort(kept.begin(), kept.end(), [](const FocusEntry& a, const FocusEntry& b) { return a.j < b.j; });
        const int jf = kept.front().j, jl = kept.back().j;
        if (std::abs(jl - jf) > 0.5f) {
            const std::vector<float> c = polyFit(kept, 2);
            if (c[2] < 0) {
                const float jv = -c[1] / (2 * c[2]);
                const float yv = (c[2] * jv + c[1]) * jv + c[0];
                // The vertex counts only strictly inside the kept span and above the highest
                // sample; otherwise that sample stands. Measures 4, 6, 5 at triggers 10, 11, 12
                // give a vertex near 11.17 with height 6.04, which is accepted.
                if (jf < jv && jv < jl && yv > mk) {
                    start = travel(jf) * dir + start0;
                    stop = travel(jl) * dir + start0;
                    // Travel is known only at whole triggers, so the fractional vertex is placed
                    // linearly between the first and last kept ones.
                    pk = start + (jv - static_cast<float>(jf)) / static_cast<float>(jl - jf) * (stop - start);
                    mk = yv;
                }
            }
        }
        result.position = pk;
        result.measure = mk;
        return result;
    }
    return result;
}
