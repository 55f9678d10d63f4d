#include "FitPlaneFilters.h"

#include <algorithm>

const int kFitCodeDx[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};
const int kFitCodeDy[9] = {0, 0, -1, -1, -1, 0, 1, 1, 1};

namespace {

// Direction code of a gradient, in 45-degree sectors with the tangent ratio
// 414 / 1000, all in integers.
inline int directionCode(int gx, int gy)
{
    // Every comparison first, then selections of small sums: no branch on
    // the pixel values, and a form the compiler vectorises. The same
    // decision tree as
    //   1000 gx < 414 gy ? (1000 gy > -414 gx ? (-414 gy < 1000 gx ? 7 : 8)
    //                                         : (1000 gy <= 414 gx ? 2 : 1))
    //                    : (1000 gy < -414 gx ? (-414 gy < 1000 gx ? 4 : 3)
    //                                         : (414 gx <= 1000 gy ? 6 : 5)).
    const int a = 1000 * gx, b = 414 * gy, c = 1000 * gy, d = -414 * gx, e = 414 * gx, f = -414 * gy;
    const int along = f < a;
    const int upper = c > d ? 8 - along : 1 + (c <= e);
    const int lower = c < d ? 3 + along : 5 + (e <= c);
    return a < b ? upper : lower;
}

// One row of the Sobel step: columns x0 ... x1 - 1 of the row mid, with the
// rows above and below; the components only when both are given.
template <bool Components>
inline void sobelRowBody(const int32_t* __restrict up, const int32_t* __restrict mid, const int32_t* __restrict down,
                         int x0, int x1, int32_t* __restrict mag, int32_t* __restrict dir, int32_t* __restrict gyOut,
                         int32_t* __restrict gxOut)
{
    for (int x = x0; x < x1; ++x) {
        const int a = up[x - 1], b = up[x], c = up[x + 1];
        const int d = mid[x - 1], f = mid[x + 1];
        const int g = down[x - 1], hh = down[x], ii = down[x + 1];
        const int gx = 2 * (f - d) + (c + ii) - (a + g);
        const int gy = 2 * (hh - b) + (g + ii) - (a + c);
        const int code = directionCode(gx, gy);
        dir[x] = code;
        // The gradient projected on the direction of its code, in
        // twentieths: 20 along the axes (20 g / 10 = 2 g), 14 (2 x 7) on
        // the diagonals. A code's sector lies within the half-plane (axis
        // codes) or the quadrant (diagonal codes) its direction points to,
        // so the projection is the larger magnitude of the two components
        // along the axes and the sum of both on the diagonals: no choice of
        // signs per code, and a division of a sum that is never negative.
        const int ax = gx < 0 ? -gx : gx, ay = gy < 0 ? -gy : gy;
        const unsigned sum = static_cast<unsigned>(ax + ay);
        mag[x] = (code & 1) ? 2 * (ax > ay ? ax : ay) : static_cast<int>(14u * sum / 10u);
        if (Components) {
            gyOut[x] = gy;
            gxOut[x] = gx;
        }
    }
}

FIT_ROW_KERNEL
void sobelRow(const int32_t* up, const int32_t* mid, const int32_t* down, int x0, int x1, int32_t* mag, int32_t* dir)
{
    sobelRowBody<false>(up, mid, down, x0, x1, mag, dir, nullptr, nullptr);
}

FIT_ROW_KERNEL
void sobelRowComponents(const int32_t* up, const int32_t* mid, const int32_t* down, int x0, int x1, int32_t* mag,
                        int32_t* dir, int32_t* gyOut, int32_t* gxOut)
{
    sobelRowBody<true>(up, mid, down, x0, x1, mag, dir, gyOut, gxOut);
}

// One row of the non-maximum suppression: the pair of neighbours along a
// code is read from the rows above and below as whole rows (codes 1 and 5
// the row itself, 3 and 7 straight up and down, 2 and 6 up-left and
// down-right, 4 and 8 up-right and down-left), so nothing is gathered.
template <bool Strict>
inline void suppressRowBody(const int32_t* __restrict up, const int32_t* __restrict mid,
                            const int32_t* __restrict down, const int32_t* __restrict dir, int x0, int x1,
                            int threshold, int32_t* __restrict out)
{
    for (int x = x0; x < x1; ++x) {
        const int m = mid[x];
        const int code = dir[x];
        const int pair = code & 3;
        const int na = pair == 1 ? mid[x - 1] : pair == 3 ? up[x] : pair == 2 ? up[x - 1] : up[x + 1];
        const int nb = pair == 1 ? mid[x + 1] : pair == 3 ? down[x] : pair == 2 ? down[x + 1] : down[x - 1];
        const int valid = static_cast<unsigned>(code - 1) < 8u;
        const int beaten = Strict ? ((na >= m) | (nb >= m)) : ((m < na) | (m < nb));
        out[x] = ((m >= threshold) & valid & (beaten ^ 1)) ? code : 0;
    }
}

FIT_ROW_KERNEL
void suppressRow(const int32_t* up, const int32_t* mid, const int32_t* down, const int32_t* dir, int x0, int x1,
                 int threshold, int32_t* out)
{
    suppressRowBody<false>(up, mid, down, dir, x0, x1, threshold, out);
}

FIT_ROW_KERNEL
void suppressRowStrict(const int32_t* up, const int32_t* mid, const int32_t* down, const int32_t* dir, int x0,
                       int x1, int threshold, int32_t* out)
{
    suppressRowBody<true>(up, mid, down, dir, x0, x1, threshold, out);
}

// One row of a 3x3 smoothing with weights for the diagonal, edge and
// centre neighbours, columns 1 ... w - 2; the ends are copied.
FIT_ROW_KERNEL
void smoothRow(const int32_t* __restrict up, const int32_t* __restrict mid, const int32_t* __restrict down, int w,
               int diagonal, int edge, int centre, int divisor, int32_t* __restrict out)
{
    out[0] = mid[0];
    for (int x = 1; x < w - 1; ++x) {
        const int diag = up[x - 1] + up[x + 1] + down[x - 1] + down[x + 1];
        const int cross = up[x] + down[x] + mid[x - 1] + mid[x + 1];
        out[x] = (diagonal * diag + edge * cross + centre * mid[x]) / divisor;
    }
    if (w > 1)
        out[w - 1] = mid[w - 1];
}

// Columns x0 ... x1 - 1 (all at least 1 from each end) of one row of a 3x3
// smoothing, with the weights of smoothRow.
FIT_ROW_KERNEL
void smoothSpan(const int32_t* __restrict up, const int32_t* __restrict mid, const int32_t* __restrict down, int x0,
                int x1, int diagonal, int edge, int centre, int divisor, int32_t* __restrict out)
{
    for (int x = x0; x < x1; ++x) {
        const int diag = up[x - 1] + up[x + 1] + down[x - 1] + down[x + 1];
        const int cross = up[x] + down[x] + mid[x - 1] + mid[x + 1];
        out[x] = (diagonal * diag + edge * cross + centre * mid[x]) / divisor;
    }
}

// A 3x3 smoothing; the one-pixel border is copied from the source.
int smooth3x3(const FitPlane* source, FitPlane* destination, int diagonal, int edge, int centre, int divisor)
{
    const int w = source->width, h = source->height;
    destination->takeHead(*source);
    if (w <= 0)
        return 0;
    const int32_t* s = source->pixels();
    int32_t* d = destination->pixels();
    fitForRows(0, h, w * h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            const size_t row = static_cast<size_t>(y) * w;
            if (y == 0 || y == h - 1) {
                std::copy(s + row, s + row + w, d + row);
                continue;
            }
            smoothRow(s + row - w, s + row, s + row + w, w, diagonal, edge, centre, divisor, d + row);
        }
    });
    return 0;
}

