// The fit analyser on its own: image loading, the cladding search by fibre
// type, the passes' preconditions, the blend of a second exposure, the
// working image handed out, and the refinement of a box with ".FITROI".
#include "CladdingCircles.h"
#include "FitTestSupport.h"
#include "InspectorRefiner.h"
#include "StubAnalysis.h"
#include "ZHFiberInspector.h"
#include "ZHFitAnalysis.h"
#include "ZHFitAsyncAnalysis.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Pixels {
    int width, height;
    std::vector<uint8_t> data;
    Pixels(int w, int h) : width(w), height(h), data(static_cast<size_t>(w) * h) {}
    uint8_t& at(int row, int col) { return data[static_cast<size_t>(row) * width + col]; }
    ZH_Image image(float nm = 450.0f) { return {nm, width, height, 8, data.data()}; }
};

// The working image as getInputImage gives it.
Pixels working(ZHFitAnalysis& a, int w, int h)
{
    Pixels out(w, h);
    ZH_Image dst = out.image();
    EXPECT_EQ(a.getInputImage(dst), 0);
    return out;
}

void freeAll(ResultList& list)
{
    for (ZH_FeatureHead* r : list)
        zh::engine::freeRecord(r);
    list.clear();
}

} // namespace

TEST(FitAnalysis, LoadsImagesUpToItsCapacity)
{
    ZHFitAnalysis a(100);
    ASSERT_TRUE(a.valid());
    EXPECT_EQ(a.context()->owner, &a);
    Pixels fits(10, 10), tooBig(11, 10);
    EXPECT_EQ(a.setImageData(fits.image(900.0f)), 0);
    EXPECT_EQ(a.fitNmPerPixel(), 900.0f);
    // Refused, but the scale is taken all the same.
    EXPECT_EQ(a.setImageData(tooBig.image(700.0f)), 5);
    EXPECT_EQ(a.fitNmPerPixel(), 700.0f);
    ZH_Image none{450.0f, 10, 10, 8, nullptr};
    EXPECT_EQ(a.setImageData(none), 5);
    // Scales that are not numbers or beyond any optics.
    for (float nm : {NAN, INFINITY, 1.0e30f})
        EXPECT_EQ(a.setImageData(fits.image(nm)), 5) << nm;

    // A context that cannot be made leaves the analyser unusable.
    ZHFitAnalysis huge(1 << 30);
    EXPECT_FALSE(huge.valid());
}

// A rectangle read in place gives the working image that a copy of it gives;
// one reaching past the image, or more pixels than the capacity, is refused.
TEST(FitAnalysis, LoadsARectangleOfALargerImage)
{
    Pixels whole(13, 9);
    for (int row = 0; row < 9; ++row)
        for (int col = 0; col < 13; ++col)
            whole.at(row, col) = static_cast<uint8_t>(row * 16 + col);
    struct Case {
        int x, y, width, height;
        int result;
    };
    for (const Case& k : {Case{3, 2, 7, 5, 0}, Case{0, 0, 13, 7, 0}, Case{6, 4, 7, 5, 0}, Case{7, 4, 7, 5, 5},
                          Case{2, 5, 4, 5, 5}, Case{-1, 0, 4, 4, 5}, Case{0, 0, 13, 9, 5}}) {
        ZHFitAnalysis a(100);
        EXPECT_EQ(a.setImageRegion(whole.image(700.0f), k.x, k.y, k.width, k.height), k.result) << k.x << "," << k.y;
        if (k.result != 0)
            continue;
        Pixels copy(k.width, k.height);
        for (int row = 0; row < k.height; ++row)
            for (int col = 0; col < k.width; ++col)
                copy.at(row, col) = whole.at(k.y + row, k.x + col);
        EXPECT_EQ(working(a, k.width, k.height).data, copy.data) << k.x << "," << k.y;
        EXPECT_EQ(a.context()->planes[0]->nmPerPixel, 700.0f);
    }
}

