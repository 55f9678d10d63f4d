// The whole engine as initializeAnalyser builds it: the ".FIT", ".FITROI"
// and ".FITASYNC" analysers, their life cycle, and the find and analyse
// exports over them. A fit analyser stands in the locating slot.
#include "AnalysisFixtures.h"
#include "ZHFiberInspector.h"
#include "ZHFitAnalysis.h"
#include "ZHFitAsyncAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace {

std::set<std::string> particleIds(ZHFiberInspector* h)
{
    std::set<std::string> ids;
    for (ZH_FeatureHead* r : h->results())
        if (r->featureType == ZH_FEATURE_PARTICLE)
            ids.insert(std::string(r->featureId, ZH_FEATURE_ID_LEN));
    return ids;
}

// A built engine whose locating slot searches claddings with the fit
// engine, and a face with a spot on the cladding and one on the ferrule.
struct BuiltEngine {
    ZHFiberInspector* h = initializeAnalyser();
    SpotFace face{1280, 960, {{652.3, 471.6, 17.6, 9.6}}};
    BuiltEngine()
    {
        face.scene.particles.push_back({652.3 + face.scene.umToPx(95.0), 471.6, 10.0, 30});
        face.pixels = zh::sim::render(face.scene);
        if (h)
            h->setAnalyser(4, std::make_unique<ZHFitAnalysis>(1280 * 960));
        CallbackLog::get().clear();
    }
    ~BuiltEngine()
    {
        closeAnalyser(h);
        CallbackLog::get().clear();
    }
};

} // namespace

TEST(EngineBuild, BuildsTheFitAnalysersAndTheirWorkersAndCloseEndsThem)
{
    // The localisation analyser's runtime keeps one thread of its own from
    // its first environment on; a first build starts it before the count.
    closeAnalyser(initializeAnalyser());
    const int before = threadCount();
    ZHFiberInspector* h = initializeAnalyser();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->locMode, 4);
    EXPECT_EQ(h->claddingMode, 3);
    EXPECT_EQ(h->ferruleMode, 1);
    auto* fit = dynamic_cast<ZHFitAnalysis*>(h->analyser(1));
    auto* roi = dynamic_cast<ZHFitAnalysis*>(h->analyser(2));
    auto* async = dynamic_cast<ZHFitAsyncAnalysis*>(h->analyser(3));
    ASSERT_TRUE(fit && roi && async);
    EXPECT_EQ(fit->context()->capacity, 9061632);
    EXPECT_EQ(roi->context()->capacity, 409600);
    EXPECT_EQ(fit->fitNmPerPixel(), 450.0f);
    EXPECT_EQ(async->registeredWorkers(), 12);
    EXPECT_EQ(threadCount(), before + 12);

    closeAnalyser(h);
    EXPECT_EQ(threadCount(), before) << "the workers are joined";
    for (int slot = 0; slot < ZHFiberInspector::kSlots; ++slot)
        EXPECT_EQ(h->analyser(slot), nullptr);
    closeAnalyser(h); // nothing left to destroy
    closeAnalyser(nullptr);

    // Built again: the same handle, fresh analysers; a build without a
    // close in between replaces them, and the old workers end.
    EXPECT_EQ(initializeAnalyser(), h);
    EXPECT_EQ(initializeAnalyser(), h);
    EXPECT_EQ(threadCount(), before + 12);
    EXPECT_NE(h->analyser(1), nullptr);
    closeAnalyser(h);
    EXPECT_EQ(threadCount(), before);
}

