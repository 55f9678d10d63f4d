// The analyser over the classical fit engine: it owns one fit context (its
// working image and planes) and the label plane of the last pass, loads the
// image, finds claddings, runs the ferrule and cladding passes, blends a
// second exposure into the working image and hands the working image out.
#pragma once
#include "FitAnalyse.h"
#include "FitAnalyserOwner.h"
#include "ZHFiberAnalysis.h"

#include <memory>
#include <vector>

class ZHFitAnalysis : public ZHFiberAnalysis, public FitAnalyserOwner {
public:
    // A context of capacity pixels. When it cannot be made the analyser is
    // unusable (valid() is false); a labels array that cannot be allocated
    // throws std::bad_alloc.
    explicit ZHFitAnalysis(int capacity);
    ~ZHFitAnalysis() override;

    bool valid() const { return m_context != nullptr; }

    int setImageData(const ZH_Image& image) override;
    // setImageData of the width x height rectangle of image at (x, y), which
    // the caller keeps inside image, read in place.
    int setImageRegion(const ZH_Image& image, int x, int y, int width, int height);
    // The same for one analyzeCladding at settings (centre in the
    // rectangle's coordinates) and nothing else before the next image: only
    // the part of the rectangle that the cladding pass reads is loaded.
    int setImageRegionFor(const ZH_Image& image, int x, int y, int width, int height, int fiberType,
                          const ZH_AnalysisSettings& settings);
    int mergeHdr(const ZH_Image& second, float centerX, float centerY, float diameterPix) override;
    int getInputImage(ZH_Image& destination) override;
    int findHoles(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list, int count) override;
    int findHolesLM(int fiberType, const ZH_ArraySettings* settings, ResultList& list, int count) override;
    int analyzeFerrule(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list) override;
    int analyzeCladding(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list) override;

    // FitOwner: what the fit engine reaches through the context.
    ResultList* fitCurrentList() override { return m_currentList; }
    float fitNmPerPixel() const override { return m_nmPerPixel; }

    FitContext* context() const { return m_context; }
    const int32_t* labels() const { return m_labels.get(); }

private:
    int runPass(int fiberType, const ZH_AnalysisSettings& settings, ResultList& list, bool ferrulePass);

    FitContext* m_context = nullptr;
    // The bytes of the image last given to setImageData, widened into the
    // context where a pass needs them.
    std::vector<uint8_t> m_image;
    std::unique_ptr<int32_t[]> m_labels;
    FitLabelSpan m_labelSpan{0, 0}; // where the labels may be non-zero
    ResultList* m_currentList = nullptr;
    float m_nmPerPixel = 450.0f;
};
