// Speed of the localisation searches through the exports on full sensor
// frames. The models are looked up as the engine does (the working
// directory, then "libs/"): run it from the deliverables folder, e.g.
//   cd build/bin && ../bench/bin/ml_bench
#include "MlTestSupport.h"

#include <benchmark/benchmark.h>

namespace {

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
    GreyImage img(oneFibre(3208, 2192, 450, 3208 * 0.5 + 41.3, 2192 * 0.5 - 27.8));
    const ZH_AnalysisSettings s = defaultSettings();
    for (auto _ : state) {
        if (findCladdings(h, &img.image, ZH_FIBER_SINGLE, &s, nullptr) != 0 || getFoundCladdingsNum(h) != 1) {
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
    GreyImage img(mtFerrule());
    const ZH_ArraySettings s = arraySettings(12, 1, 250, 700);
    for (auto _ : state) {
        if (findCladdingsLM(h, &img.image, ZH_FIBER_ARRAY, &s, nullptr) != 0 || getFoundCladdingsNum(h) != 12) {
            state.SkipWithError("not the twelve claddings");
            break;
        }
    }
    closeAnalyser(h);
}
BENCHMARK(findArrayBetweenGuideHoles)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