// Working image: the row number; second exposure: 100 + 2 x column.
struct Exposures : ::testing::Test {
    Pixels first{32, 32}, second{32, 32};
    ZHFitAnalysis a{32 * 32};
    void SetUp() override
    {
        for (int i = 0; i < 32; ++i)
            for (int j = 0; j < 32; ++j) {
                first.at(i, j) = static_cast<uint8_t>(i);
                second.at(i, j) = static_cast<uint8_t>(100 + 2 * j);
            }
    }
    // Blends and checks that nothing beyond radius2 (squared) of the
    // centre changed.
    Pixels merge(float x, float y, float diameter, int radius2)
    {
        EXPECT_EQ(a.setImageData(first.image()), 0);
        EXPECT_EQ(a.mergeHdr(second.image(), x, y, diameter), 0);
        Pixels out = working(a, 32, 32);
        const int cx = int(x), cy = int(y);
        for (int i = 0; i < 32; ++i)
            for (int j = 0; j < 32; ++j) {
                if ((i - cy) * (i - cy) + (j - cx) * (j - cx) > radius2) {
                    EXPECT_EQ(out.at(i, j), i) << i << "," << j;
                }
            }
        return out;
    }
};

TEST_F(Exposures, MergeHdrBlendsTheDiscAndItsRing)
{
    // Diameter 9: r 5, the ring between d2 16 and 64.
    Pixels out = merge(16.4f, 16.7f, 9.0f, 64);
    EXPECT_EQ(out.at(16, 16), 132);  // inside: the second exposure
    EXPECT_EQ(out.at(16, 17), 134);
    // Ring, w = 39 / 48: outward sample of the working image at (26, 18),
    // inward sample of the second exposure at (16, 14).
    EXPECT_EQ(out.at(21, 16), 108);
    // Outward (18, 26), inward (14, 16).
    EXPECT_EQ(out.at(16, 21), 110);
    // d2 64, w = 0: the outward sample alone, two rows further down.
    EXPECT_EQ(out.at(16, 24), 18);
}

TEST_F(Exposures, MergeHdrAtTheBorderClampsItsSamples)
{
    Pixels out = merge(0.0f, 0.0f, 9.0f, 64);
    EXPECT_EQ(out.at(0, 0), 100);
    // The inward sample (-2, 0) lies before the first pixel: clamped to it.
    EXPECT_EQ(out.at(0, 5), 81);

    // A disc below one pixel changes nothing outside radius 3.
    out = merge(10.0f, 10.0f, 0.0f, 9);
    EXPECT_EQ(out.at(10, 10), 120);
}

TEST(FitAnalysis, MergeHdrRefusesAndLeavesTheWorkingImage)
{
    Pixels first(32, 32), second(32, 32), other(32, 31);
    std::fill(first.data.begin(), first.data.end(), 40);
    std::fill(second.data.begin(), second.data.end(), 200);
    ZHFitAnalysis a(32 * 32);
    EXPECT_EQ(a.mergeHdr(second.image(), 16, 16, 9), 5) << "no working image yet";
    ASSERT_EQ(a.setImageData(first.image()), 0);
    const float cases[][3] = {{-0.5f, 16, 9}, {32.5f, 16, 9}, {16, -1, 9}, {16, 33, 9}, {16, 16, -1}, {16, 16, 33}};
    for (const auto& c : cases)
        EXPECT_EQ(a.mergeHdr(second.image(), c[0], c[1], c[2]), 5) << c[0] << " " << c[1] << " " << c[2];
    EXPECT_EQ(a.mergeHdr(other.image(), 16, 16, 9), 5);
    ZH_Image noPixels = second.image();
    noPixels.data = nullptr;
    EXPECT_EQ(a.mergeHdr(noPixels, 16, 16, 9), 5);
    Pixels out = working(a, 32, 32);
    EXPECT_EQ(out.data, first.data);

    // The destination of getInputImage must have the working image's size.
    Pixels wrong(31, 32);
    ZH_Image dst = wrong.image();
    EXPECT_EQ(a.getInputImage(dst), 5);
    dst = out.image();
    dst.data = nullptr;
    EXPECT_EQ(a.getInputImage(dst), 5);
}

