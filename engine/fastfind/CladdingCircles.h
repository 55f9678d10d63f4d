// Circle operations on grey images: the crop around a detector's box, the
// Hough search for one cladding circle, and the refinement of a found
// cladding with a fit analyser of 640 x 640 pixels (the inspector's
// ".FITROI"). fastCladdingFind and getImageSaturationOffset (exported,
// ZHImageEngine.h) are built on them.
#pragma once
#include "FeatureRecords.h"

#include <opencv2/core.hpp>

class ZHFiberAnalysis;

namespace zh::engine {

// A coordinate of an image resized by scale (bilinear or by area) in the
// image it was resized from: pixel centres map onto pixel centres.
inline double unscaleCentre(double v, double scale) { return (v + 0.5) / scale - 0.5; }

// The box grown by margin about its centre, clamped to the image (without
// its last column and row); a copy of the pixels, and its top-left corner.
cv::Mat cropAroundBox(const cv::Mat& image, const cv::Rect& box, float margin, cv::Point& offset);

// Hough circle search for a circle of about expectedDiameterPix in the box
// (grown by a margin that depends on the scale); the outputs are written
// only when a circle is found. medianSize > 0 median-filters the crop first.
bool findCircleHough(const cv::Mat& image, const cv::Rect& box, float expectedDiameterPix, float nmPerPixel,
                     float* centerX, float* centerY, float* diameterPix, int medianSize);

// Pixels of the fit analyser that refines claddings (640 x 640).
constexpr int kRefinePixels = 640 * 640;

// Refines one cladding with fitRoi (of kRefinePixels) on a crop around the
// box, reduced to 640 x 640 when larger; the cladding it reports goes
// through list and is taken out again. The outputs are written only when it
// returns true.
bool refineCladdingFitWith(ZHFiberAnalysis& fitRoi, ResultList& list, int fiberType, const cv::Mat& image,
                           const cv::Rect& box, float expectedDiameterPix, float nmPerPixel, float* centerX,
                           float* centerY, float* diameterPix);

} // namespace zh::engine
