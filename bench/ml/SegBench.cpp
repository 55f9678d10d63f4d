// Speed of the segmentation analyser: one cladding analysed with the
// project's reconstruction model (found as the engine finds it: run from the
// deliverables folder, e.g. cd build/bin && ../bench/bin/ml_bench), and the
// density grouping of many defect pixels.
#include "MlTestSupport.h"
#include "ZHMlSegNetwork.h"

#include <benchmark/benchmark.h>

namespace {

// analyzeCladding of a fibre with a few particles at high magnification.
void analyseOneCladdingBySegmentation(benchmark::State& state)
{
    ZHMlSegNetwork net;
    if (!net.model().loaded()) {
        state.SkipWithError("zhCaHmV1.onnx not found in the working directory or libs/");
        return;
    }
    const double x = 1604.3, y = 1096.6;
    zh::sim::Scene scene = oneFibre(3208, 2192, 450, x, y);
    for (int i = 0; i < 6; ++i)
        scene.particles.push_back({x + scene.umToPx(-45 + 18 * i), y + scene.umToPx(30 - 11 * i), 3 + i, 40});
    GreyImage img(scene);
    net.setImageData(img.image);
    const ZH_AnalysisSettings settings = defaultSettings(static_cast<float>(x), static_cast<float>(y));
    for (auto _ : state) {
        OwnedList out;
        out.list.push_back(&makeCladding(static_cast<float>(x), static_cast<float>(y))->head);
        if (net.analyzeCladding(ZH_FIBER_SINGLE, &settings, out.list) != 0 || out.list.size() != 7) {
            state.SkipWithError("not the six particles");
            break;
        }
    }
}
BENCHMARK(analyseOneCladdingBySegmentation)->Unit(benchmark::kMillisecond)->UseRealTime();

// groupPoints of the defect pixels of a whole 320 x 320 window: blobs on a
// grid and single specks between them (state.range(0) blobs per side).
void groupDefectPixels(benchmark::State& state)
{
    const int blobs = static_cast<int>(state.range(0));
    const int pitch = 320 / blobs;
    std::vector<cv::Point2f> points;
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 320; ++x) {
            const int dx = x % pitch - pitch / 2, dy = y % pitch - pitch / 2;
            if (dx * dx + dy * dy < pitch * pitch / 9 || (x % 3 == 0 && y % 3 == 0))
                points.emplace_back(static_cast<float>(x), static_cast<float>(y));
        }
    size_t groups = 0;
    for (auto _ : state)
        groups = ZHMlSegNetwork::groupPoints(points, 2.0f, 5).size();
    state.counters["points"] = static_cast<double>(points.size());
    state.counters["groups"] = static_cast<double>(groups);
}
BENCHMARK(groupDefectPixels)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
