// The engine handle's life cycle and its find and analyse flows, driven
// through the exports with scripted analysers.
#include "StubAnalysis.h"

#include "ZHImageEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The image header points into the pixel vector of the same object. A copied TestImage would still
// point at the original's pixels, so objects are used in place. The bits argument changes only the
// header while the buffer stays at w * h bytes, so a 16 bit image suits only calls that refuse it.
struct TestImage {
    std::vector<uint8_t> pixels;
    ZH_Image image{};
    explicit TestImage(int w = 64, int h = 48, int bits = 8) : pixels(static_cast<size_t>(w * h), 100)
    {
        image = {450.0f, w, h, bits, pixels.data()};
    }
};

// A locating analyser that reports one cladding at (cx, cy).
StubAnalysis::Script findOneCladding(float cx, float cy, float diameterUm = 125.0f)
{
    // Captures by value, because the script runs after this function has returned and its
    // parameters are gone.
    return [=](StubAnalysis& a, const ZH_AnalysisSettings*, ResultList& list) {
        a.report(&makeCladding(cx, cy, diameterUm)->head, list, nullptr);
        return 0;
    };
}

// A cladding analyser that reports n particles of the cladding under analysis.
StubAnalysis::Script reportParticles(int n)
{
    // The parent is looked up by the centre in the settings, so a matching cladding must already
    // be in the list for the particles to belong to it. Particles are placed 1 px apart in x. When
    // report() returns false the script stops but still returns 0, so a cancelled search does not
    // count as an analyser error.
    return [=](StubAnalysis& a, const ZH_AnalysisSettings* s, ResultList& list) {
        ZH_Cladding* parent = zh::engine::findParentCladding(s->centerX, s->centerY, list);
        for (int i = 0; i < n; ++i)
            if (!a.report(&makeParticle(s->centerX + i, s->centerY)->head, list, parent))
                return 0;
        return 0;
    };
}

} // namespace

TEST(EngineLifecycle, VersionTextIsConstantAndNeedsNoHandle)
{
    const char* v = getAnalyserVersion();
    EXPECT_STREQ(v, "1.7.1.29");
    // Compares the addresses and not the text: both calls have to return the same pointer.
    EXPECT_EQ(getAnalyserVersion(), v);
}

// The null answers follow the return type: calls that return a status give 5, while the counts and
// the buffer size give 0. The image and settings arguments are valid, so the handle is the one
// thing that can be at fault in the find and analyse calls.
TEST(EngineLifecycle, NullHandleAnswersOfEveryHandleExport)
{
    TestImage img;
    ZH_AnalysisSettings s = defaultSettings();
    ZH_ArraySettings as{};
    as.settings = s;
    char buf[64];
    ZH_Image dst = img.image;
    EXPECT_EQ(findCladdings(nullptr, &img.image, 1, &s, nullptr), 5);
    EXPECT_EQ(findCladdingsLM(nullptr, &img.image, 1, &as, nullptr), 5);
    EXPECT_EQ(analyseFiber(nullptr, 1, &s, nullptr), 5);
    EXPECT_EQ(analyseFiberHdr(nullptr, 1, &s, &img.image, nullptr), 5);
    EXPECT_EQ(analyseCladdings(nullptr, 1, &s, 1, nullptr), 5);
    EXPECT_EQ(getInputImage(nullptr, &dst), 5);
    EXPECT_EQ(cancelAnalysis(nullptr), 5);
    EXPECT_EQ(getFoundCladdingsNum(nullptr), 0);
    EXPECT_EQ(getFoundParticlesNum(nullptr, nullptr), 0);
    EXPECT_EQ(getFoundScratchesNum(nullptr, nullptr), 0);
    EXPECT_EQ(getFoundGroupsNum(nullptr), 0);
    EXPECT_EQ(getFoundCladdingsJson(nullptr, buf, sizeof buf), 5);
    EXPECT_EQ(getFoundParticlesJson(nullptr, buf, sizeof buf, nullptr), 5);
    EXPECT_EQ(getFoundScratchesJson(nullptr, buf, sizeof buf, nullptr), 5);
    EXPECT_EQ(getFoundGroupsJson(nullptr, buf, sizeof buf), 5);
    EXPECT_EQ(getResultBufferMaxSizeJson(nullptr), 0u);
}

