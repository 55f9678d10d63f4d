// Plane operations shared by the fit engine's passes: border clearing,
// cropping, downscaling, smoothing, the Sobel gradient with its direction
// codes, non-maximum suppression and the edge plane. Every operation writes
// the destination's head first; the caller guarantees its capacity.
//
// Direction codes (towards the brighter side, x right, y down):
//   1 (-1,0)  2 (-1,-1)  3 (0,-1)  4 (1,-1)  5 (1,0)  6 (1,1)  7 (0,1)  8 (-1,1)
// Code 0 means no direction.
#pragma once
#include "FitContext.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>

// Row kernels built twice, for the base instruction set and for AVX2, and
// chosen when the library loads. Only for integer arithmetic and exact
// floating-point operations (no contraction into fused multiply-adds is
// enabled), so both versions give the same values.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
#define FIT_ROW_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define FIT_ROW_KERNEL
#endif

// Planes of at least this many pixels (whole frames, not the crops of the
// analysers' workers) are processed in bands of rows on OpenCV's threads.
constexpr int kFitParallelPixels = 1 << 20;

// Runs body(first, last) over the rows first ... last - 1 of [begin, end),
// in bands on several threads for a plane of pixels >= kFitParallelPixels.
// The body must write each row from what no other row writes.
template <typename Body>
void fitForRows(int begin, int end, int pixels, const Body& body)
{
    if (end <= begin)
        return;
    if (pixels < kFitParallelPixels || cv::getNumThreads() <= 1) {
        body(begin, end);
        return;
    }
    cv::parallel_for_(cv::Range(begin, end), [&](const cv::Range& r) { body(r.start, r.end); },
                      std::min(end - begin, 4 * cv::getNumThreads()));
}

// Neighbour steps of the direction codes (index 0 unused).
extern const int kFitCodeDx[9];
extern const int kFitCodeDy[9];
inline int fitCodeOffset(int code, int width) { return kFitCodeDx[code] + kFitCodeDy[code] * width; }
// The code pointing the other way (1 <-> 5, 2 <-> 6, ...).
inline int fitOppositeCode(int code) { return code > 4 ? code - 4 : code + 4; }

void fitClearBorder(FitPlane* plane, int k);
int fitCropPlane(const FitPlane* source, FitPlane* destination, int x0, int x1, int y0, int y1);
int fitHalvePlane(const FitPlane* source, FitPlane* destination);
int fitQuarterPlane(const FitPlane* source, FitPlane* destination);
// A coordinate of a plane reduced by blocks of factor x factor pixels, in
// the plane it was reduced from: the centre of reduced pixel i is the centre
// of its block, factor i + (factor - 1) / 2.
inline float fitUnreduce(float v, int factor)
{
    return static_cast<float>(factor) * v + 0.5f * static_cast<float>(factor - 1);
}
// The one kernel the engine uses (sum 159).
extern const int32_t kFitGaussian5x5[25];
int fitGaussian5x5(const FitPlane* source, FitPlane* destination, const int32_t* weights);
// The same over the columns x0 ... x1 - 1 of the rows y0 ... y1 - 1 only (the
// head as by the whole operation, the border cleared only for the whole).
int fitGaussian5x5Region(const FitPlane* source, FitPlane* destination, const int32_t* weights, int x0, int x1,
                         int y0, int y1);
int fitSmooth3x3(const FitPlane* source, FitPlane* destination);
int fitSmooth3x3Narrow(const FitPlane* source, FitPlane* destination);
// vertical and horizontal (gy, gx) are written only when both are given.
int fitSobel(const FitPlane* source, FitPlane* magnitude, FitPlane* direction, FitPlane* vertical,
             FitPlane* horizontal);
int fitSuppressNonMaxima(const FitPlane* magnitude, const FitPlane* direction, FitPlane* destination,
                         int threshold);
// The same over the columns x0 ... x1 - 1 of the rows y0 ... y1 - 1 only: the
// heads are written as by the whole operation, the pixels outside the region
// (and its border, unless the region is the whole plane) are left alone.
// The outputs must not be the source.
int fitSobelRegion(const FitPlane* source, FitPlane* magnitude, FitPlane* direction, FitPlane* vertical,
                   FitPlane* horizontal, int x0, int x1, int y0, int y1);
int fitSuppressNonMaximaRegion(const FitPlane* magnitude, const FitPlane* direction, FitPlane* destination,
                               int threshold, int x0, int x1, int y0, int y1);
// Smoothing (mode 0 none, 2 narrow 3x3, 3 Gaussian 5x5, other 3x3) into
// plane 1, then Sobel into planes 5 (magnitude), 4 (direction) and, unless
// directionOnly is set after a smoothing step, 2 (gy) and 3 (gx).
int fitGradient(const FitPlane* source, FitContext* context, int mode, bool directionOnly);
// fitGradient, then the edge plane (plane 6) of strict local maxima.
int fitEdgePlane(const FitPlane* source, FitContext* context, int threshold, int mode);
// A 3x3 smoothing (narrow: the narrow weights) over the columns x0 ... x1 - 1
// of the rows y0 ... y1 - 1 only, the plane's one-pixel border there copied
// as by the whole operation; the head as by the whole operation.
int fitSmooth3x3Region(const FitPlane* source, FitPlane* destination, bool narrow, int x0, int x1, int y0, int y1);
// The gradient directions and magnitudes without components
// (fitGradient with directionOnly) and their local maxima above threshold
// (fitSuppressNonMaxima) around a box only: the edge plane (6) within the
// box, the gradient (planes 4 and 5) one pixel and the smoothed image
// (plane 1) two pixels further out. With rest set, everywhere else, the
// planes' borders included: after both, the three planes hold what the
// whole operations give. The box must lie at least 3 pixels inside the
// plane, and a smoothing step must be asked for (mode not 0): else -1.
int fitGradientEdgesRegion(const FitPlane* source, FitContext* context, int mode, int threshold, int x0, int x1,
                           int y0, int y1, bool rest);
