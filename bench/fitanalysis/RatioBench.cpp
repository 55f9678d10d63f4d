// The fit analysis against yardsticks measured in the same process and run
// (figures printed, never asserted):
//   find plus analyse of a 3208 x 2200 single-fibre frame / one 5 x 5 median
//   filter of the same frame (aim 10 or less);
//   the analysis of that frame with 1,000 dark specks / with none (aim 2 or
//   less);
//   twelve claddings through the asynchronous analyser with one worker /
//   with twelve (aim 8 or more on 12 cores or more), the two measured in
//   turns (the best of three analyses each); besides the ratio of the best
//   times, the range of the turns' ratios, and beside it the same ratio of
//   twelve items of plain arithmetic: what the machine's load lets twelve
//   threads reach in this run.
//   ratio_bench [repetitions]
#include "AnalysisFixtures.h"
#include "ZHFiberInspector.h"
#include "ZHFitAnalysis.h"
#include "ZHFitAsyncAnalysis.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 3208;
constexpr int kHeight = 2200;
constexpr double kCx = kWidth * 0.5 + 41.3, kCy = kHeight * 0.5 - 27.8;

template <typename F>
double bestMs(int repetitions, F&& run)
{
    double best = 1e300;
    for (int i = 0; i < repetitions; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

zh::sim::Scene singleFibre(int specks)
{
    zh::sim::Scene s = endFace(kWidth, kHeight, 450.0);
    addFibre(s, kCx, kCy);
    uint32_t state = 2024;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    };
    // Dark specks of 2 to 3 um over the cladding and the ferrule around it
    // (the analysis zone, 120 um from the centre), apart from one another.
    std::vector<std::pair<double, double>> placed;
    while (static_cast<int>(placed.size()) < specks) {
        const double a = next() * 6.2831853, r = std::sqrt(next()) * 120.0;
        const double x = kCx + s.umToPx(r * std::cos(a)), y = kCy + s.umToPx(r * std::sin(a));
        bool apart = true;
        for (const auto& [px, py] : placed)
            apart = apart && std::hypot(px - x, py - y) > s.umToPx(4.0);
        if (!apart)
            continue;
        placed.push_back({x, y});
        s.particles.push_back({x, y, 2.0 + next(), 35});
    }
    return s;
}

// Find plus ferrule and cladding analysis on the fit analyser; the number
// of particles reported.
struct Analysis {
    std::vector<uint8_t> pixels;
    ZHFitAnalysis analyser{kWidth * kHeight};
    explicit Analysis(const zh::sim::Scene& scene) : pixels(zh::sim::render(scene)) {}
    int run()
    {
        ResultList list;
        analyser.setImageData({450.0f, kWidth, kHeight, 8, pixels.data()});
        ZH_AnalysisSettings s = defaultSettings(0, 0);
        analyser.findHoles(1, &s, list, 1);
        int particles = 0;
        if (!list.empty()) {
            const auto* c = reinterpret_cast<const ZH_Cladding*>(list.front());
            ZH_AnalysisSettings run = defaultSettings(c->centerX, c->centerY);
            analyser.analyzeFerrule(1, &run, list);
            analyser.analyzeCladding(1, &run, list);
        }
        for (ZH_FeatureHead* r : list) {
            particles += r->featureType == ZH_FEATURE_PARTICLE;
            zh::engine::freeRecord(r);
        }
        return particles;
    }
};

// The best of a few analyses of the twelve claddings, after one that warms
// the workers' contexts up.
double bestOfFew(TwelveFibreRun& run, int workers)
{
    run.useWorkers(workers);
    run.analyse();
    return bestMs(3, [&] { run.analyse(); });
}

// Twelve claddings on one worker and on twelve, measured in turns so that a
// change in the machine's load meets both alike: the best time of each and
// the ratio of every turn's pair.
struct Turns {
    double oneMs = 1e300, twelveMs = 1e300;
    std::vector<double> ratios;
};

Turns twelveCladdings(int turns)
{
    TwelveFibreRun run(12, kWidth, kHeight);
    Turns t;
    for (int i = 0; i < turns; ++i) {
        const double one = bestOfFew(run, 1), twelve = bestOfFew(run, 12);
        t.oneMs = std::min(t.oneMs, one);
        t.twelveMs = std::min(t.twelveMs, twelve);
        t.ratios.push_back(one / twelve);
    }
    std::sort(t.ratios.begin(), t.ratios.end());
    return t;
}

// The machine's own yardstick for the last ratio: twelve equal items of
// plain arithmetic (no memory, no locks), one after another / on twelve
// threads at once, in turns; its range shows what the machine's load lets
// twelve threads reach at all.
volatile double g_sink;

void arithmeticItem()
{
    double x = 1.0;
    for (int i = 0; i < 1200000; ++i)
        x = x * 1.0000001 + 1e-9;
    g_sink = x;
}

std::vector<double> arithmeticRatios(int turns)
{
    std::vector<double> ratios;
    for (int t = 0; t < turns; ++t) {
        const double one = bestMs(1, [] {
            for (int i = 0; i < 12; ++i)
                arithmeticItem();
        });
        const double twelve = bestMs(1, [] {
            std::vector<std::thread> threads;
            for (int i = 0; i < 12; ++i)
                threads.emplace_back(arithmeticItem);
            for (auto& thread : threads)
                thread.join();
        });
        ratios.push_back(one / twelve);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios;
}

} // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    Analysis plain(singleFibre(0));
    Analysis specks(singleFibre(1000));
    cv::Mat frame(kHeight, kWidth, CV_8UC1, plain.pixels.data()), filtered;
    const double medianMs = bestMs(repetitions, [&] { cv::medianBlur(frame, filtered, 5); });
    int plainParticles = 0, speckParticles = 0;
    const double plainMs = bestMs(repetitions, [&] { plainParticles = plain.run(); });
    const double specksMs = bestMs(repetitions, [&] { speckParticles = specks.run(); });
    const Turns turns = twelveCladdings(repetitions);
    const double oneMs = turns.oneMs, twelveMs = turns.twelveMs;
    const std::vector<double> yardstick = arithmeticRatios(repetitions);
    std::printf("5x5 median of the frame:            %8.1f ms\n", medianMs);
    std::printf("find + analyse, no specks:          %8.1f ms (%d particles)\n", plainMs, plainParticles);
    std::printf("find + analyse, 1000 dark specks:   %8.1f ms (%d particles)\n", specksMs, speckParticles);
    std::printf("twelve claddings, 1 worker:         %8.1f ms\n", oneMs);
    std::printf("twelve claddings, 12 workers:       %8.1f ms (%u cores)\n", twelveMs,
                std::thread::hardware_concurrency());
    std::printf("find + analyse / median:            %8.2f (aim 10 or less)\n", plainMs / medianMs);
    std::printf("1000 specks / none:                 %8.2f (aim 2 or less)\n", specksMs / plainMs);
    std::printf("1 worker / 12 workers:              %8.2f (aim 8 or more)\n", oneMs / twelveMs);
    std::printf("  the same turn by turn:            %8.2f to %.2f, median %.2f (%zu turns)\n", turns.ratios.front(),
                turns.ratios.back(), turns.ratios[turns.ratios.size() / 2], turns.ratios.size());
    std::printf("  plain arithmetic, 1 / 12 threads: %8.2f to %.2f, median %.2f (the machine's reach)\n",
                yardstick.front(), yardstick.back(), yardstick[yardstick.size() / 2]);
    return 0;
}