TEST(EngineLifecycle, AfterCloseFindRefusesAndAnalyseReportsNothing)
{
    ZHFiberInspector* h = nullptr;
    {
        StubEngine e;
        e.loc->onFind = findOneCladding(30, 20);
        TestImage img;
        ZH_AnalysisSettings s = defaultSettings();
        ASSERT_EQ(findCladdings(e.engine, &img.image, 1, &s, nullptr), 0);
        // The engine is closed when e leaves this block. The pointer is kept to check how the
        // exports answer for a handle that was closed, as opposed to one that is null.
        h = e.engine;
    } // closes
    TestImage img;
    ZH_AnalysisSettings s = defaultSettings(30, 20);
    EXPECT_EQ(findCladdings(h, &img.image, 1, &s, &CallbackLog::callback), 5);
    // Unlike find, analyse returns 0 after closing and delivers no batch. Its return value alone
    // does not reveal that the analysers are gone; the last error checked at the end does.
    EXPECT_EQ(analyseFiber(h, 1, &s, &CallbackLog::callback), 0);
    EXPECT_TRUE(CallbackLog::get().batches.empty());
    EXPECT_EQ(getFoundCladdingsNum(h), 0);
    // The missing analysers show in the call's error.
    EXPECT_EQ(getAnalyserLastError(), 5);
}

TEST(EngineFlows, RefusedImageLeavesResultListAlone)
{
    StubEngine e;
    e.loc->onFind = findOneCladding(30, 20);
    TestImage img;
    ZH_AnalysisSettings s = defaultSettings();
    // Puts one cladding in the list, so that the refusals below have something they could wrongly
    // clear.
    ASSERT_EQ(findCladdings(e.engine, &img.image, 1, &s, nullptr), 0);
    TestImage deep(64, 48, 16);
    EXPECT_EQ(findCladdings(e.engine, &deep.image, 1, &s, nullptr), 5);
    // The 16 bit image was refused before the list was touched, so the cladding of the earlier
    // search is still counted.
    EXPECT_EQ(getFoundCladdingsNum(e.engine), 1);
    EXPECT_EQ(findCladdings(e.engine, nullptr, 1, &s, nullptr), 5);
    EXPECT_EQ(findCladdings(e.engine, &img.image, 1, nullptr, nullptr), 5);

    // An analyser refusing the image ends the call with its code.
    e.loc->imageResult = 5;
    EXPECT_EQ(findCladdings(e.engine, &img.image, 1, &s, nullptr), 5);
    // Also when the code comes from the analyser, the old list survives. It may be emptied only
    // after the analyser has accepted the new image.
    EXPECT_EQ(getFoundCladdingsNum(e.engine), 1);
}

TEST(EngineFlows, FindOnNewImageReplacesTheListAndGivesCladdingsOneByOne)
{
    StubEngine e;
    e.loc->onFind = [](StubAnalysis& a, const ZH_AnalysisSettings*, ResultList& list) {
        a.report(&makeCladding(10, 10)->head, list, nullptr);
        a.report(&makeCladding(40, 10)->head, list, nullptr);
        return 0;
    };
    e.cladding->onCladding = reportParticles(2);
    TestImage img;
    ZH_AnalysisSettings s = defaultSettings(10, 10);
    ASSERT_EQ(findCladdings(e.engine, &img.image, 1, &s, &CallbackLog::callback), 0);
    // Two claddings arrive as two batches of one entry. Defects behave differently: they are
    // collected and delivered together per cladding.
    ASSERT_EQ(CallbackLog::get().batches.size(), 2u);
    EXPECT_EQ(CallbackLog::get().batches[0].size(), 1u);
    ASSERT_EQ(analyseFiber(e.engine, 1, &s, nullptr), 0);
    EXPECT_EQ(getFoundParticlesNum(e.engine, nullptr), 2);

    ASSERT_EQ(findCladdings(e.engine, &img.image, 1, &s, nullptr), 0);
    // Two and not four: the second search starts from an empty list. The particles of the earlier
    // analysis go with it, as the next line checks.
    EXPECT_EQ(getFoundCladdingsNum(e.engine), 2);
    EXPECT_EQ(getFoundParticlesNum(e.engine, nullptr), 0);
}