// One row of the 5x5 Gaussian with a kernel symmetric in rows and columns:
// mirrored pixels are summed first, the same integer sum in fewer
// multiplications. r0 ... r4 are the rows y - 2 ... y + 2.
FIT_ROW_KERNEL
void gaussianRowSymmetric(const int32_t* __restrict r0, const int32_t* __restrict r1, const int32_t* __restrict r2,
                          const int32_t* __restrict r3, const int32_t* __restrict r4, int x0, int x1,
                          const int32_t* weights, int32_t* __restrict out)
{
    const int a0 = weights[0], a1 = weights[1], a2 = weights[2];
    const int b0 = weights[5], b1 = weights[6], b2 = weights[7];
    const int c0 = weights[10], c1 = weights[11], c2 = weights[12];
    for (int x = x0; x < x1; ++x) {
        const int outer0 = r0[x - 2] + r0[x + 2] + r4[x - 2] + r4[x + 2];
        const int outer1 = r0[x - 1] + r0[x + 1] + r4[x - 1] + r4[x + 1];
        const int outer2 = r0[x] + r4[x];
        const int inner0 = r1[x - 2] + r1[x + 2] + r3[x - 2] + r3[x + 2];
        const int inner1 = r1[x - 1] + r1[x + 1] + r3[x - 1] + r3[x + 1];
        const int inner2 = r1[x] + r3[x];
        const int mid0 = r2[x - 2] + r2[x + 2], mid1 = r2[x - 1] + r2[x + 1];
        const int sum = a0 * outer0 + a1 * outer1 + a2 * outer2 + b0 * inner0 + b1 * inner1 + b2 * inner2 +
                        c0 * mid0 + c1 * mid1 + c2 * r2[x];
        out[x] = sum / 159;
    }
}

