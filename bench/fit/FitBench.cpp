// Speed of the fit engine's passes on full-size frames.
#include "FitAnalyse.h"
#include "FitCladdingSearch.h"
#include "FitPlaneFilters.h"
#include "FitScratchPass.h"
#include "FitTestSupport.h"
#include "FitThresholds.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// The high-magnification sensor frame of the camera and focus libraries.
constexpr int kSensorWidth = 3208;
constexpr int kSensorHeight = 2200;

// The base threshold is scaled by 1.5 in float and the cast drops the fraction, so a base of 21
// would give 31 (from 31.5). Both search calls below use this one value.
const int kThreshold = static_cast<int>(static_cast<float>(fitDefectThreshold(0.5f, 128)) * 1.5f);

// Finds the cladding (listed as the defects' parent); false skips the benchmark.
bool locate(FitContext* context, FitCircle* out, benchmark::State& state)
{
    // The null test comes first, so a context that failed to load is never searched; a return of 0
    // counts as found.
    if (context && fitFindCladdings(context, kThreshold, 1, 125000, 1, out) == 0)
        return true;
    state.SkipWithError("no cladding found");
    return false;
}

// Empties the defect table and the results but for the cladding.
void keepOnlyTheCladding(FitContext* context, TestOwner& owner)
{
    context->defects->reset();
    // The first record is the cladding, so the loop stops at one and does nothing on an empty
    // list. Each record is freed before its entry is popped, since the entry is what leads to it.
    while (owner.list.size() > 1) {
        zh::engine::freeRecord(owner.list.back());
        owner.list.pop_back();
    }
}

void claddingSearch(benchmark::State& state)
{
    zh::sim::Scene scene = endFace(kSensorWidth, kSensorHeight, 450.0);
    // Puts the fibre off the frame's middle at a fractional position, x = 1604 + 41.3 = 1645.3 and
    // y = 1100 - 27.8 = 1072.2.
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
    // Centre from the last search, to compare with the drawn 1645.3 and 1072.2.
    state.counters["centreX"] = out[0].x;
    state.counters["centreY"] = out[0].y;
}
BENCHMARK(claddingSearch)->Unit(benchmark::kMillisecond);

// One cladding pass (edge preparation and particle pass) on the same frame
// with a few particles in and around the cladding.
void claddingPassParticles(benchmark::State& state)
{
    zh::sim::Scene scene = endFace(kSensorWidth, kSensorHeight, 450.0);
    const double cx = kSensorWidth * 0.5 + 41.3, cy = kSensorHeight * 0.5 - 27.8;
    addFibre(scene, cx, cy);
    for (int k = 0; k < 6; ++k) {
        // Steps of 1.05 rad (about 60 degrees) spread the six round the centre while the radius
        // grows from 15 to 50 um. Even k are dark (30), odd k bright (200).
        const double a = k * 1.05, r = scene.umToPx(15.0 + 7.0 * k);
        scene.particles.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 3.0 + k, k % 2 ? 200.0 : 30.0});
    }
    TestOwner owner;
    ContextPtr context = loadScene(scene, owner);
    FitCircle out[kFitMaxCladdings];
    if (!locate(context.get(), out, state))
        return;
    FitParams params = defaultFitParams(out[0].x, out[0].y);
    // One label per pixel, 7,057,600 in all, allocated once outside the timed loop.
    std::vector<int32_t> labels(static_cast<size_t>(kSensorWidth) * kSensorHeight);
    FitSummary summary{};
    size_t found = 0;
    for (auto _ : state) {
        // Clearing the last pass's records stays out of the measured time, and each pass starts
        // from the cladding alone.
        state.PauseTiming();
        keepOnlyTheCladding(context.get(), owner);
        state.ResumeTiming();
        fitAnalyse(context.get(), &params, &summary, labels.data());
        found = owner.list.size() - 1;
    }
    state.counters["particles"] = static_cast<double>(found);
}
BENCHMARK(claddingPassParticles)->Unit(benchmark::kMillisecond);

// The scratch pass of one cladding with a few light and dark lines, its
// gradient prepared once.
void scratchPass(benchmark::State& state)
{
    zh::sim::Scene scene = endFace(kSensorWidth, kSensorHeight, 450.0);
    const double cx = kSensorWidth * 0.5 + 41.3, cy = kSensorHeight * 0.5 - 27.8;
    addFibre(scene, cx, cy);
    for (int k = 0; k < 5; ++k) {
        const double a = k * 0.6, r = scene.umToPx(18.0 + 6.0 * k), half = scene.umToPx(15.0);
        // The line's middle lies at angle a + 1.0 from the centre while the line runs along a;
        // half on either side makes it 30 um long.
        const double x = cx + r * std::cos(a + 1.0), y = cy + r * std::sin(a + 1.0);
        scene.scratches.push_back({x - half * std::cos(a), y - half * std::sin(a), x + half * std::cos(a),
                                   y + half * std::sin(a), 3.0, k % 2 ? 40.0 : 150.0});
    }
    TestOwner owner;
    ContextPtr context = loadScene(scene, owner);
    FitCircle out[kFitMaxCladdings];
    if (!locate(context.get(), out, state))
        return;
    FitPlane** p = context->planes;
    // The blur must come first, because the Sobel step takes p[1] from it.
    fitGaussian5x5(p[0], p[1], kFitGaussian5x5);
    fitSobel(p[1], p[5], p[4], p[2], p[3]);
    size_t found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        keepOnlyTheCladding(context.get(), owner);
        state.ResumeTiming();
        fitFindScratches(context.get(), out[0].x, out[0].y, 9000, 125000, 0.5f, true, 128);
        // The cladding's own record is not counted.
        found = owner.list.size() - 1;
    }
    state.counters["scratches"] = static_cast<double>(found);
}
BENCHMARK(scratchPass)->Unit(benchmark::kMillisecond);

} // namespace

// Stays outside the unnamed namespace because it defines the program's main.
BENCHMARK_MAIN();
