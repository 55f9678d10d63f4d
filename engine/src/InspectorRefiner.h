// The inspector's side of the localisation analyser's circle fits: the
// refinement of a cladding with the inspector's own ".FITROI" analyser into
// its result list, and the refiner the analyser is built with.
#pragma once
#include "ZHMlLocNetwork.h"

#include <memory>

struct ZHFiberInspector;

namespace zh::engine {

// Refines one cladding with the inspector's ".FITROI" analyser on a crop
// around the box. Runs on the thread of the inspector's find call; the
// outputs are written only when it returns true (false without ".FITROI").
bool refineCladdingFit(ZHFiberInspector& inspector, int fiberType, const cv::Mat& image, const cv::Rect& box,
                       float expectedDiameterPix, float nmPerPixel, float* centerX, float* centerY,
                       float* diameterPix);

} // namespace zh::engine

// The refiner over the inspector's ".FITROI" analyser and result list.
std::unique_ptr<CladdingRefiner> makeInspectorRefiner(ZHFiberInspector& inspector);