// Downscaling by blocks of size x size pixels (size 2 or 4); in place too,
// since each destination pixel lies at or before the first source pixel it reads.
int reducePlane(const FitPlane* source, FitPlane* destination, int size, int shift)
{
    const int sw = source->width, sh = source->height;
    const float nm = source->nmPerPixel;
    const int32_t marker = source->marker;
    const int dw = sw / size, dh = sh / size;
    const int32_t* s = source->pixels();
    int32_t* d = destination->pixels();
    for (int r = 0; r < dh; ++r) {
        for (int c = 0; c < dw; ++c) {
            int sum = 0;
            for (int i = 0; i < size; ++i) {
                const int32_t* row = s + (r * size + i) * sw + c * size;
                for (int j = 0; j < size; ++j)
                    sum += row[j];
            }
            d[r * dw + c] = sum >> shift;
        }
    }
    destination->width = dw;
    destination->height = dh;
    destination->nmPerPixel = nm * static_cast<float>(size);
    destination->marker = marker;
    return 0;
}

} // namespace

void fitClearBorder(FitPlane* plane, int k)
{
    const int w = plane->width, h = plane->height;
    if (k <= 0 || 2 * k > w || 2 * k > h)
        return;
    int32_t* p = plane->pixels();
    for (int y = 0; y < h; ++y) {
        int32_t* row = p + y * w;
        if (y < k || y >= h - k) {
            for (int x = 0; x < w; ++x)
                row[x] = 0;
        } else {
            for (int x = 0; x < k; ++x) {
                row[x] = 0;
                row[w - 1 - x] = 0;
            }
        }
    }
}

int fitCropPlane(const FitPlane* source, FitPlane* destination, int x0, int x1, int y0, int y1)
{
    if (x0 < 0 || y0 < 0 || x1 > source->width || y1 > source->height || x1 < x0 || y1 < y0)
        return -1;
    const int sw = source->width, dw = x1 - x0, dh = y1 - y0;
    const float nm = source->nmPerPixel;
    const int32_t* s = source->pixels();
    int32_t* d = destination->pixels();
    // Row by row forwards, which also allows cropping a plane into itself.
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            d[y * dw + x] = s[(y0 + y) * sw + x0 + x];
    destination->width = dw;
    destination->height = dh;
    destination->nmPerPixel = nm;
    return 0;
}

int fitHalvePlane(const FitPlane* source, FitPlane* destination) { return reducePlane(source, destination, 2, 2); }

