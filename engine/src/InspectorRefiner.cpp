// The circle fits of the localisation analyser, over the inspector's own
// ".FITROI" analyser and the shared Hough search.
#include "InspectorRefiner.h"

#include "CladdingCircles.h"
#include "ZHFiberInspector.h"

// Slot 2 is built with room for kFitRoiPixels, 640 * 640 = 409600 pixels, while the refinement
// works to kRefinePixels. Changing one constant alone stops the build here.
static_assert(ZHFiberInspector::kFitRoiPixels == zh::engine::kRefinePixels, "the refinement fits .FITROI");

namespace zh::engine {

bool refineCladdingFit(ZHFiberInspector& inspector, int fiberType, const cv::Mat& image, const cv::Rect& box,
                       float expectedDiameterPix, float nmPerPixel, float* centerX, float* centerY,
                       float* diameterPix)
{
    // Slot 2 is empty before the first build and after closeAnalyser(). The null test then ends
    // the expression before the dereference, so the outputs stay as they were.
    ZHFiberAnalysis* fitRoi = inspector.analyser(2);
    return fitRoi && refineCladdingFitWith(*fitRoi, inspector.results(), fiberType, image, box, expectedDiameterPix,
                                           nmPerPixel, centerX, centerY, diameterPix);
}

} // namespace zh::engine

namespace {

class InspectorRefiner : public CladdingRefiner {
public:
    explicit InspectorRefiner(ZHFiberInspector& inspector) : m_inspector(inspector) {}

    bool refine(int fiberType, const cv::Mat& image, const cv::Rect& box, float expectedDiameterPix,
                float nmPerPixel, float* centerX, float* centerY, float* diameterPix) override
    {
        return zh::engine::refineCladdingFit(m_inspector, fiberType, image, box, expectedDiameterPix, nmPerPixel,
                                             centerX, centerY, diameterPix);
    }

    bool hough(const cv::Mat& image, const cv::Rect& box, float expectedDiameterPix, float nmPerPixel,
               float* centerX, float* centerY, float* diameterPix, int medianSize) override
    {
        return zh::engine::findCircleHough(image, box, expectedDiameterPix, nmPerPixel, centerX, centerY,
                                           diameterPix, medianSize);
    }

private:
    // Not owned: the inspector must outlive the refiner. It is the inspector that is kept and not
    // its slot 2 analyser, because a rebuild replaces that analyser before the localisation
    // analyser holding this refiner is replaced; the lookup on each call finds the current one.
    ZHFiberInspector& m_inspector;
};

} // namespace

std::unique_ptr<CladdingRefiner> makeInspectorRefiner(ZHFiberInspector& inspector)
{
    return std::make_unique<InspectorRefiner>(inspector);
}
