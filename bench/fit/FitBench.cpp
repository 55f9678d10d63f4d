// Speed of the fit engine's passes on full-size frames.
#include "FitCladdingSearch.h"
#include "FitTestSupport.h"
#include "FitThresholds.h"

#include <benchmark/benchmark.h>

namespace {

// The high-magnification sensor frame of the camera and focus libraries.
constexpr int kSensorWidth = 3208;
constexpr int kSensorHeight = 2200;

const int kThreshold = static_cast<int>(static_cast<float>(fitDefectThreshold(0.5f, 128)) * 1.5f);

void claddingSearch(benchmark::State& state)
{
    zh::sim::Scene scene = endFace(kSensorWidth, kSensorHeight, 450.0);
    addFibre(scene, kSensorWidth * 0.5 + 41.3, kSensorHeight * 0.5 - 27.8);
    TestOwner owner;
    ContextPtr context = loadScene(scene, owner);
    if (!context) {
        state.SkipWithError("no context");
        return;
    }
    FitCircle out[kFitMaxCladdings];
    for (auto _ : state) {
        if (fitFindCladdings(context.get(), kThreshold, 1, 125000, 1, out) != 0) {
            state.SkipWithError("no cladding found");
            return;
        }
    }
    state.counters["centreX"] = out[0].x;
    state.counters["centreY"] = out[0].y;
}
BENCHMARK(claddingSearch)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