int fitQuarterPlane(const FitPlane* source, FitPlane* destination) { return reducePlane(source, destination, 4, 4); }

const int32_t kFitGaussian5x5[25] = {2, 4, 5, 4, 2, 4, 9, 12, 9, 4, 5, 12, 15, 12, 5, 4, 9, 12, 9, 4, 2, 4, 5, 4, 2};

int fitGaussian5x5(const FitPlane* source, FitPlane* destination, const int32_t* weights)
{
    return fitGaussian5x5Region(source, destination, weights, 0, source->width, 0, source->height);
}

int fitGaussian5x5Region(const FitPlane* source, FitPlane* destination, const int32_t* weights, int rx0, int rx1,
                         int ry0, int ry1)
{
    const int w = source->width, h = source->height;
    const bool whole = rx0 <= 0 && ry0 <= 0 && rx1 >= w && ry1 >= h;
    destination->takeHead(*source);
    const int cx0 = std::max(rx0, 2), cx1 = std::min(rx1, w - 2);
    const int cy0 = std::max(ry0, 2), cy1 = std::min(ry1, h - 2);
    const int32_t* s = source->pixels();
    int32_t* d = destination->pixels();
    // A kernel symmetric in rows and columns (the engine's one) sums mirrored
    // pixels first: the same integer sum in fewer multiplications.
    bool symmetric = true;
    for (int v = 0; v < 5; ++v)
        for (int u = 0; u < 5; ++u)
            symmetric = symmetric && weights[v * 5 + u] == weights[(4 - v) * 5 + u] &&
                        weights[v * 5 + u] == weights[v * 5 + 4 - u];
    fitForRows(cy0, cy1, std::max(cx1 - cx0, 0) * std::max(cy1 - cy0, 0), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            int32_t* out = d + y * w;
            if (symmetric) {
                const int32_t* r2 = s + static_cast<size_t>(y) * w;
                gaussianRowSymmetric(r2 - 2 * w, r2 - w, r2, r2 + w, r2 + 2 * w, cx0, cx1, weights, out);
                continue;
            }
            for (int x = cx0; x < cx1; ++x) {
                int sum = 0;
                const int32_t* k = weights;
                for (int v = -2; v <= 2; ++v) {
                    const int32_t* row = s + (y + v) * w + x;
                    for (int u = -2; u <= 2; ++u)
                        sum += *k++ * row[u];
                }
                out[x] = sum / 159;
            }
        }
    });
    if (whole)
        fitClearBorder(destination, 2);
    return 0;
}

int fitSmooth3x3(const FitPlane* source, FitPlane* destination) { return smooth3x3(source, destination, 49, 63, 81, 529); }

int fitSmooth3x3Region(const FitPlane* source, FitPlane* destination, bool narrow, int x0, int x1, int y0, int y1)
{
    const int diagonal = narrow ? 78 : 49, edge = narrow ? 123 : 63, centre = narrow ? 195 : 81,
              divisor = narrow ? 999 : 529;
    const int w = source->width, h = source->height;
    destination->takeHead(*source);
    x0 = std::max(x0, 0);
    x1 = std::min(x1, w);
    y0 = std::max(y0, 0);
    y1 = std::min(y1, h);
    if (x1 <= x0 || y1 <= y0)
        return 0;
    const int32_t* s = source->pixels();
    int32_t* d = destination->pixels();
    fitForRows(y0, y1, (x1 - x0) * (y1 - y0), [&](int r0, int r1) {
        for (int y = r0; y < r1; ++y) {
            const size_t row = static_cast<size_t>(y) * w;
            if (y == 0 || y == h - 1) {
                std::copy(s + row + x0, s + row + x1, d + row + x0);
                continue;
            }
            // The border columns are copied, the others smoothed.
            const int a = std::max(x0, 1), b = std::min(x1, w - 1);
            if (x0 == 0)
                d[row] = s[row];
            if (x1 == w && w > 1)
                d[row + w - 1] = s[row + w - 1];
            if (b > a)
                smoothSpan(s + row - w, s + row, s + row + w, a, b, diagonal, edge, centre, divisor, d + row);
        }
    });
    return 0;
}

