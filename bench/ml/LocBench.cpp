// Speed of the localisation searches through the exports on full sensor
// frames. The models are looked up as the engine does (the working
// directory, then "libs/"): run it from the deliverables folder, e.g.
//   cd build/bin && ../bench/bin/ml_bench
#include "SceneRenderer.h"
#include "ZHFiberInspector.h"
#include "ZHMlLocNetwork.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kSensorWidth = 3208;
constexpr int kSensorHeight = 2192;

zh::sim::Scene endFace(double nmPerPixel)
{
    zh::sim::Scene s;
    s.width = kSensorWidth;
    s.height = kSensorHeight;
    s.nmPerPixel = nmPerPixel;
    s.ferruleGrey = 150;
    s.opticsBlurPx = 1.2;
    s.noiseSigma = 2.0;
    return s;
}

zh::sim::SceneFibre darkFibre(double x = 0, double y = 0)
{
    zh::sim::SceneFibre f;
    f.x = x;
    f.y = y;
    f.claddingGrey = 90;
    f.coreGrey = 100;
    return f;
}

ZH_AnalysisSettings defaultSettings()
{
    ZH_AnalysisSettings s{};
    s.dirtSensitivity = s.chipSensitivity = s.ferruleSensitivity = s.scratchSensitivity = 0.5f;
    s.coreDiameterUm = 9;
    s.claddingDiameterUm = 125;
    s.outerZoneDiameterUm = 250;
    s.zoneLimitUm = 999;
    s.scratchDetection = 1;
    return s;
}

// The engine, or an error on the state when its models are not found.
ZHFiberInspector* engineWithModels(benchmark::State& state)
{
    ZHFiberInspector* h = initializeAnalyser();
    auto* net = h ? dynamic_cast<ZHMlLocNetwork*>(h->analyser(4)) : nullptr;
    if (!net || net->hmSession().inputSize().n1 == 0 || net->lmSession().inputSize().n1 == 0) {
        state.SkipWithError("models not found in the working directory or libs/");
        closeAnalyser(h);
        return nullptr;
    }
    return h;
}

// findCladdings of one fibre at high magnification.
void findOneCladding(benchmark::State& state)
{
    ZHFiberInspector* h = engineWithModels(state);
    if (!h)
        return;
    zh::sim::Scene scene = endFace(450);
    scene.fibres.push_back(darkFibre(kSensorWidth * 0.5 + 41.3, kSensorHeight * 0.5 - 27.8));
    std::vector<uint8_t> pixels = zh::sim::render(scene);
    ZH_Image image{450.0f, kSensorWidth, kSensorHeight, 8, pixels.data()};
    const ZH_AnalysisSettings s = defaultSettings();
    for (auto _ : state) {
        if (findCladdings(h, &image, ZH_FIBER_SINGLE, &s, nullptr) != 0 || getFoundCladdingsNum(h) != 1) {
            state.SkipWithError("no cladding found");
            break;
        }
    }
    closeAnalyser(h);
}
BENCHMARK(findOneCladding)->Unit(benchmark::kMillisecond)->UseRealTime();

// findCladdingsLM of a 12-fibre row between its guide holes at low
// magnification: guide holes, frame, twelve claddings.
void findArrayBetweenGuideHoles(benchmark::State& state)
{
    ZHFiberInspector* h = engineWithModels(state);
    if (!h)
        return;
    zh::sim::Scene scene = endFace(2250);
    const double cx = kSensorWidth * 0.5, cy = kSensorHeight * 0.5;
    zh::sim::addFibreArray(scene, 12, 1, 250, cx, cy, 0.0, darkFibre());
    scene.holes.push_back({cx - scene.umToPx(2300), cy, 700, 25});
    scene.holes.push_back({cx + scene.umToPx(2300), cy, 700, 25});
    std::vector<uint8_t> pixels = zh::sim::render(scene);
    ZH_Image image{2250.0f, kSensorWidth, kSensorHeight, 8, pixels.data()};
    ZH_ArraySettings s{};
    s.settings = defaultSettings();
    s.cols = 12;
    s.rows = 1;
    s.hSpacing = s.vSpacing = 250;
    s.pinSize = 700;
    for (auto _ : state) {
        if (findCladdingsLM(h, &image, ZH_FIBER_ARRAY, &s, nullptr) != 0 || getFoundCladdingsNum(h) != 12) {
            state.SkipWithError("not the twelve claddings");
            break;
        }
    }
    closeAnalyser(h);
}
BENCHMARK(findArrayBetweenGuideHoles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