TEST(EngineBuild, AnalyseFiberTwiceKeepsTheCladdingAndOnlyTheSecondCallsDefects)
{
    BuiltEngine e;
    ASSERT_NE(e.h, nullptr);
    ZH_Image image = e.face.image();
    const ZH_AnalysisSettings s = e.face.settings(0);
    ASSERT_EQ(findCladdings(e.h, &image, 1, &s, &CallbackLog::callback), 0);
    ASSERT_EQ(getFoundCladdingsNum(e.h), 1);
    const ZH_FeatureHead* cladding = e.h->results()[0];

    // The settings' centre is the nominal one; the cladding found is close.
    ASSERT_EQ(analyseFiber(e.h, 1, &s, &CallbackLog::callback), 0);
    const auto first = particleIds(e.h);
    ASSERT_GE(first.size(), 2u) << "the cladding's spot and the ferrule's";
    bool spot = false;
    for (ZH_FeatureHead* r : delivered(ZH_FEATURE_PARTICLE)) {
        auto* p = reinterpret_cast<ZH_Particle*>(r);
        spot |= std::abs(p->circleX - e.face.spotX(0)) <= 1.0 && std::abs(p->circleY - e.face.spotY(0)) <= 1.0;
        EXPECT_TRUE(zh::engine::sameId(r->parentId, cladding->featureId));
    }
    EXPECT_TRUE(spot);

    ASSERT_EQ(analyseFiber(e.h, 1, &s, &CallbackLog::callback), 0);
    const auto second = particleIds(e.h);
    EXPECT_EQ(second.size(), first.size());
    for (const std::string& id : first)
        EXPECT_EQ(second.count(id), 0u) << "a first call's particle is left";
    EXPECT_EQ(getFoundCladdingsNum(e.h), 1);
    EXPECT_EQ(e.h->results()[0], cladding);

    // A 16-bit image is refused and the list stays as it was.
    std::vector<uint8_t> deep(e.face.pixels.size() * 2);
    ZH_Image wide{450.0f, 1280, 960, 16, deep.data()};
    const size_t held = e.h->results().size();
    EXPECT_EQ(findCladdings(e.h, &wide, 1, &s, nullptr), 5);
    EXPECT_EQ(e.h->results().size(), held);
    EXPECT_EQ(particleIds(e.h), second);
}

TEST(EngineBuild, SecondExposureIsBlendedIntoTheWorkingImage)
{
    BuiltEngine e;
    ASSERT_NE(e.h, nullptr);
    ZH_Image image = e.face.image();
    const ZH_AnalysisSettings s = e.face.settings(0);
    ASSERT_EQ(findCladdings(e.h, &image, 1, &s, nullptr), 0);
    ASSERT_EQ(getFoundCladdingsNum(e.h), 1);
    const auto* c = reinterpret_cast<const ZH_Cladding*>(e.h->results()[0]);

    zh::sim::Scene brighter = e.face.scene;
    brighter.brightness = 1.6;
    std::vector<uint8_t> secondPixels = zh::sim::render(brighter);
    ZH_Image second{450.0f, 1280, 960, 8, secondPixels.data()};
    ASSERT_EQ(analyseFiberHdr(e.h, 1, &s, &second, &CallbackLog::callback), 0);
    EXPECT_FALSE(delivered(ZH_FEATURE_PARTICLE).empty());

    std::vector<uint8_t> out(1280 * 960);
    ZH_Image dst{0.0f, 1280, 960, 8, out.data()};
    ASSERT_EQ(getInputImage(e.h, &dst), 0);
    const size_t centre = size_t(int(c->centerY)) * 1280 + size_t(int(c->centerX));
    EXPECT_EQ(out[centre], secondPixels[centre]);
    EXPECT_EQ(out[0], e.face.pixels[0]) << "outside the disc the first exposure stays";
    EXPECT_EQ(out[1280 * 960 - 1], e.face.pixels[1280 * 960 - 1]);

    // The destination must have the working image's size and pixels.
    ZH_Image small{0.0f, 640, 480, 8, out.data()};
    EXPECT_EQ(getInputImage(e.h, &small), 5);
    dst.data = nullptr;
    EXPECT_EQ(getInputImage(e.h, &dst), 5);
    EXPECT_EQ(getInputImage(e.h, nullptr), 5);
}
