// The four sensitivities through analyseFiber: faint spots and chips that
// the analysis finds only when the sensitivity of their own kind is high.
#include "AnalysisFixtures.h"
#include "ZHFiberInspector.h"
#include "ZHFitAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kCx = 300.4, kCy = 250.7;

// A multimode fibre (50 um core, lit brighter than the cladding) with a
// faint dark spot in the core, a faint dark spot and a faint bright chip in
// the cladding; contrasts in grey levels against their surroundings.
struct FaintFace {
    zh::sim::Scene scene = endFace(600, 500, 450.0);
    std::vector<uint8_t> pixels;
    explicit FaintFace(double coreSpot, double dirt, double chip)
    {
        addFibre(scene, kCx, kCy);
        scene.fibres.back().coreUm = 50.0;
        scene.fibres.back().coreGrey = 120;
        scene.particles.push_back({kCx + scene.umToPx(8.0), kCy - scene.umToPx(6.0), 6.0, 120 - coreSpot});
        scene.particles.push_back({kCx + scene.umToPx(40.0), kCy + scene.umToPx(12.0), 6.0, 90 - dirt});
        scene.particles.push_back({kCx - scene.umToPx(38.0), kCy - scene.umToPx(15.0), 6.0, 90 + chip});
        pixels = zh::sim::render(scene);
    }
    ZH_Image image() { return {450.0f, scene.width, scene.height, 8, pixels.data()}; }
};

struct Found {
    bool coreSpot = false, dirt = false, chip = false;
};

// The engine with the fit analyser in the cladding slot and a locating slot
// that lists the drawn cladding.
Found analyse(FaintFace& face, float dirtSensitivity, float chipSensitivity)
{
    const LocatedEngine e =
        engineWithStubLocator(1, std::make_unique<ZHFitAnalysis>(face.scene.width * face.scene.height));
    ZHFiberInspector* engine = e.engine;
    StubAnalysis* stub = e.locator;
    stub->onFind = [](StubAnalysis& a, const ZH_AnalysisSettings*, ResultList& list) {
        a.report(&makeCladding(float(kCx), float(kCy), 125.0f, 450.0f)->head, list, nullptr);
        return 0;
    };
    ZH_Image image = face.image();
    ZH_AnalysisSettings s = defaultSettings(float(kCx), float(kCy));
    s.coreDiameterUm = 50.0f;
    s.dirtSensitivity = dirtSensitivity;
    s.chipSensitivity = chipSensitivity;
    s.skipFerruleAnalysis = 1;
    s.scratchDetection = 0;
    Found f;
    EXPECT_EQ(findCladdings(engine, &image, 1, &s, nullptr), 0);
    EXPECT_EQ(analyseFiber(engine, 1, &s, nullptr), 0);
    auto near = [&](const ZH_Particle* p, double dxUm, double dyUm) {
        return std::hypot(p->circleX - (kCx + face.scene.umToPx(dxUm)), p->circleY - (kCy + face.scene.umToPx(dyUm))) <
               face.scene.umToPx(3.0);
    };
    for (ZH_FeatureHead* r : engine->results()) {
        if (r->featureType != ZH_FEATURE_PARTICLE)
            continue;
        const auto* p = reinterpret_cast<const ZH_Particle*>(r);
        f.coreSpot = f.coreSpot || (p->Type == 0 && near(p, 8.0, -6.0));
        f.dirt = f.dirt || (p->Type == 0 && near(p, 40.0, 12.0));
        f.chip = f.chip || (p->Type == 1 && near(p, -38.0, -15.0));
    }
    closeAnalyser(engine);
    return f;
}

// The cladding's spot and chip (10 grey levels) show from a sensitivity of
// 0.7 of either kind on, since both kinds trace at the lower of the two
// thresholds; the spot in the lit core (20 grey levels) must in addition
// reach the edge strength that the dirt sensitivity asks of dark defects.
// Swapped sensitivities, a fixed one, or one computed from the other each
// change a row.
TEST(Sensitivity, DirtAndChipSensitivitiesDecideWhatIsFound)
{
    struct Row {
        float dirt, chip;
        bool coreSpot, dirt_, chip_;
    };
    const Row rows[] = {{0.5f, 0.5f, false, false, false}, {0.9f, 0.1f, true, true, true},
                        {0.1f, 0.9f, false, true, true},   {0.1f, 0.1f, false, false, false},
                        {0.7f, 0.3f, true, true, true},    {0.3f, 0.7f, false, true, true}};
    FaintFace face(20.0, 10.0, 10.0);
    for (const Row& r : rows) {
        SCOPED_TRACE(::testing::Message() << "dirt " << r.dirt << ", chip " << r.chip);
        const Found f = analyse(face, r.dirt, r.chip);
        EXPECT_EQ(f.coreSpot, r.coreSpot);
        EXPECT_EQ(f.dirt, r.dirt_);
        EXPECT_EQ(f.chip, r.chip_);
    }
}

} // namespace
