// The engine's exported path against yardsticks measured in the same process
// and in the same turns (figures printed, never asserted):
//   findCladdings (the localisation network and the circle fit) and
//   analyseFiber (ferrule and cladding passes) of a 3208 x 2200 single-fibre
//   frame at 450 nm per pixel (a few particles and a scratch) / one 5 x 5
//   median filter of the same frame on one thread (aims: the whole analysis
//   5 or less, findCladdings 3 or less), with the share of each step;
//   twelve claddings through analyseCladdings with one worker / with twelve,
//   beside the same ratio of twelve items of plain arithmetic on twelve
//   threads: what the machine's load lets twelve threads reach in that turn
//   (aim: the claddings at 0.9 of the arithmetic or more);
//   the processor time each cladding and each item of arithmetic took
//   with one thread and with twelve (what twelve at once cost each of
//   them, apart from waiting for a processor);
//   analyseCladdings with nothing to analyse.
// Every figure is measured once per turn and the median of the turns is
// printed with their range; the machine's load average is printed beside
// them. The models are looked up as the engine does (the working directory,
// then "libs/"): run it from the deliverables folder,
//   cd build/bin && ../bench/bin/ratio_bench [turns]
#include "AnalysisFixtures.h"
#include "ZHFiberInspector.h"
#include "ZHFitAsyncAnalysis.h"
#include "ZHMlLocNetwork.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 3208;
constexpr int kHeight = 2200;
constexpr double kCx = kWidth * 0.5 + 41.3, kCy = kHeight * 0.5 - 27.8;

double msOf(const std::function<void()>& run)
{
    const auto t0 = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Processor time of the whole process so far (every thread).
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

std::string loadAverage()
{
    std::ifstream f("/proc/loadavg");
    std::string one, five, fifteen;
    f >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// One figure over the turns: median and range.
struct Figure {
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    double median() const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n == 0 ? 0.0 : n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }
    double low() const { return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end()); }
    double high() const { return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()); }
};

void print(const char* what, const Figure& f, const char* unit, const char* aim = "")
{
    std::printf("%-38s %8.2f %-3s (%.2f to %.2f)%s\n", what, f.median(), unit, f.low(), f.high(), aim);
}

// The single-fibre frame: a cladding, a few dark and bright particles on
// the cladding and the ferrule, one light scratch.
zh::sim::Scene singleFibre()
{
    zh::sim::Scene s = endFace(kWidth, kHeight, 450.0);
    addFibre(s, kCx, kCy);
    auto px = [&](double um) { return s.umToPx(um); };
    s.particles.push_back({kCx + px(20), kCy - px(15), 6.0, 40});
    s.particles.push_back({kCx - px(30), kCy + px(10), 4.0, 170});
    s.particles.push_back({kCx + px(5), kCy + px(35), 12.0, 60});
    s.particles.push_back({kCx + px(90), kCy - px(10), 10.0, 40});
    s.scratches.push_back({kCx - px(40), kCy - px(30), kCx + px(10), kCy - px(5), 3.0, 150});
    return s;
}

int g_records = 0;
void countRecords(ZH_FeatureHead**, uint32_t count) { g_records += static_cast<int>(count); }

// The twelve fibres' frame handed to the engine (a find call gives every
// analyser the image) with its twelve claddings listed where they are
// drawn, as after a find that located them all: each analysis then
// replaces the defects of the one before, as a caller's does.
struct Twelve {
    SpotFace face = twelveFibres(kWidth, kHeight);
    std::vector<ZH_AnalysisSettings> settings;
    Twelve()
    {
        for (size_t i = 0; i < face.fibres.size(); ++i)
            settings.push_back(face.settings(i));
    }
    void load(ZHFiberInspector* h, int workers)
    {
        h->setAnalyser(3, std::make_unique<ZHFitAsyncAnalysis>(workers));
        ZH_Image image = face.image();
        findCladdings(h, &image, ZH_FIBER_SINGLE, &settings[0], nullptr);
        h->clearResults();
        for (const SpotFibre& f : face.fibres)
            h->results().push_back(&makeCladding(static_cast<float>(f.x), static_cast<float>(f.y),
                                                 static_cast<float>(f.claddingUm),
                                                 static_cast<float>(face.scene.nmPerPixel))
                                        ->head);
    }
    // The best of three analyses after one that warms the workers up (a
    // fresh worker's first item touches its memory for the first time);
    // cpu: the processor time per cladding over the three.
    double analyse(ZHFiberInspector* h, double& cpu)
    {
        auto once = [&] { analyseCladdings(h, ZH_FIBER_SINGLE, settings.data(), 12, nullptr); };
        once();
        double best = 1e300;
        const double cpu0 = cpuMs();
        for (int i = 0; i < 3; ++i)
            best = std::min(best, msOf(once));
        cpu = (cpuMs() - cpu0) / 36.0;
        return best;
    }
};