TEST(FitAnalysis, FindHolesByFibreType)
{
    zh::sim::Scene scene = endFace(800, 600, 450.0);
    addFibre(scene, 437.3, 278.6);
    const std::vector<uint8_t> px = zh::sim::render(scene);
    ZH_Image image{450.0f, 800, 600, 8, const_cast<uint8_t*>(px.data())};
    ZHFitAnalysis a(800 * 600);
    ASSERT_EQ(a.setImageData(image), 0);
    const ZH_AnalysisSettings s = defaultSettings();
    ResultList list;

    // Single fibre: the fit engine's search.
    ASSERT_EQ(a.findHoles(1, &s, list, -1), 0);
    ASSERT_EQ(list.size(), 1u);
    auto* c = reinterpret_cast<ZH_Cladding*>(list[0]);
    EXPECT_NEAR(c->centerX, 437.3, 1.0);
    EXPECT_NEAR(c->centerY, 278.6, 1.0);
    EXPECT_NEAR(c->diameterUm, 125.0, 1.0);
    freeAll(list);

    // 64: the image centre with the expected diameter, whatever is there.
    ASSERT_EQ(a.findHoles(64, &s, list, 1), 0);
    ASSERT_EQ(list.size(), 1u);
    c = reinterpret_cast<ZH_Cladding*>(list[0]);
    EXPECT_EQ(c->centerX, 400.0f);
    EXPECT_EQ(c->centerY, 300.0f);
    EXPECT_FLOAT_EQ(c->diameterPix, 125.0f * 1000.0f / 450.0f);
    EXPECT_FLOAT_EQ(c->diameterUm, 125.0f);
    freeAll(list);

    // Arrays: more than 24 (or a negative count) is not searched.
    EXPECT_EQ(a.findHoles(2, &s, list, 25), 6);
    EXPECT_EQ(a.findHoles(2, &s, list, -1), 6);
    EXPECT_TRUE(list.empty());
    // 0 or 1 searches for one cladding.
    EXPECT_EQ(a.findHoles(2, &s, list, 1), 0);
    EXPECT_EQ(list.size(), 1u);
    freeAll(list);

    // The low-magnification entry is the same search.
    ZH_ArraySettings as{};
    as.settings = s;
    EXPECT_EQ(a.findHolesLM(1, &as, list, -1), 0);
    EXPECT_EQ(list.size(), 1u);
    freeAll(list);
    EXPECT_EQ(a.findHoles(1, nullptr, list, -1), 5);

    // A blank face has no cladding.
    Pixels blank(800, 600);
    std::fill(blank.data.begin(), blank.data.end(), 150);
    ASSERT_EQ(a.setImageData(blank.image()), 0);
    EXPECT_EQ(a.findHoles(1, &s, list, -1), 6);
    EXPECT_TRUE(list.empty());
}