int fitSmooth3x3Narrow(const FitPlane* source, FitPlane* destination)
{
    return smooth3x3(source, destination, 78, 123, 195, 999);
}

int fitSobel(const FitPlane* source, FitPlane* magnitude, FitPlane* direction, FitPlane* vertical, FitPlane* horizontal)
{
    return fitSobelRegion(source, magnitude, direction, vertical, horizontal, 0, source->width, 0, source->height);
}

int fitSobelRegion(const FitPlane* source, FitPlane* magnitude, FitPlane* direction, FitPlane* vertical,
                   FitPlane* horizontal, int x0, int x1, int y0, int y1)
{
    const int w = source->width, h = source->height;
    const bool components = vertical && horizontal;
    const bool whole = x0 <= 0 && y0 <= 0 && x1 >= w && y1 >= h;
    magnitude->takeHead(*source);
    direction->takeHead(*source);
    if (components) {
        vertical->takeHead(*source);
        horizontal->takeHead(*source);
    }
    if (whole) {
        fitClearBorder(direction, 2);
        fitClearBorder(magnitude, 2);
        if (components) {
            // The border carries no gradient, not the values of an earlier image.
            fitClearBorder(vertical, 2);
            fitClearBorder(horizontal, 2);
        }
    }
    // The pixels at least 2 from each edge, inside the region.
    const int cx0 = std::max(x0, 2), cx1 = std::min(x1, w - 2);
    const int cy0 = std::max(y0, 2), cy1 = std::min(y1, h - 2);
    if (cx1 <= cx0 || cy1 <= cy0)
        return 0;
    const int32_t* s = source->pixels();
    int32_t* mag = magnitude->pixels();
    int32_t* dir = direction->pixels();
    int32_t* gyOut = components ? vertical->pixels() : nullptr;
    int32_t* gxOut = components ? horizontal->pixels() : nullptr;
    fitForRows(cy0, cy1, (cx1 - cx0) * (cy1 - cy0), [&](int r0, int r1) {
        for (int y = r0; y < r1; ++y) {
            const size_t row = static_cast<size_t>(y) * w;
            const int32_t* mid = s + row;
            if (components)
                sobelRowComponents(mid - w, mid, mid + w, cx0, cx1, mag + row, dir + row, gyOut + row, gxOut + row);
            else
                sobelRow(mid - w, mid, mid + w, cx0, cx1, mag + row, dir + row);
        }
    });
    return 0;
}

namespace {

// Keeps the direction code of pixels whose magnitude reaches the threshold
// and is a maximum along their direction; with strict set, an equal
// neighbour suppresses too. Only the region's pixels (at least 3 from each
// edge) are written; the border is cleared when the region is the whole plane.
int suppress(const FitPlane* magnitude, const FitPlane* direction, FitPlane* destination, int threshold, bool strict,
             int x0, int x1, int y0, int y1)
{
    if (magnitude->width != direction->width || magnitude->height != direction->height)
        return -1;
    const int w = magnitude->width, h = magnitude->height;
    destination->takeHead(*magnitude);
    if (x0 <= 0 && y0 <= 0 && x1 >= w && y1 >= h)
        fitClearBorder(destination, 3);
    const int cx0 = std::max(x0, 3), cx1 = std::min(x1, w - 3);
    const int cy0 = std::max(y0, 3), cy1 = std::min(y1, h - 3);
    if (cx1 <= cx0 || cy1 <= cy0)
        return 0;
    const int32_t* mag = magnitude->pixels();
    const int32_t* dir = direction->pixels();
    int32_t* out = destination->pixels();
    fitForRows(cy0, cy1, (cx1 - cx0) * (cy1 - cy0), [&](int r0, int r1) {
        for (int y = r0; y < r1; ++y) {
            const size_t row = static_cast<size_t>(y) * w;
            const int32_t* mid = mag + row;
            if (strict)
                suppressRowStrict(mid - w, mid, mid + w, dir + row, cx0, cx1, threshold, out + row);
            else
                suppressRow(mid - w, mid, mid + w, dir + row, cx0, cx1, threshold, out + row);
        }
    });
    return 0;
}

} // namespace