TEST(EngineFlows, FinalFlushDeliversPendingBatchBeforeReturn)
{
    StubEngine e;
    e.loc->onFind = findOneCladding(30, 20);
    e.cladding->onCladding = reportParticles(3);
    TestImage img;
    ZH_AnalysisSettings s = defaultSettings(30, 20);
    ASSERT_EQ(findCladdings(e.engine, &img.image, 1, &s, nullptr), 0);
    // The callback is given to this call only; the find above ran without one, so the log holds
    // nothing but particle batches.
    ASSERT_EQ(analyseFiber(e.engine, 1, &s, &CallbackLog::callback), 0);
    auto& batches = CallbackLog::get().batches;
    // The script reports three particles and then simply returns, without handing over a batch
    // itself. One batch of three means they were held back and delivered at the end of the call.
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].size(), 3u);
    // An entry left pending here would be delivered with the batch of a later call.
    EXPECT_TRUE(e.cladding->pendingBatch().empty());
}

TEST(EngineFlows, ReanalysisReplacesDefectsOfTheCladdingFoundByPosition)
{
    // The measured diameter is far from the nominal 125 um: the cladding is
    // still recognised by its centre and its earlier defects are replaced.
    for (float measured : {125.0f, 140.0f}) {
        StubEngine e;
        e.loc->onFind = findOneCladding(30, 20, measured);
        e.cladding->onCladding = reportParticles(2);
        TestImage img;
        ZH_AnalysisSettings s = defaultSettings(30, 20);
        ASSERT_EQ(findCladdings(e.engine, &img.image, 1, &s, nullptr), 0);
        ASSERT_EQ(analyseFiber(e.engine, 1, &s, nullptr), 0);
        // The first run left two particles. This run drops them for the cladding at (30, 20) and
        // reports two again, so the total stays 2; without the replacement it would be 4.
        ASSERT_EQ(analyseFiber(e.engine, 1, &s, nullptr), 0);
        EXPECT_EQ(getFoundCladdingsNum(e.engine), 1) << measured;
        EXPECT_EQ(getFoundParticlesNum(e.engine, nullptr), 2) << measured;

        // Settings 2 px or more away from every cladding drop nothing.
        ZH_AnalysisSettings away = defaultSettings(32, 20);
        ASSERT_EQ(analyseFiber(e.engine, 1, &away, nullptr), 0);
        // The centre (32, 20) lies exactly 2 px from the cladding at (30, 20), which is already
        // too far to match. The two old particles stay and two new ones are added, giving 4.
        EXPECT_EQ(getFoundParticlesNum(e.engine, nullptr), 4) << measured;
    }
}

// No search runs before these calls, so the flags are tested without an image or a result list in
// place. The stubs record the name of each step that reaches them.
TEST(EngineFlows, SkipFlagsLeaveOutTheirSteps)
{
    StubEngine e;
    ZH_AnalysisSettings s = defaultSettings();
    s.skipFerruleAnalysis = 1;
    s.skipCladdingAnalysis = 1;
    ASSERT_EQ(analyseFiber(e.engine, 1, &s, nullptr), 0);
    EXPECT_TRUE(e.ferrule->calls.empty());
    EXPECT_TRUE(e.cladding->calls.empty());
    // Lifting one flag brings back that step alone, which shows that the two flags work
    // independently.
    s.skipFerruleAnalysis = 0;
    ASSERT_EQ(analyseFiber(e.engine, 1, &s, nullptr), 0);
    EXPECT_EQ(e.ferrule->calls, std::vector<std::string>{"analyzeFerrule"});
    EXPECT_TRUE(e.cladding->calls.empty());
}

