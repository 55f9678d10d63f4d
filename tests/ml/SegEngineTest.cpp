// The segmentation analyser in the engine: the test-only build of cladding
// mode 5 and the find and analyse exports over it, with the engine's own
// models beside the deliverables.
#include "MlTestSupport.h"
#include "ZHFiberInspector.h"
#include "ZHFitAsyncAnalysis.h"
#include "ZHMlSegNetwork.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::vector<ZH_FeatureHead*> g_delivered;
std::vector<uint32_t> g_batches;
void collect(ZH_FeatureHead** records, uint32_t count)
{
    g_delivered.insert(g_delivered.end(), records, records + count);
    g_batches.push_back(count);
}

void clearDelivered()
{
    g_delivered.clear();
    g_batches.clear();
}

// The engine built in cladding mode 5, with the models in "libs/".
struct SegEngine {
    ZHFiberInspector* h = nullptr;
    explicit SegEngine(bool withSegModel = true)
    {
        for (const char* m : {ZHMlLocNetwork::kHmModel, ZHMlLocNetwork::kLmModel})
            installModel(engineModel(m), m, true);
        if (withSegModel)
            installModel(engineModel(ZHMlSegNetwork::kModel), ZHMlSegNetwork::kModel, true);
        h = ZHFiberInspector::instance(true);
        if (h->initializeAnalyserForTests(5) != 0)
            h = nullptr;
        clearDelivered();
    }
    ~SegEngine() { closeAnalyser(h); }
};

std::string idOf(const char* id) { return std::string(id, ZH_FEATURE_ID_LEN); }

// One fibre with a dark spot 25 um right of and 18 um above its centre.
constexpr double kFibreX = 812.3, kFibreY = 590.8;
constexpr double kSpotX = kFibreX + 25 / 0.45, kSpotY = kFibreY - 18 / 0.45;

zh::sim::Scene dirtyFibre()
{
    zh::sim::Scene s = oneFibre(1600, 1200, 450, kFibreX, kFibreY);
    s.particles.push_back({kSpotX, kSpotY, 5, 40});
    return s;
}

} // namespace

TEST(SegEngine, ModeFiveFindsTheParticlesOfEachCladding)
{
    SegEngine e;
    ASSERT_NE(e.h, nullptr);
    EXPECT_EQ(e.h->claddingMode, 5);
    EXPECT_NE(dynamic_cast<ZHMlSegNetwork*>(e.h->analyser(5)), nullptr);
    EXPECT_EQ(e.h->analyser(3), nullptr) << "no asynchronous analyser in mode 5";

    GreyImage img(dirtyFibre());
    ZH_AnalysisSettings settings = defaultSettings();
    ASSERT_EQ(findCladdings(e.h, &img.image, ZH_FIBER_SINGLE, &settings, &collect), 0);
    ASSERT_EQ(g_delivered.size(), 1u);
    const auto* cladding = reinterpret_cast<const ZH_Cladding*>(g_delivered[0]);
    ASSERT_NEAR(cladding->centerX, kFibreX, 1.0);

    settings.centerX = cladding->centerX;
    settings.centerY = cladding->centerY;
    settings.skipFerruleAnalysis = 1;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        clearDelivered();
        ASSERT_EQ(analyseFiber(e.h, ZH_FIBER_SINGLE, &settings, &collect), 0);
        EXPECT_EQ(getAnalyserLastError(), 0);
        ASSERT_EQ(g_batches, (std::vector<uint32_t>{1})) << "one batch, delivered by the final flush";
        const auto* p = reinterpret_cast<const ZH_Particle*>(g_delivered[0]);
        EXPECT_EQ(p->head.featureType, ZH_FEATURE_PARTICLE);
        EXPECT_EQ(idOf(p->head.parentId), idOf(cladding->head.featureId));
        EXPECT_EQ(p->Type, 0);
        EXPECT_NEAR(p->circleX, kSpotX, 1.0);
        EXPECT_NEAR(p->circleY, kSpotY, 1.0);
        EXPECT_NEAR(p->XCentroidUM, 25, 0.5);
        EXPECT_NEAR(p->YCentroidUM, -18, 0.5);
        // Analysed again, the earlier particle is replaced.
        EXPECT_EQ(getFoundParticlesNum(e.h, cladding->head.featureId), 1);
        EXPECT_EQ(getFoundParticlesNum(e.h, nullptr), 1);
    }

    // A centre 2.5 px from the cladding has no parent: nothing, code 6.
    clearDelivered();
    ZH_AnalysisSettings off = settings;
    off.centerX += 2.5f;
    ASSERT_EQ(analyseFiber(e.h, ZH_FIBER_SINGLE, &off, &collect), 0);
    EXPECT_TRUE(g_delivered.empty());
    EXPECT_EQ(getAnalyserLastError(), ZH_ANALYSER_NOTHING_FOUND);
    EXPECT_EQ(getFoundParticlesNum(e.h, nullptr), 1);

    // The normal build never chooses mode 5: its cladding analyser is the
    // asynchronous fit analyser again, and slot 5 stays empty.
    closeAnalyser(e.h);
    ASSERT_EQ(initializeAnalyser(), e.h);
    EXPECT_EQ(e.h->claddingMode, 3);
    EXPECT_EQ(e.h->analyser(5), nullptr);
    EXPECT_NE(dynamic_cast<ZHFitAsyncAnalysis*>(e.h->analyser(3)), nullptr);
    // A test build after a normal one without a close in between takes the
    // asynchronous analyser out too.
    ASSERT_EQ(e.h->initializeAnalyserForTests(5), 0);
    EXPECT_EQ(e.h->analyser(3), nullptr);
    EXPECT_NE(e.h->analyser(5), nullptr);
}

TEST(SegEngine, WithoutItsModelTheAnalysisGivesSeven)
{
    testing::internal::CaptureStdout();
    SegEngine e(false);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(e.h, nullptr);
    EXPECT_NE(out.find("Exception "), std::string::npos) << out;

    GreyImage img(dirtyFibre());
    ZH_AnalysisSettings settings = defaultSettings();
    ASSERT_EQ(findCladdings(e.h, &img.image, ZH_FIBER_SINGLE, &settings, &collect), 0);
    ASSERT_EQ(g_delivered.size(), 1u);
    const auto* cladding = reinterpret_cast<const ZH_Cladding*>(g_delivered[0]);
    settings.centerX = cladding->centerX;
    settings.centerY = cladding->centerY;
    settings.skipFerruleAnalysis = 1;
    clearDelivered();
    ASSERT_EQ(analyseFiber(e.h, ZH_FIBER_SINGLE, &settings, &collect), 0);
    EXPECT_TRUE(g_delivered.empty());
    EXPECT_EQ(getAnalyserLastError(), ZH_ANALYSER_NO_PARTICLE);
}