TEST(FitAnalysis, BrightestSpotGivesTheCladdingOfType8)
{
    Pixels frame(320, 240);
    std::fill(frame.data.begin(), frame.data.end(), 20);
    for (int i = 150; i < 170; ++i)
        for (int j = 200; j < 220; ++j)
            frame.at(i, j) = 250;
    ZHFitAnalysis a(320 * 240);
    ASSERT_EQ(a.setImageData(frame.image(2250.0f)), 0);
    const ZH_AnalysisSettings s = defaultSettings();
    ResultList list;
    ASSERT_EQ(a.findHoles(8, &s, list, 1), 0);
    ASSERT_EQ(list.size(), 1u);
    auto* c = reinterpret_cast<ZH_Cladding*>(list[0]);
    // The spot search works on a sixteenth of the image.
    EXPECT_NEAR(c->centerX, 210.0, 16.0);
    EXPECT_NEAR(c->centerY, 160.0, 16.0);
    EXPECT_FLOAT_EQ(c->diameterPix, 125.0f * 1000.0f / 2250.0f);
    freeAll(list);

    // A spot filling one block of the reduced plane gives that block's
    // centre, not its corner.
    std::fill(frame.data.begin(), frame.data.end(), 20);
    for (int i = 144; i < 160; ++i)
        for (int j = 208; j < 224; ++j)
            frame.at(i, j) = 250;
    ASSERT_EQ(a.setImageData(frame.image(2250.0f)), 0);
    ASSERT_EQ(a.findHoles(8, &s, list, 1), 0);
    ASSERT_EQ(list.size(), 1u);
    c = reinterpret_cast<ZH_Cladding*>(list[0]);
    EXPECT_NEAR(c->centerX, 215.5, 0.5);
    EXPECT_NEAR(c->centerY, 151.5, 0.5);
    freeAll(list);
}

TEST(FitAnalysis, PassesNeedAListedCladding)
{
    Pixels frame(64, 64);
    ZHFitAnalysis a(64 * 64);
    ASSERT_EQ(a.setImageData(frame.image()), 0);
    const ZH_AnalysisSettings s = defaultSettings();
    ResultList empty;
    // The ferrule analysis resets the defect table and the labels first.
    a.context()->defects->count = 40;
    std::fill_n(const_cast<int32_t*>(a.labels()), 64 * 64, 9);
    EXPECT_EQ(a.analyzeFerrule(1, &s, empty), 6);
    EXPECT_EQ(a.context()->defects->count, 2);
    EXPECT_TRUE(std::all_of(a.labels(), a.labels() + 64 * 64, [](int32_t v) { return v == 0; }));
    EXPECT_EQ(a.analyzeCladding(1, &s, empty), 6);
    EXPECT_EQ(a.analyzeFerrule(1, nullptr, empty), 5);
    EXPECT_EQ(a.analyzeCladding(1, nullptr, empty), 5);
    // Not offered by the fit analyser.
    EXPECT_EQ(a.setScale(frame.image(), 0.5f), 3);
    EXPECT_EQ(a.finishAnalysis(), 3);
}

// Settings that are not numbers or far out of range are refused before the
// passes compute with them; a NaN zone limit (no distance test) is not.
TEST(FitAnalysis, SettingsOutOfRangeAreRefused)
{
    Pixels frame(64, 64);
    ZHFitAnalysis a(64 * 64);
    ASSERT_EQ(a.setImageData(frame.image()), 0);
    ResultList list;
    list.push_back(&makeCladding(32.0f, 32.0f, 125.0f, 450.0f)->head);
    using Field = float ZH_AnalysisSettings::*;
    const Field fields[] = {&ZH_AnalysisSettings::dirtSensitivity,    &ZH_AnalysisSettings::chipSensitivity,
                            &ZH_AnalysisSettings::ferruleSensitivity, &ZH_AnalysisSettings::scratchSensitivity,
                            &ZH_AnalysisSettings::coreDiameterUm,     &ZH_AnalysisSettings::claddingDiameterUm,
                            &ZH_AnalysisSettings::outerZoneDiameterUm, &ZH_AnalysisSettings::centerX,
                            &ZH_AnalysisSettings::centerY};
    for (const Field f : fields) {
        for (float bad : {NAN, INFINITY, -INFINITY, 1.0e30f}) {
            // Sensitivities are clamped: only non-numbers are refused.
            const bool sensitivity = f == &ZH_AnalysisSettings::dirtSensitivity ||
                                     f == &ZH_AnalysisSettings::chipSensitivity ||
                                     f == &ZH_AnalysisSettings::ferruleSensitivity ||
                                     f == &ZH_AnalysisSettings::scratchSensitivity;
            if (sensitivity && std::isfinite(bad))
                continue;
            ZH_AnalysisSettings s = defaultSettings(32.0f, 32.0f);
            s.*f = bad;
            SCOPED_TRACE(::testing::Message() << "field " << (&f - fields) << " = " << bad);
            EXPECT_EQ(a.analyzeCladding(1, &s, list), 5);
            EXPECT_EQ(a.analyzeFerrule(1, &s, list), 5);
            EXPECT_EQ(a.findHoles(1, &s, list, 1), 5);
        }
    }
    ZH_AnalysisSettings open = defaultSettings(32.0f, 32.0f);
    open.zoneLimitUm = NAN;
    EXPECT_EQ(a.analyzeCladding(1, &open, list), 0);
    open.dirtSensitivity = 1.0e30f; // clamped to 1
    EXPECT_EQ(a.analyzeCladding(1, &open, list), 0);
    freeAll(list);
}

