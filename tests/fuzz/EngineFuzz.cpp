// Random input for the engine's image functions: random sizes within the
// buffers handed over, random pixels, random settings (non-numbers and far
// out of range values among them), claddings larger than the image, scales
// near 0, registration and Data Matrix search on tall images of noise. Built
// with AddressSanitizer and UndefinedBehaviorSanitizer by
// scripts/run-fuzz.sh; any fault ends the run with the sanitizer's report.
//
//   engine_fuzz [inputs [seed]]
#include "FeatureRecords.h"
#include "ZHFitAnalysis.h"
#include "ZHImageEngine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace {

constexpr int kMaxSide = 360;
constexpr int kCapacity = kMaxSide * kMaxSide;

class Input {
public:
    explicit Input(uint32_t seed) : m_gen(seed) {}

    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_gen); }
    bool chance(int percent) { return between(0, 99) < percent; }

    // Mostly plausible values, sometimes one that is not.
    float value(float lo, float hi)
    {
        switch (between(0, 59)) {
        case 0:
            return std::numeric_limits<float>::quiet_NaN();
        case 1:
            return chance(50) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        case 2:
            return chance(50) ? 1.0e30f : -1.0e30f;
        case 3:
            return static_cast<float>(between(-100000, 100000));
        default:
            return std::uniform_real_distribution<float>(lo, hi)(m_gen);
        }
    }

    // Pixels: noise, a flat grey, discs or lines on a background.
    std::vector<uint8_t> pixels(int w, int h, int kind = -1)
    {
        std::vector<uint8_t> px(static_cast<size_t>(w) * h);
        if (kind < 0)
            kind = between(0, 3);
        const int base = between(0, 255);
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = static_cast<uint8_t>(kind == 0 ? between(0, 255) : base);
        if (kind == 2) {
            for (int k = between(1, 6); k > 0; --k) {
                const int cx = between(-w / 2, w + w / 2), cy = between(-h / 2, h + h / 2);
                const int r = between(1, std::max(w, h)), g = between(0, 255);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                            px[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(g);
            }
        }
        if (kind == 3) {
            // Bands a few pixels wide, lighter or darker: scratches.
            for (int k = between(1, 4); k > 0; --k) {
                const double a = between(0, 359) * 0.0174533, c = std::cos(a), sn = std::sin(a);
                const double d = between(-std::max(w, h) / 2, std::max(w, h) / 2), half = between(1, 4);
                const int g = between(0, 255);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if (std::fabs((x - w / 2) * sn - (y - h / 2) * c - d) <= half)
                            px[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(g);
            }
        }
        return px;
    }

    ZH_AnalysisSettings settings(float cx, float cy)
    {
        ZH_AnalysisSettings s{};
        s.dirtSensitivity = value(0, 1);
        s.chipSensitivity = value(0, 1);
        s.ferruleSensitivity = value(0, 1);
        s.scratchSensitivity = value(0, 1);
        s.coreDiameterUm = value(0, 60);
        s.claddingDiameterUm = value(20, 300);
        s.outerZoneDiameterUm = value(0, 500);
        s.zoneLimitUm = value(0, 2000);
        s.centerX = chance(80) ? cx : value(-50, kMaxSide + 50);
        s.centerY = chance(80) ? cy : value(-50, kMaxSide + 50);
        s.scratchDetection = between(0, 1);
        s.darkScratchDetection = between(0, 3) == 0 ? between(-2, 300) : between(0, 1);
        return s;
    }

private:
    std::mt19937 m_gen;
};

void freeAll(ResultList& list)
{
    for (ZH_FeatureHead* r : list)
        zh::engine::freeRecord(r);
    list.clear();
}

// A cladding of 125 um at 1 nm per pixel, far larger than the image, centred
// in it or on a border, over scratch-like bands: every pass of the analysis
// walks and looks up inside its planes.
void largeCladding(ZHFitAnalysis& a, Input& in)
{
    const int w = in.between(40, kMaxSide), h = in.between(40, kMaxSide);
    const std::vector<uint8_t> px = in.pixels(w, h, 3);
    if (a.setImageData({1.0f, w, h, 8, const_cast<uint8_t*>(px.data())}) != 0)
        return;
    const float cx = static_cast<float>(in.between(0, 2) * (w - 1)) / 2.0f;
    const float cy = static_cast<float>(in.between(0, 2) * (h - 1)) / 2.0f;
    ResultList list;
    list.push_back(&zh::engine::newCladding()->head);
    auto* c = reinterpret_cast<ZH_Cladding*>(list.back());
    c->centerX = cx;
    c->centerY = cy;
    c->diameterUm = 125.0f;
    ZH_AnalysisSettings s{0.5f, 0.5f, 0.5f, 0.5f, 9.0f, 125.0f, 250.0f, 999.0f, cx, cy, 1, 1, 0, 0};
    s.scratchSensitivity = static_cast<float>(in.between(0, 10)) / 10.0f;
    a.analyzeFerrule(1, &s, list);
    a.analyzeCladding(1, &s, list);
    freeAll(list);
}

// Find, analyse and merge on the fit analyser.
void fitAnalyser(ZHFitAnalysis& a, Input& in, int w, int h, const std::vector<uint8_t>& px)
{
    // A scale of 1 nm per pixel makes every cladding larger than the image;
    // a tiny positive one makes every size endless (refused).
    const float tiny[] = {1.0e-30f, 1.0e-12f, 1.0e-3f, 0.0f};
    const float nm = in.chance(15)   ? 1.0f
                     : in.chance(5)  ? tiny[in.between(0, 3)]
                     : in.chance(10) ? in.value(1, 5000)
                                     : in.value(200, 3000);
    if (a.setImageData({nm, w, h, 8, const_cast<uint8_t*>(px.data())}) != 0)
        return;
    ResultList list;
    const int types[] = {1, 2, 8, 64, 3};
    const int type = types[in.between(0, 4)];
    ZH_AnalysisSettings s = in.settings(w / 2.0f, h / 2.0f);
    a.findHoles(type, &s, list, in.between(-1, 30));
    if (list.empty() || in.chance(30)) {
        const float cx = in.value(-20, w + 20), cy = in.value(-20, h + 20);
        list.push_back(&zh::engine::newCladding()->head);
        auto* c = reinterpret_cast<ZH_Cladding*>(list.back());
        c->centerX = cx;
        c->centerY = cy;
        c->diameterUm = s.claddingDiameterUm;
    }
    const auto* first = reinterpret_cast<const ZH_Cladding*>(list.front());
    ZH_AnalysisSettings run = in.settings(first->centerX, first->centerY);
    a.analyzeFerrule(type, &run, list);
    a.analyzeCladding(type, &run, list);
    if (in.chance(40)) {
        const std::vector<uint8_t> second = in.pixels(w, h);
        a.mergeHdr({nm, w, h, 8, const_cast<uint8_t*>(second.data())}, in.value(0, w), in.value(0, h),
                   in.value(0, std::min(w, h)));
        std::vector<uint8_t> out(px.size());
        ZH_Image dst{nm, w, h, 8, out.data()};
        a.getInputImage(dst);
    }
    freeAll(list);
}

// The exports that take the caller's pixels directly.
void plainExports(Input& in, int w, int h, const std::vector<uint8_t>& px)
{
    const uint8_t* p = px.data();
    float cx = 0, cy = 0;
    fastCladdingFind(p, static_cast<uint16_t>(w), static_cast<uint16_t>(h), static_cast<uint16_t>(in.between(0, 2 * w)),
                     static_cast<uint16_t>(in.between(0, 2 * h)), static_cast<uint16_t>(in.between(0, 65535)),
                     static_cast<uint16_t>(in.between(0, 65535)), in.value(1, kMaxSide), &cx, &cy);
    getImageSaturationOffset(p, static_cast<uint16_t>(w), static_cast<uint16_t>(h), in.value(0, w), in.value(0, h),
                             in.value(0, 200), in.value(0, 400), in.value(0, 255));
    float angle = 0;
    if (in.chance(50))
        decodeFacePlateDMx2(p, static_cast<uint16_t>(w), static_cast<uint16_t>(h), &angle);
    // Registration searches features in working copies 600 px wide, the
    // slowest of these by far: one input in four.
    if (in.chance(25)) {
        const std::vector<uint8_t> second = in.pixels(w, h);
        float sx = 0, sy = 0;
        registerImage(p, static_cast<uint16_t>(w), static_cast<uint16_t>(h), second.data(),
                      static_cast<uint16_t>(w), static_cast<uint16_t>(h), in.value(100, 3000), &sx, &sy);
    }
    computeGlare(p, static_cast<uint16_t>(w), static_cast<uint16_t>(h));
    computeIllumination(p, static_cast<uint16_t>(w), static_cast<uint16_t>(h));
}

// Narrow, tall images of noise: registration scales them up to 600 pixels
// wide, where they give tens of thousands of features, and the Data Matrix
// search finds code edges everywhere; both end within their bounds.
void noiseImages(Input& in)
{
    const int w = in.between(100, 200), h = w * in.between(4, 6);
    const std::vector<uint8_t> a = in.pixels(w, h, 0), b = in.pixels(w, h, 0);
    float sx = 0, sy = 0;
    registerImage(a.data(), static_cast<uint16_t>(w), static_cast<uint16_t>(h), b.data(), static_cast<uint16_t>(w),
                  static_cast<uint16_t>(h), 450.0f, &sx, &sy);
    const std::vector<uint8_t> strip = in.pixels(160, 2560, 0);
    float angle = 0;
    decodeFacePlateDMx2(strip.data(), 160, 2560, &angle);
}

} // namespace

int main(int argc, char** argv)
{
    const int inputs = argc > 1 ? std::atoi(argv[1]) : 100;
    const uint32_t seed = argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1u;
    ZHFitAnalysis analyser(kCapacity);
    if (!analyser.valid()) {
        std::fprintf(stderr, "engine_fuzz: no fit context\n");
        return 2;
    }
    for (int i = 0; i < inputs; ++i) {
        Input in(seed * 1000003u + static_cast<uint32_t>(i));
        // Degenerate shapes too: one pixel wide or high.
        const int w = in.chance(10) ? in.between(1, 3) : in.between(1, kMaxSide);
        const int h = in.chance(10) ? in.between(1, 3) : in.between(1, kMaxSide);
        const std::vector<uint8_t> px = in.pixels(w, h);
        if (i % 5 == 0)
            largeCladding(analyser, in);
        if (i % 50 == 25)
            noiseImages(in);
        fitAnalyser(analyser, in, w, h, px);
        plainExports(in, w, h, px);
        if ((i + 1) % 50 == 0)
            std::printf("engine_fuzz: %d inputs\n", i + 1);
    }
    std::printf("engine_fuzz: %d inputs from seed %u, no fault\n", inputs, seed);
    return 0;
}