TEST(EngineFlows, HdrBlendsEachCladdingThenGivesSecondExposureToCladdingAnalyser)
{
    StubEngine e;
    e.loc->onFind = [](StubAnalysis& a, const ZH_AnalysisSettings*, ResultList& list) {
        a.report(&makeCladding(10, 10)->head, list, nullptr);
        a.report(&makeCladding(40, 10)->head, list, nullptr);
        return 0;
    };
    TestImage img, second;
    ZH_AnalysisSettings s = defaultSettings(10, 10);
    ASSERT_EQ(findCladdings(e.engine, &img.image, 1, &s, nullptr), 0);
    // The search may already have handed images to this analyser, so the count is taken here and
    // the checks below look at the difference.
    const int before = e.cladding->imagesSet;
    ASSERT_EQ(analyseFiberHdr(e.engine, 1, &s, &second.image, nullptr), 0);
    EXPECT_EQ(e.cladding->imagesSet - before, 2);
    // Without a second exposure it is a plain analysis.
    ASSERT_EQ(analyseFiberHdr(e.engine, 1, &s, nullptr, nullptr), 0);
    // The difference is still 2, so a null second exposure hands the cladding analyser no further
    // image.
    EXPECT_EQ(e.cladding->imagesSet - before, 2);
}

TEST(EngineFlows, LastErrorHoldsFirstAnalyserCodeOfTheLastCall)
{
    StubEngine e;
    // The two scripts return different codes to show which one is kept. The ferrule step runs
    // before the cladding step, so its 6 is first and the later 3 does not overwrite it. The call
    // itself returns 0 in spite of both.
    e.ferrule->onFerrule = [](StubAnalysis&, const ZH_AnalysisSettings*, ResultList&) { return 6; };
    e.cladding->onCladding = [](StubAnalysis&, const ZH_AnalysisSettings*, ResultList&) { return 3; };
    ZH_AnalysisSettings s = defaultSettings();
    EXPECT_EQ(analyseFiber(e.engine, 1, &s, nullptr), 0);
    EXPECT_EQ(getAnalyserLastError(), 6);
    // Removing both scripts makes the next call run without errors. The 0 read afterwards shows
    // that the last error is reset for a new call and does not linger.
    e.ferrule->onFerrule = nullptr;
    e.cladding->onCladding = nullptr;
    EXPECT_EQ(analyseFiber(e.engine, 1, &s, nullptr), 0);
    EXPECT_EQ(getAnalyserLastError(), 0);
}

TEST(EngineFlows, CancelStopsTheRunningCallAndNothingLater)
{
    StubEngine e;
    e.loc->onFind = findOneCladding(30, 20);
    TestImage img;
    ZH_AnalysisSettings s = defaultSettings(30, 20);
    ASSERT_EQ(findCladdings(e.engine, &img.image, 1, &s, nullptr), 0);

    // The cancel arrives (as from another thread) after the first particle.
    ZHFiberInspector* engine = e.engine;
    // At i = 0 the report is accepted. At i = 1 the cancel comes first, so that report is stored
    // but answers false and the loop ends, leaving 2 of 5 particles. The script returns 0, so
    // cancelling does not turn into an error.
    e.cladding->onCladding = [engine](StubAnalysis& a, const ZH_AnalysisSettings* st, ResultList& list) {
        ZH_Cladding* parent = zh::engine::findParentCladding(st->centerX, st->centerY, list);
        for (int i = 0; i < 5; ++i) {
            if (i == 1)
                cancelAnalysis(engine);
            if (!a.report(&makeParticle(st->centerX, st->centerY)->head, list, parent))
                return 0;
        }
        return 0;
    };
    ASSERT_EQ(analyseFiber(e.engine, 1, &s, nullptr), 0);
    EXPECT_EQ(getFoundParticlesNum(e.engine, nullptr), 2) << "the refused report is kept, the search stops";

    // A cancel before a call does not reach into it.
    cancelAnalysis(e.engine);
    e.cladding->onCladding = reportParticles(3);
    ASSERT_EQ(analyseFiber(e.engine, 1, &s, nullptr), 0);
    // Exactly 3 proves two things: the earlier cancel no longer applied, and the 2 particles of
    // the cancelled run were replaced. Had they been kept, the count would be 5.
    EXPECT_EQ(getFoundParticlesNum(e.engine, nullptr), 3);
}

