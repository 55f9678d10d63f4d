#include "FitPlaneFilters.h"

#include <algorithm>

const int kFitCodeDx[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};
const int kFitCodeDy[9] = {0, 0, -1, -1, -1, 0, 1, 1, 1};

namespace {

// Direction code of a gradient, in 45-degree sectors with the tangent ratio
// 414 / 1000, all in integers.
int directionCode(int gx, int gy)
{
    // Every comparison first, then selections: no branch on the pixel
    // values (noise makes them unpredictable). The same decision tree as
    //   1000 gx < 414 gy ? (1000 gy > -414 gx ? (-414 gy < 1000 gx ? 7 : 8)
    //                                         : (1000 gy <= 414 gx ? 2 : 1))
    //                    : (1000 gy < -414 gx ? (-414 gy < 1000 gx ? 4 : 3)
    //                                         : (414 gx <= 1000 gy ? 6 : 5)).
    const int a = 1000 * gx, b = 414 * gy, c = 1000 * gy, d = -414 * gx, e = 414 * gx, f = -414 * gy;
    const bool along = f < a;
    const int upper = c > d ? (along ? 7 : 8) : (c <= e ? 2 : 1);
    const int lower = c < d ? (along ? 4 : 3) : (e <= c ? 6 : 5);
    return a < b ? upper : lower;
}

// A 3x3 smoothing with weights for the diagonal, edge and centre neighbours.
int smooth3x3(const FitPlane* source, FitPlane* destination, int diagonal, int edge, int centre, int divisor)
{
    const int w = source->width, h = source->height;
    destination->takeHead(*source);
    const int32_t* s = source->pixels();
    int32_t* d = destination->pixels();
    fitForRows(0, h, w * h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < w; ++x) {
                const int i = y * w + x;
                if (y == 0 || x == 0 || y == h - 1 || x == w - 1) {
                    d[i] = s[i];
                    continue;
                }
                const int diag = s[i - w - 1] + s[i - w + 1] + s[i + w - 1] + s[i + w + 1];
                const int cross = s[i - w] + s[i + w] + s[i - 1] + s[i + 1];
                d[i] = (diagonal * diag + edge * cross + centre * s[i]) / divisor;
            }
        }
    });
    return 0;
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
    const int w = source->width, h = source->height;
    destination->takeHead(*source);
    const int32_t* s = source->pixels();
    int32_t* d = destination->pixels();
    // A kernel symmetric in rows and columns (the engine's one) sums mirrored
    // pixels first: the same integer sum in fewer multiplications.
    bool symmetric = true;
    for (int v = 0; v < 5; ++v)
        for (int u = 0; u < 5; ++u)
            symmetric = symmetric && weights[v * 5 + u] == weights[(4 - v) * 5 + u] &&
                        weights[v * 5 + u] == weights[v * 5 + 4 - u];
    fitForRows(2, h - 2, w * h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            int32_t* out = d + y * w;
            if (symmetric) {
                const int32_t* r0 = s + (y - 2) * w;
                const int32_t* r1 = s + (y - 1) * w;
                const int32_t* r2 = s + y * w;
                const int32_t* r3 = s + (y + 1) * w;
                const int32_t* r4 = s + (y + 2) * w;
                const int a0 = weights[0], a1 = weights[1], a2 = weights[2];
                const int b0 = weights[5], b1 = weights[6], b2 = weights[7];
                const int c0 = weights[10], c1 = weights[11], c2 = weights[12];
                for (int x = 2; x < w - 2; ++x) {
                    const int outer0 = r0[x - 2] + r0[x + 2] + r4[x - 2] + r4[x + 2];
                    const int outer1 = r0[x - 1] + r0[x + 1] + r4[x - 1] + r4[x + 1];
                    const int outer2 = r0[x] + r4[x];
                    const int inner0 = r1[x - 2] + r1[x + 2] + r3[x - 2] + r3[x + 2];
                    const int inner1 = r1[x - 1] + r1[x + 1] + r3[x - 1] + r3[x + 1];
                    const int inner2 = r1[x] + r3[x];
                    const int mid0 = r2[x - 2] + r2[x + 2], mid1 = r2[x - 1] + r2[x + 1];
                    const int sum = a0 * outer0 + a1 * outer1 + a2 * outer2 + b0 * inner0 + b1 * inner1 +
                                    b2 * inner2 + c0 * mid0 + c1 * mid1 + c2 * r2[x];
                    out[x] = sum / 159;
                }
                continue;
            }
            for (int x = 2; x < w - 2; ++x) {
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
    fitClearBorder(destination, 2);
    return 0;
}

int fitSmooth3x3(const FitPlane* source, FitPlane* destination) { return smooth3x3(source, destination, 49, 63, 81, 529); }

int fitSmooth3x3Narrow(const FitPlane* source, FitPlane* destination)
{
    return smooth3x3(source, destination, 78, 123, 195, 999);
}

int fitSobel(const FitPlane* source, FitPlane* magnitude, FitPlane* direction, FitPlane* vertical, FitPlane* horizontal)
{
    const int w = source->width, h = source->height;
    const bool components = vertical && horizontal;
    magnitude->takeHead(*source);
    direction->takeHead(*source);
    fitClearBorder(direction, 2);
    fitClearBorder(magnitude, 2);
    if (components) {
        vertical->takeHead(*source);
        horizontal->takeHead(*source);
        // The border carries no gradient, not the values of an earlier image.
        fitClearBorder(vertical, 2);
        fitClearBorder(horizontal, 2);
    }
    const int32_t* s = source->pixels();
    int32_t* mag = magnitude->pixels();
    int32_t* dir = direction->pixels();
    int32_t* gyOut = components ? vertical->pixels() : nullptr;
    int32_t* gxOut = components ? horizontal->pixels() : nullptr;
    fitForRows(2, h - 2, w * h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            for (int x = 2; x < w - 2; ++x) {
                const int i = y * w + x;
                const int a = s[i - w - 1], b = s[i - w], c = s[i - w + 1];
                const int d = s[i - 1], f = s[i + 1];
                const int g = s[i + w - 1], hh = s[i + w], ii = s[i + w + 1];
                const int gx = 2 * (f - d) + (c + ii) - (a + g);
                const int gy = 2 * (hh - b) + (g + ii) - (a + c);
                const int code = directionCode(gx, gy);
                dir[i] = code;
                // The gradient projected on the direction of its code, in
                // twentieths: 20 along the axes, 14 (2 x 7) on the diagonals.
                const int straight = code == 1 ? -gx : code == 3 ? -gy : code == 5 ? gx : gy;
                const int diagonal = code == 2 ? -gx - gy : code == 4 ? gx - gy : code == 6 ? gx + gy : gy - gx;
                mag[i] = ((code & 1) ? 20 * straight : 14 * diagonal) / 10;
                if (gyOut) {
                    gyOut[i] = gy;
                    gxOut[i] = gx;
                }
            }
        }
    });
    return 0;
}