int fitSuppressNonMaxima(const FitPlane* magnitude, const FitPlane* direction, FitPlane* destination, int threshold)
{
    return suppress(magnitude, direction, destination, threshold, false, 0, magnitude->width, 0, magnitude->height);
}

int fitSuppressNonMaximaRegion(const FitPlane* magnitude, const FitPlane* direction, FitPlane* destination,
                               int threshold, int x0, int x1, int y0, int y1)
{
    return suppress(magnitude, direction, destination, threshold, false, x0, x1, y0, y1);
}

int fitGradient(const FitPlane* source, FitContext* context, int mode, bool directionOnly)
{
    FitPlane** p = context->planes;
    const FitPlane* sobelSource = source;
    if (mode != 0) {
        int rc;
        if (mode == 3)
            rc = fitGaussian5x5(source, p[1], kFitGaussian5x5);
        else if (mode == 2)
            rc = fitSmooth3x3Narrow(source, p[1]);
        else
            rc = fitSmooth3x3(source, p[1]);
        if (rc != 0)
            return rc;
        sobelSource = p[1];
    }
    const bool components = !(directionOnly && mode != 0);
    return fitSobel(sobelSource, p[5], p[4], components ? p[2] : nullptr, components ? p[3] : nullptr);
}

int fitEdgePlane(const FitPlane* source, FitContext* context, int threshold, int mode)
{
    const int rc = fitGradient(source, context, mode, false);
    if (rc != 0)
        return rc;
    const FitPlane* m = context->planes[5];
    return suppress(m, context->planes[4], context->planes[6], threshold, true, 0, m->width, 0, m->height);
}

namespace {

// The box grown by g on each side, and either it (rest clear) or the parts
// of the plane around it (rest set: above, below, left, right).
template <typename Body>
void overBoxOrRest(int w, int h, int x0, int x1, int y0, int y1, int g, bool rest, const Body& body)
{
    x0 -= g;
    x1 += g;
    y0 -= g;
    y1 += g;
    if (!rest) {
        body(x0, x1, y0, y1);
        return;
    }
    body(0, w, 0, y0);
    body(0, w, y1, h);
    body(0, x0, y0, y1);
    body(x1, w, y0, y1);
}

} // namespace

int fitGradientEdgesRegion(const FitPlane* source, FitContext* context, int mode, int threshold, int x0, int x1,
                           int y0, int y1, bool rest)
{
    FitPlane** p = context->planes;
    const int w = source->width, h = source->height;
    if (mode == 0 || x0 < 3 || y0 < 3 || x1 > w - 3 || y1 > h - 3 || x1 <= x0 || y1 <= y0)
        return -1;
    const FitPlane* sobelSource = source;
    if (mode != 0) {
        overBoxOrRest(w, h, x0, x1, y0, y1, 2, rest, [&](int a0, int a1, int b0, int b1) {
            if (mode == 3)
                fitGaussian5x5Region(source, p[1], kFitGaussian5x5, a0, a1, b0, b1);
            else
                fitSmooth3x3Region(source, p[1], mode == 2, a0, a1, b0, b1);
        });
        if (mode == 3 && rest)
            fitClearBorder(p[1], 2);
        sobelSource = p[1];
    }
    overBoxOrRest(w, h, x0, x1, y0, y1, 1, rest, [&](int a0, int a1, int b0, int b1) {
        fitSobelRegion(sobelSource, p[5], p[4], nullptr, nullptr, a0, a1, b0, b1);
    });
    if (rest) {
        fitClearBorder(p[4], 2);
        fitClearBorder(p[5], 2);
    }
    overBoxOrRest(w, h, x0, x1, y0, y1, 0, rest, [&](int a0, int a1, int b0, int b1) {
        fitSuppressNonMaximaRegion(p[5], p[4], p[6], threshold, a0, a1, b0, b1);
    });
    if (rest)
        fitClearBorder(p[6], 3);
    return 0;
}