TEST(EngineFlows, AnalyseCladdingsDispatchesEveryRecordAndBatchesByParent)
{
    StubEngine e;
    e.loc->onFind = [](StubAnalysis& a, const ZH_AnalysisSettings*, ResultList& list) {
        for (float x : {10.0f, 40.0f, 70.0f})
            a.report(&makeCladding(x, 10)->head, list, nullptr);
        return 0;
    };
    e.cladding->onCladding = reportParticles(2);
    TestImage img;
    // One record per cladding, with matching centres, so that each analysis finds its own parent
    // in the list.
    ZH_AnalysisSettings s[3] = {defaultSettings(10, 10), defaultSettings(40, 10), defaultSettings(70, 10)};
    ASSERT_EQ(findCladdings(e.engine, &img.image, 1, &s[0], nullptr), 0);
    ASSERT_EQ(analyseCladdings(e.engine, 1, s, 3, &CallbackLog::callback), 0);
    auto& batches = CallbackLog::get().batches;
    // Six particles arrive in three batches of two. The pending batch is handed over when the
    // parent changes, so the callback never gets defects of two claddings mixed in these batches.
    ASSERT_EQ(batches.size(), 3u);
    for (auto& b : batches) {
        ASSERT_EQ(b.size(), 2u);
        EXPECT_TRUE(zh::engine::sameId(b[0]->parentId, b[1]->parentId));
    }
    EXPECT_FALSE(zh::engine::sameId(batches[0][0]->parentId, batches[1][0]->parentId));
    EXPECT_EQ(std::count(e.ferrule->calls.begin(), e.ferrule->calls.end(), "analyzeFerrule"), 0) << "no ferrule step";
    // Analysed again, every cladding of the array has its defects replaced.
    ASSERT_EQ(analyseCladdings(e.engine, 1, s, 3, nullptr), 0);
    // Six and not twelve: the old defects were dropped for all three records and not just for the
    // first one.
    EXPECT_EQ(getFoundParticlesNum(e.engine, nullptr), 6);
    // A count below 1 dispatches nothing.
    e.cladding->calls.clear();
    // The calls were cleared just before, so a single dispatched record would show up in the list
    // checked next.
    ASSERT_EQ(analyseCladdings(e.engine, 1, s, 0, nullptr), 0);
    EXPECT_TRUE(e.cladding->calls.empty());
}

TEST(EngineFlows, FindCladdingsLMRescalesOnlyArraysWithAPinSize)
{
    // Replaces the scaling step with a counter and keeps the last factor, so the test sees both
    // whether the image was rescaled and by how much.
    struct ScaleStub : StubAnalysis {
        int scaled = 0;
        float factor = 0;
        int setScale(const ZH_Image&, float f) override
        {
            ++scaled;
            factor = f;
            return 0;
        }
    };
    StubEngine e;
    auto stub = std::make_unique<ScaleStub>();
    // The raw pointer is taken before the move, after which the engine owns the stub. It may be
    // used as long as the engine keeps that analyser.
    ScaleStub* loc = stub.get();
    e.engine->setAnalyser(4, std::move(stub));
    TestImage img;
    ZH_ArraySettings as{};
    as.settings = defaultSettings();
    as.pinSize = 0;
    ASSERT_EQ(findCladdingsLM(e.engine, &img.image, 2, &as, nullptr), 0);
    as.pinSize = 500;
    ASSERT_EQ(findCladdingsLM(e.engine, &img.image, 1, &as, nullptr), 0);
    // Neither call so far may rescale: the first had 2 as its third argument but a pin size of 0,
    // the second had the pin size but only 1.
    EXPECT_EQ(loc->scaled, 0);
    ASSERT_EQ(findCladdingsLM(e.engine, &img.image, 2, &as, nullptr), 0);
    EXPECT_EQ(loc->scaled, 1);
    // The factor is the nominal 125 um cladding diameter divided by the pin size, here 0.25.
    EXPECT_FLOAT_EQ(loc->factor, 125.0f / 500.0f);
    // The rescaling comes before the search: the hole search is the last step recorded on this
    // analyser.
    EXPECT_EQ(loc->calls.back(), "findHolesLM");
}