// An image scale that makes a diameter of the settings endless or larger
// than 1,000,000 pixels is refused like a bad setting, by every pass and
// by the asynchronous analyser; a cladding larger than the image is not.
TEST(FitAnalysis, ScalesThatMakeNoSizeAreRefused)
{
    Pixels frame(64, 64);
    struct Case {
        float nm;
        float coreUm, claddingUm, outerUm;
        int rc;
    } cases[] = {
        {1.0e-30f, 9.0f, 125.0f, 250.0f, 5}, {1.0e-20f, 9.0f, 125.0f, 250.0f, 5}, {0.0f, 9.0f, 125.0f, 250.0f, 5},
        {1.0e-4f, 9.0f, 125.0f, 250.0f, 5},  {0.1f, 9.0f, 125.0f, 250.0f, 5},     {1.0f, 9.0f, 125.0f, 250.0f, 0},
        {0.1f, 0.0f, 0.0f, 0.0f, 0},         {1.0f, 9.0f, 125.0f, 1001.0f, 5},    {450.0f, 9.0f, 125.0f, 250.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.nm << " nm per pixel, " << c.claddingUm << " um");
        ZHFitAnalysis a(64 * 64);
        ASSERT_EQ(a.setImageData(frame.image(c.nm)), 0);
        ResultList list;
        list.push_back(&makeCladding(32.0f, 32.0f, c.claddingUm, c.nm)->head);
        ZH_AnalysisSettings s = defaultSettings(32.0f, 32.0f);
        s.coreDiameterUm = c.coreUm;
        s.claddingDiameterUm = c.claddingUm;
        s.outerZoneDiameterUm = c.outerUm;
        EXPECT_EQ(a.analyzeCladding(1, &s, list), c.rc);
        EXPECT_EQ(a.analyzeFerrule(1, &s, list), c.rc);
        if (c.rc != 0) {
            EXPECT_EQ(a.findHoles(1, &s, list, 1), 5);
        }
        freeAll(list);

        ZHFitAsyncAnalysis async(1);
        ASSERT_EQ(async.setImageData(frame.image(c.nm)), 0);
        EXPECT_EQ(async.analyzeCladding(1, &s, list), c.rc);
        async.finishAnalysis();
        freeAll(list);
    }
}

// A cladding disc larger than the image (1 nm per pixel) or reaching past
// its border: every pass stays inside its planes.
TEST(FitAnalysis, CladdingLargerThanTheImage)
{
    zh::sim::Scene scene;
    scene.width = 200;
    scene.height = 150;
    scene.nmPerPixel = 1.0;
    scene.scratches.push_back({20, 30, 180, 120, 3, 220});
    scene.scratches.push_back({20, 120, 180, 20, 3, 30});
    std::vector<uint8_t> px = zh::sim::render(scene);
    ZHFitAnalysis a(200 * 150);
    ASSERT_EQ(a.setImageData({1.0f, 200, 150, 8, px.data()}), 0);
    for (float cx : {100.0f, 2.0f, 199.0f}) {
        ResultList list;
        list.push_back(&makeCladding(cx, 75.0f, 125.0f, 1.0f)->head);
        ZH_AnalysisSettings s = defaultSettings(cx, 75.0f);
        s.darkScratchDetection = 1;
        EXPECT_EQ(a.analyzeCladding(1, &s, list), 0);
        EXPECT_EQ(a.analyzeFerrule(1, &s, list), 0);
        freeAll(list);
    }
}

