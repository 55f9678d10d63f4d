// A whole focus run on the simulated microscope at the real pace (time scale
// 1; ZH_BENCH_TIME_SCALE sets another): its wall time, the simulated time of
// the board, the frames the camera exposed and delivered, the camera
// stand-in's drawing time per frame and the distance from best focus.
#include "MicroscopeCoupling.h"
#include "SimCamera.h"
#include "ZHCameraControl.h"
#include "ZHFocusControl.h"
#include "ZHMotorControl.h"

#include "Environment.h"
#include "ProcessPriority.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr uint32_t kLoopback = 127u | (1u << 24);
const double kTimeScale = [] {
    auto v = zh::platform::getEnv("ZH_BENCH_TIME_SCALE");
    return v ? std::atof(v->c_str()) : 1.0;
}();

// Fills in only the variables that are not set yet, so a value given by the caller's environment
// wins. It runs before the board and the camera are opened, so the values are in place by then.
void pointAtTheCameraStandIn()
{
    using zh::platform::getEnv;
    using zh::platform::setEnv;
    if (!getEnv("ZH_NO_PRIORITY"))
        setEnv("ZH_NO_PRIORITY", "1");
    for (const char* name : {"SVS_SDK_BIN_64", "GENICAM_GENTL64_PATH", "SVS_GENICAM_ROOT", "SVS_GENICAM_CLPROTOCOL"})
        if (!getEnv(name))
            setEnv(name, ZH_SIM_CAMERA_SDK_DIR);
    if (!getEnv("SVS_GENICAM_CACHE"))
        setEnv("SVS_GENICAM_CACHE", std::string(ZH_SIM_CAMERA_SDK_DIR) + "/cache");
}

// Setup and closing stay outside the benchmark loop, so the wall time covers the focus request and
// the counter snapshots around it, not the opening of the board, focus handle or camera.
void focusRun(benchmark::State& state, int magnification)
{
    pointAtTheCameraStandIn();
    zh::sim::BoardOptions options;
    options.timeScale = kTimeScale;
    zh::sim::BoardSimulator board(options);
    if (!board.start(0)) {
        state.SkipWithError("no board");
        return;
    }
    // The coupling is built on the board, so it is declared after it and destroyed before it.
    zh::sim::MicroscopeCoupling coupling(board);
    ZHFocusModule* focus = initializeFocusControl(kLoopback, board.port());
    Camera* camera = initializeCamera("***");
    if (!focus || !camera) {
        state.SkipWithError("no focus handle");
        return;
    }
    // The live view's camera settings for the run's light.
    const bool low = magnification == ZH_MAGNIFICATION_LOW;
    setExposureTime(camera, low ? 5000.0f : 800.0f);
    setGainDb(camera, low ? 10.0f : 0.0f);

    double simSeconds = 0, frames = 0, exposed = 0, renderSeconds = 0, error = 0;
    int failures = 0;
    for (auto _ : state) {
        // The frame counts are running totals; the difference of two snapshots leaves out frames
        // that arrived between opening the camera and the first run.
        const zh::sim::camera::FrameCounts before = zh::sim::camera::frameCounts("SIM32080001");
        const double t0 = board.simTime();
        // A fresh request for each run, so that no result of the run before carries over.
        ZH_FocusRequest request{0, 0.5f, 3.5f, -1, -1, 0};
        const int rc = low ? doFocusLowMag(focus, 0, &request) : doFocusHighMag(focus, 0, &request);
        // A failed run is counted, but its time and frames still go into the sums below.
        failures += rc != 0 ? 1 : 0;
        simSeconds += board.simTime() - t0;
        const zh::sim::camera::FrameCounts after = zh::sim::camera::frameCounts("SIM32080001");
        frames += static_cast<double>(after.delivered - before.delivered);
        exposed += static_cast<double>(after.exposed - before.exposed);
        renderSeconds += after.renderSeconds - before.renderSeconds;
        // Overwritten by each run, so error_mm is the signed distance of the last run and not a
        // mean; it is positive above best focus.
        error = request.resultPosition - zh::sim::MicroscopeOptions().bestFocusMm;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["simulated_s"] = simSeconds / runs;
    state.counters["frames_exposed"] = exposed / runs;
    state.counters["frames_delivered"] = frames / runs;
    // Drawing time is divided by delivered frames, not by runs: 0.5 s over 250 frames gives 2 ms.
    // Without a delivered frame it reports 0 instead of dividing by zero.
    state.counters["render_ms_per_frame"] = frames > 0 ? renderSeconds * 1000.0 / frames : 0.0;
    state.counters["error_mm"] = error;
    state.counters["failed_runs"] = failures;
    closeCamera(camera);
    closeFocusControl(focus);
}

void highMagnificationRun(benchmark::State& state) { focusRun(state, ZH_MAGNIFICATION_HIGH); }
void lowMagnificationRun(benchmark::State& state) { focusRun(state, ZH_MAGNIFICATION_LOW); }

} // namespace

// The fixed count keeps the library from repeating these long runs to reach its minimum time. Real
// time is used because waiting for the simulated hardware hardly shows in CPU time.
BENCHMARK(highMagnificationRun)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(lowMagnificationRun)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
