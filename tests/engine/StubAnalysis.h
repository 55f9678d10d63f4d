// An analyser whose answers a test scripts, to drive the inspector's flows
// without any image analysis.
#pragma once
#include "ZHFiberAnalysis.h"
#include "ZHFiberInspector.h"

#include <functional>
#include <string>
#include <vector>

class StubAnalysis : public ZHFiberAnalysis {
public:
    using Script = std::function<int(StubAnalysis&, const ZH_AnalysisSettings*, ResultList&)>;

    int setImageData(const ZH_Image& image) override;
    int mergeHdr(const ZH_Image&, float, float, float) override { return 0; }
    int getInputImage(ZH_Image&) override { return 0; }
    int findHoles(int fiberType, const ZH_AnalysisSettings* s, ResultList& list, int count) override;
    int findHolesLM(int fiberType, const ZH_ArraySettings* s, ResultList& list, int count) override;
    int analyzeFerrule(int fiberType, const ZH_AnalysisSettings* s, ResultList& list) override;
    int analyzeCladding(int fiberType, const ZH_AnalysisSettings* s, ResultList& list) override;

    Script onFind, onFerrule, onCladding;
    int imageResult = 0;
    int imagesSet = 0;
    std::vector<std::string> calls;
};

// The engine's default settings record, centred at (x, y).
ZH_AnalysisSettings defaultSettings(float x = 0, float y = 0);

// Records as the fit analysers would make them.
ZH_Cladding* makeCladding(float x, float y, float diameterUm = 125.0f, float nmPerPixel = 450.0f);
ZH_Particle* makeParticle(float x, float y);
ZH_Scratch* makeScratch(float x1, float y1, float x2, float y2);

// Collects what reaches the result callback (the callback is a plain
// function, so the collector is process-wide).
struct CallbackLog {
    std::vector<std::vector<ZH_FeatureHead*>> batches;
    static CallbackLog& get();
    static void callback(ZH_FeatureHead** records, uint32_t count);
    void clear() { batches.clear(); }
};

// A fresh engine with stub analysers in the locating, ferrule and cladding
// slots (synchronous cladding mode unless asked otherwise).
struct StubEngine {
    ZHFiberInspector* engine = nullptr;
    StubAnalysis* loc = nullptr;
    StubAnalysis* ferrule = nullptr;
    StubAnalysis* cladding = nullptr;
    StubEngine();
    ~StubEngine();
};