// Twelve equal items of plain arithmetic (no memory, no locks).
volatile double g_sink;
void arithmeticItem()
{
    double x = 1.0;
    for (int i = 0; i < 3000000; ++i)
        x = x * 1.0000001 + 1e-9;
    g_sink = x;
}

// cpuOne, cpuTwelve: the processor time per item on one thread and on twelve.
double arithmeticRatio(double& cpuOne, double& cpuTwelve)
{
    auto bestOf = [](const std::function<void()>& run, double& cpu) {
        double best = 1e300;
        const double cpu0 = cpuMs();
        for (int i = 0; i < 3; ++i)
            best = std::min(best, msOf(run));
        cpu = (cpuMs() - cpu0) / 36.0;
        return best;
    };
    const double one = bestOf([] {
        for (int i = 0; i < 12; ++i)
            arithmeticItem();
    }, cpuOne);
    const double twelve = bestOf([] {
        std::vector<std::thread> threads;
        for (int i = 0; i < 12; ++i)
            threads.emplace_back(arithmeticItem);
        for (auto& t : threads)
            t.join();
    }, cpuTwelve);
    return one / twelve;
}

} // namespace

int main(int argc, char** argv)
{
    const int turns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    std::printf("load average before: %s (%u cores)\n", loadAverage().c_str(), std::thread::hardware_concurrency());

    ZHFiberInspector* h = initializeAnalyser();
    auto* net = h ? dynamic_cast<ZHMlLocNetwork*>(h->analyser(4)) : nullptr;
    if (!net || net->hmSession().inputSize().n1 == 0) {
        std::fprintf(stderr, "ratio_bench: the localisation models are not in the working directory or libs/\n");
        return 1;
    }
    std::vector<uint8_t> pixels = zh::sim::render(singleFibre());
    ZH_Image image{450.0f, kWidth, kHeight, 8, pixels.data()};
    const cv::Mat frame(kHeight, kWidth, CV_8UC1, pixels.data());
    cv::Mat filtered;
    Twelve twelve;

    Figure median, find, analyse, ferrule, cladding, handover, network, whole, findRatio, count0;
    Figure oneWorker, twelveWorkers, claddingsRatio, arithmetic, reach;
    Figure cpuOneWorker, cpuTwelveWorkers, cpuOneThread, cpuTwelveThreads;
    int claddings = 0, particles = 0, scratches = 0;
    for (int t = 0; t < turns; ++t) {
        // The yardstick on one thread, as a caller's own filter would run.
        const int threads = cv::getNumThreads();
        cv::setNumThreads(1);
        median.add(msOf([&] { cv::medianBlur(frame, filtered, 5); }));
        cv::setNumThreads(threads);

        ZH_AnalysisSettings s = defaultSettings(0, 0);
        find.add(msOf([&] { findCladdings(h, &image, ZH_FIBER_SINGLE, &s, nullptr); }));
        claddings = getFoundCladdingsNum(h);
        if (claddings > 0) {
            const auto* c = reinterpret_cast<const ZH_Cladding*>(h->results().front());
            s = defaultSettings(c->centerX, c->centerY);
        }
        g_records = 0;
        analyse.add(msOf([&] { analyseFiber(h, ZH_FIBER_SINGLE, &s, countRecords); }));
        particles = getFoundParticlesNum(h, nullptr);
        scratches = getFoundScratchesNum(h, nullptr);
        // The two steps of analyseFiber apart.
        ZH_AnalysisSettings only = s;
        only.skipCladdingAnalysis = 1;
        ferrule.add(msOf([&] { analyseFiber(h, ZH_FIBER_SINGLE, &only, nullptr); }));
        only = s;
        only.skipFerruleAnalysis = 1;
        cladding.add(msOf([&] { analyseFiber(h, ZH_FIBER_SINGLE, &only, nullptr); }));
        // Within findCladdings: the image handed to the analysers (the
        // network's input prepared with it), then the network's run and
        // decoding; the circle fit is the rest.
        handover.add(msOf([&] { h->setImageData(&image); }));
        const std::vector<float> prepared = net->preparedInput();
        network.add(msOf([&] {
            net->hmSession().run(prepared);
            net->hmSession().getDetections();
        }));
        whole.add((find.values.back() + analyse.values.back()) / median.values.back());
        findRatio.add(find.values.back() / median.values.back());
        count0.add(msOf([&] { analyseCladdings(h, ZH_FIBER_SINGLE, &s, 0, nullptr); }));

        // Twelve claddings on one worker and on twelve, beside the
        // arithmetic of the same turn.
        double cpu = 0.0, cpuTwelve = 0.0;
        twelve.load(h, 1);
        oneWorker.add(twelve.analyse(h, cpu));
        cpuOneWorker.add(cpu);
        twelve.load(h, 12);
        twelveWorkers.add(twelve.analyse(h, cpu));
        cpuTwelveWorkers.add(cpu);
        claddingsRatio.add(oneWorker.values.back() / twelveWorkers.values.back());
        arithmetic.add(arithmeticRatio(cpu, cpuTwelve));
        cpuOneThread.add(cpu);
        cpuTwelveThreads.add(cpuTwelve);
        reach.add(claddingsRatio.values.back() / arithmetic.values.back());
    }

    Figure fitShare;
    for (size_t i = 0; i < find.values.size(); ++i)
        fitShare.add(find.values[i] - handover.values[i] - network.values[i]);
    const double full = find.median() + analyse.median();
    auto share = [&](const Figure& f) { return 100.0 * f.median() / full; };

    std::printf("%d turns; found %d cladding(s), %d particles, %d scratches\n", turns, claddings, particles,
                scratches);
    print("5x5 median of the frame, one thread:", median, "ms");
    print("findCladdings:", find, "ms");
    std::printf("  image to the analysers:  %5.1f %% of the analysis (%.1f ms)\n", share(handover),
                handover.median());
    std::printf("  network run and decoding: %4.1f %% (%.1f ms)\n", share(network), network.median());
    std::printf("  circle fit:              %5.1f %% (%.1f ms)\n", share(fitShare), fitShare.median());
    print("analyseFiber:", analyse, "ms");
    std::printf("  ferrule step:            %5.1f %% (%.1f ms)\n", share(ferrule), ferrule.median());
    std::printf("  cladding step:           %5.1f %% (%.1f ms)\n", share(cladding), cladding.median());
    print("findCladdings / median:", findRatio, "", "   aim 3 or less");
    print("findCladdings + analyseFiber / median:", whole, "", "   aim 5 or less");
    print("analyseCladdings of none:", count0, "ms");
    print("twelve claddings, 1 worker:", oneWorker, "ms");
    print("twelve claddings, 12 workers:", twelveWorkers, "ms");
    print("twelve claddings, 1 / 12 workers:", claddingsRatio, "");
    print("plain arithmetic, 1 / 12 threads:", arithmetic, "");
    print("claddings / arithmetic, turn by turn:", reach, "", "   aim 0.9 or more");
    print("processor time per cladding, 1 worker:", cpuOneWorker, "ms");
    print("  with 12 workers:", cpuTwelveWorkers, "ms");
    print("per item of arithmetic, 1 thread:", cpuOneThread, "ms");
    print("  with 12 threads:", cpuTwelveThreads, "ms");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %.0f MB\n", usage.ru_maxrss / 1024.0);
    std::printf("load average after: %s\n", loadAverage().c_str());
    closeAnalyser(h);
    return 0;
}