TEST(RefineCladdingFit, BoxOffTheCentreComesBackOnTheCladding)
{
    ZHFiberInspector* inspector = ZHFiberInspector::instance(true);
    inspector->setAnalyser(2, std::make_unique<ZHFitAnalysis>(ZHFiberInspector::kFitRoiPixels));
    zh::sim::Scene scene = endFace(1280, 960, 450.0);
    const double cx = 652.4, cy = 471.7;
    addFibre(scene, cx, cy);
    std::vector<uint8_t> px = zh::sim::render(scene);
    const cv::Mat image(960, 1280, CV_8UC1, px.data());
    const float d = static_cast<float>(scene.umToPx(125.0));

    struct Case {
        int dx, dy;
        int side; // box side, pixels
    } cases[] = {
        {20, 0, 300},   // 20 px to the right
        {-14, 14, 300}, // 20 px along the diagonal
        {0, -20, 700},  // a crop above the ".FITROI" capacity is reduced
    };
    for (const Case& k : cases) {
        const cv::Rect box(int(cx) + k.dx - k.side / 2, int(cy) + k.dy - k.side / 2, k.side, k.side);
        float x = -1, y = -1, dPix = -1;
        ASSERT_TRUE(zh::engine::refineCladdingFit(*inspector, 1, image, box, d, 450.0f, &x, &y, &dPix))
            << k.dx << "," << k.dy;
        EXPECT_NEAR(x, cx, 1.5);
        EXPECT_NEAR(y, cy, 1.5);
        EXPECT_NEAR(dPix, d, d * 0.02);
        EXPECT_TRUE(inspector->results().empty()) << "the refined record leaves the list";
    }

    // A box on bare ferrule finds nothing and leaves the outputs alone.
    float x = -1, y = -1, dPix = -1;
    EXPECT_FALSE(
        zh::engine::refineCladdingFit(*inspector, 1, image, cv::Rect(0, 0, 200, 200), d, 450.0f, &x, &y, &dPix));
    EXPECT_EQ(x, -1.0f);
    // Without the ".FITROI" analyser there is no refinement.
    inspector->setAnalyser(2, nullptr);
    EXPECT_FALSE(zh::engine::refineCladdingFit(*inspector, 1, image, cv::Rect(int(cx) - 150, int(cy) - 150, 300, 300),
                                               d, 450.0f, &x, &y, &dPix));
}

namespace {

long vmSizeBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key)
        if (key == "VmSize:" && status >> kb)
            return kb * 1024;
    return 0;
}

} // namespace

// Builds the engine with room for only so many more bytes of address space
// and exits with 0 when the build failed. The build's message goes to the
// standard output, here stderr.
[[noreturn]] void buildWithRoomFor(long bytes)
{
    dup2(2, 1);
    const auto room = static_cast<rlim_t>(vmSizeBytes() + bytes);
    const rlimit limit{room, room};
    setrlimit(RLIMIT_AS, &limit);
    std::exit(initializeAnalyser() == nullptr ? 0 : 1);
}

TEST(FitAnalysisDeathTest, MemoryThatIsNotThereFailsTheBuild)
{
    const long context = 13L * (4L * ZHFiberInspector::kFitPixels + 16) + 5242880L + 1300012L;
    // Room for the ".FIT" context but not for its labels: announced.
    EXPECT_EXIT(buildWithRoomFor(context + 8 * 1024 * 1024), ::testing::ExitedWithCode(0),
                "Memory Allocation is failed: ");
    // No room for the context itself.
    EXPECT_EXIT(buildWithRoomFor(100 * 1024 * 1024), ::testing::ExitedWithCode(0), "");
}