namespace {

// Keeps the direction code of pixels whose magnitude reaches the threshold
// and is a maximum along their direction; with strict set, an equal
// neighbour suppresses too.
int suppress(const FitPlane* magnitude, const FitPlane* direction, FitPlane* destination, int threshold, bool strict)
{
    if (magnitude->width != direction->width || magnitude->height != direction->height)
        return -1;
    const int w = magnitude->width, h = magnitude->height;
    destination->takeHead(*magnitude);
    fitClearBorder(destination, 3);
    const int32_t* mag = magnitude->pixels();
    const int32_t* dir = direction->pixels();
    int32_t* out = destination->pixels();
    fitForRows(3, h - 3, w * h, [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            for (int x = 3; x < w - 3; ++x) {
                const int i = y * w + x;
                const int m = mag[i];
                const int code = dir[i];
                const int o = code >= 1 && code <= 8 ? fitCodeOffset(code, w) : 0;
                const bool beaten =
                    strict ? (mag[i + o] >= m || mag[i - o] >= m) : (m < mag[i + o] || m < mag[i - o]);
                out[i] = (m < threshold || o == 0 || beaten) ? 0 : code;
            }
        }
    });
    return 0;
}

} // namespace

int fitSuppressNonMaxima(const FitPlane* magnitude, const FitPlane* direction, FitPlane* destination, int threshold)
{
    return suppress(magnitude, direction, destination, threshold, false);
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
    return suppress(context->planes[5], context->planes[4], context->planes[6], threshold, true);
}
