// Fixtures of the fit engine tests: an owner that collects what the engine
// reports, a context holding a rendered end face, and the look of an end
// face under the microscope's axial light.
#pragma once
#include "FitAnalyse.h"
#include "FitAnalyserOwner.h"
#include "SceneRenderer.h"
#include "ZHFiberAnalysis.h"

#include <memory>
#include <vector>

// The analyser side of a context: a result list and a scale, reports through
// ZHFiberAnalysis::report.
class TestOwner : public ZHFiberAnalysis, public FitAnalyserOwner {
public:
    TestOwner() : FitAnalyserOwner(static_cast<ZHFiberAnalysis&>(*this)) {}
    ~TestOwner() override;
    int setImageData(const ZH_Image&) override { return 0; }
    int mergeHdr(const ZH_Image&, float, float, float) override { return 0; }
    int getInputImage(ZH_Image&) override { return 0; }
    int findHoles(int, const ZH_AnalysisSettings*, ResultList&, int) override { return 0; }
    int findHolesLM(int, const ZH_ArraySettings*, ResultList&, int) override { return 0; }
    int analyzeFerrule(int, const ZH_AnalysisSettings*, ResultList&) override { return 0; }
    int analyzeCladding(int, const ZH_AnalysisSettings*, ResultList&) override { return 0; }

    ResultList* fitCurrentList() override { return &list; }
    float fitNmPerPixel() const override { return nmPerPixel; }

    template <typename T>
    std::vector<T*> records(int type) const
    {
        std::vector<T*> out;
        for (ZH_FeatureHead* r : list)
            if (r->featureType == type)
                out.push_back(reinterpret_cast<T*>(r));
        return out;
    }

    ResultList list;
    float nmPerPixel = 450.0f;
};

struct ContextDeleter {
    void operator()(FitContext* c) const { fitFreeContext(c); }
};
using ContextPtr = std::unique_ptr<FitContext, ContextDeleter>;

// An end face under axial light: the ferrule scatters and looks bright, the
// polished glass of the cladding reflects little and looks darker, the core
// a little lighter than the cladding; a slightly soft edge and sensor noise.
zh::sim::Scene endFace(int width, int height, double nmPerPixel);
// Adds one 125 um fibre at (x, y).
void addFibre(zh::sim::Scene& scene, double x, double y);

// The parameters the analysers give a pass: sensitivities 0.5, core 9,
// cladding 125 and outer zone 250 um, zone limit 999 um, single fibre,
// curve type 128, the centre (cx, cy), no scratch detection.
FitParams defaultFitParams(float cx = 0, float cy = 0);

// A context of the given capacity (the scene's size when 0) holding the
// rendered scene, owned by owner; null when it cannot be made or loaded.
ContextPtr loadScene(const zh::sim::Scene& scene, TestOwner& owner, int capacity = 0);
