// Speed of whole analyses through the engine's exports: one fibre on a
// sensor frame (locate, ferrule, cladding), and twelve claddings through
// the asynchronous analyser with one worker and with twelve.
#include "AnalysisFixtures.h"
#include "ZHFiberInspector.h"
#include "ZHFitAnalysis.h"
#include "ZHFitAsyncAnalysis.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

// The high-magnification sensor frame.
constexpr int kSensorWidth = 3208;
constexpr int kSensorHeight = 2200;

double g_oneWorkerMs = 0.0;

// A fibre with a few dark and bright spots in and around its cladding.
void addSpots(zh::sim::Scene& scene, double cx, double cy, int seed)
{
    for (int k = 0; k < 6; ++k) {
        const double a = k * 1.05 + seed, r = scene.umToPx(15.0 + 14.0 * k);
        scene.particles.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 3.0 + k, k % 2 ? 200.0 : 30.0});
    }
}

// findCladdings and analyseFiber of one fibre on a built engine. Until the
// localisation network is in the engine, a fit analyser locates.
void singleFibreAnalysis(benchmark::State& state)
{
    ZHFiberInspector* h = initializeAnalyser();
    if (!h) {
        state.SkipWithError("no engine");
        return;
    }
    h->setAnalyser(4, std::make_unique<ZHFitAnalysis>(kSensorWidth * kSensorHeight));
    SpotFace face(kSensorWidth, kSensorHeight, {{kSensorWidth * 0.5 + 41.3, kSensorHeight * 0.5 - 27.8, 18.0, 9.0}});
    addSpots(face.scene, face.fibres[0].x, face.fibres[0].y, 0);
    face.pixels = zh::sim::render(face.scene);
    ZH_Image image = face.image();
    const ZH_AnalysisSettings s = face.settings(0);
    int particles = 0;
    for (auto _ : state) {
        if (findCladdings(h, &image, 1, &s, nullptr) != 0 || getFoundCladdingsNum(h) != 1) {
            state.SkipWithError("no cladding found");
            break;
        }
        analyseFiber(h, 1, &s, nullptr);
        particles = getFoundParticlesNum(h, nullptr);
    }
    state.counters["particles"] = particles;
    closeAnalyser(h);
}
BENCHMARK(singleFibreAnalysis)->Unit(benchmark::kMillisecond)->UseRealTime();

// Twelve claddings (a 4 x 3 array at 250 um pitch) dispatched and drained.
void twelveCladdings(benchmark::State& state)
{
    const int workers = static_cast<int>(state.range(0));
    TwelveFibreRun run(workers, kSensorWidth, kSensorHeight);
    double totalMs = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        run.analyse();
        totalMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    }
    const double perRun = totalMs / static_cast<double>(state.iterations());
    if (workers == 1)
        g_oneWorkerMs = perRun;
    else if (g_oneWorkerMs > 0.0)
        state.counters["speedup"] = g_oneWorkerMs / perRun;
    state.counters["particles"] = getFoundParticlesNum(run.e.engine, nullptr);
}
BENCHMARK(twelveCladdings)->ArgName("workers")->Arg(1)->Arg(12)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
