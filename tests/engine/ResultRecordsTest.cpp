// Identifiers, the parent-cladding lookup and the batching of reported records.
#include "StubAnalysis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

using namespace zh::engine;

namespace {

// The list owns its records here: TearDown frees whatever is still in it, so a test must free by
// hand a record that was never listed or has been withdrawn. The callback log is shared by the
// whole process and keeps bare pointers, so it is cleared before each test and again once the
// records are freed.
struct ReportFixture : ::testing::Test {
    StubAnalysis analyser;
    ResultList list;
    void SetUp() override
    {
        CallbackLog::get().clear();
        analyser.setCallback(&CallbackLog::callback);
    }
    void TearDown() override
    {
        for (auto* r : list)
            freeRecord(r);
        CallbackLog::get().clear();
    }
    std::vector<size_t> batchSizes() const
    {
        std::vector<size_t> out;
        for (auto& b : CallbackLog::get().batches)
            out.push_back(b.size());
        return out;
    }
};

} // namespace

TEST(FeatureIds, TwelveAlphanumericCharactersAndNoTerminator)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        char id[13];
        // The byte just past the id acts as a sentinel: a terminating zero written by
        // makeFeatureId would replace it.
        id[12] = '#';
        makeFeatureId(id);
        EXPECT_EQ(id[12], '#') << "no terminator is written";
        for (int k = 0; k < 12; ++k)
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(id[k]))) << id[k];
        seen.insert(std::string(id, 12));
    }
    EXPECT_EQ(seen.size(), 200u);

    ZH_Particle* p = newParticle();
    EXPECT_EQ(std::string(p->head.parentId, 12), std::string(12, ' '));
    EXPECT_EQ(p->Type, 9);
    EXPECT_EQ(p->Passes, -1);
    EXPECT_FLOAT_EQ(p->AspectRatio, 1.0f);
    freeRecord(&p->head);
}

TEST(FeatureIds, OwnGeneratorIgnoresTheProcessWideOne)
{
    seedFeatureIds(7);
    char a[12], b[12];
    makeFeatureId(a);
    seedFeatureIds(7);
    // Reseeding the C library's generator between two runs from the same seed must not change the
    // id, so the ids can't be drawn from std::rand.
    std::srand(12345);
    makeFeatureId(b);
    EXPECT_EQ(std::memcmp(a, b, 12), 0);
}

TEST(ParentCladding, FoundStrictlyWithinTwoPixels)
{
    ResultList list;
    list.push_back(&makeCladding(100, 100)->head);
    // The limit applies to each axis separately: an offset of 1.9 on both axes is about 2.69 px
    // away in a straight line and is still found, while exactly 2.0 on one axis is not.
    struct Case {
        float dx, dy;
        bool found;
    } cases[] = {{1.9f, 1.9f, true}, {-1.9f, 1.9f, true}, {2.0f, 0.0f, false}, {0.0f, -2.0f, false}, {2.0f, 2.0f, false}};
    for (const auto& c : cases)
        EXPECT_EQ(findParentCladding(100 + c.dx, 100 + c.dy, list) != nullptr, c.found) << c.dx << "," << c.dy;
    // Only claddings qualify, the first in list order wins.
    ResultList mixed;
    mixed.push_back(&makeParticle(50, 50)->head);
    // This cladding is half a pixel off while the next one lies exactly on the point, so a search
    // for the nearest would return the other. The particle listed ahead of both must be skipped.
    ZH_Cladding* first = makeCladding(50.5f, 50);
    mixed.push_back(&first->head);
    mixed.push_back(&makeCladding(50, 50)->head);
    EXPECT_EQ(findParentCladding(50, 50, mixed), first);
    for (auto* r : list)
        freeRecord(r);
    for (auto* r : mixed)
        freeRecord(r);
}

TEST_F(ReportFixture, NewParentStartsNewBatchAndFlushDeliversTheRest)
{
    ZH_Cladding* a = makeCladding(10, 10);
    ZH_Cladding* b = makeCladding(60, 10);
    // A cladding is delivered at once in a batch of its own. Particles wait until one with a
    // different parent arrives or flushBatch is called, so the two of a go out as a batch of 2
    // only when b's first particle is reported.
    analyser.report(&a->head, list, nullptr);
    analyser.report(&b->head, list, nullptr);
    analyser.report(&makeParticle(10, 10)->head, list, a);
    analyser.report(&makeParticle(11, 10)->head, list, a);
    EXPECT_EQ(batchSizes(), (std::vector<size_t>{1, 1}));
    analyser.report(&makeParticle(60, 10)->head, list, b);
    EXPECT_EQ(batchSizes(), (std::vector<size_t>{1, 1, 2}));
    analyser.flushBatch();
    EXPECT_EQ(batchSizes(), (std::vector<size_t>{1, 1, 2, 1}));
    auto& last = CallbackLog::get().batches.back();
    // The particle was made without a parent; report copies the cladding's id into it.
    EXPECT_TRUE(sameId(last[0]->parentId, b->head.featureId));
    EXPECT_EQ(list.size(), 5u);
}

TEST_F(ReportFixture, ParticlesAndScratchesOfOneCladdingShareABatchInOrder)
{
    ZH_Cladding* a = makeCladding(10, 10);
    // Listed directly rather than reported, so the cladding causes no batch and the first one seen
    // below is the hole's.
    list.push_back(&a->head);
    ZH_Particle* p1 = makeParticle(1, 1);
    ZH_Scratch* s = makeScratch(0, 0, 5, 5);
    ZH_Particle* p2 = makeParticle(2, 2);
    analyser.report(&p1->head, list, a);
    analyser.report(&s->head, list, a);
    // A cladding, hole or frame in between goes out alone and ends no batch.
    ZH_GuideHole* hole = newGuideHole();
    analyser.report(&hole->head, list, nullptr);
    analyser.report(&p2->head, list, a);
    EXPECT_EQ(batchSizes(), (std::vector<size_t>{1}));
    analyser.flushBatch();
    ASSERT_EQ(batchSizes(), (std::vector<size_t>{1, 3}));
    auto& batch = CallbackLog::get().batches[1];
    EXPECT_EQ(batch[0], &p1->head);
    EXPECT_EQ(batch[1], &s->head);
    EXPECT_EQ(batch[2], &p2->head);
}

TEST_F(ReportFixture, WithoutCallbackRecordsAreOnlyListedAndOddTypesNotListed)
{
    analyser.setCallback(nullptr);
    analyser.report(&makeParticle(1, 1)->head, list, nullptr);
    EXPECT_EQ(list.size(), 1u);
    // Without a callback nothing may be queued, or a callback set later would receive old records.
    EXPECT_TRUE(analyser.pendingBatch().empty());

    analyser.setCallback(&CallbackLog::callback);
    ZH_Group* g = new ZH_Group{};
    g->head.featureType = ZH_FEATURE_GROUP;
    analyser.report(&g->head, list, nullptr);
    EXPECT_EQ(list.size(), 1u) << "a group is delivered but not listed";
    EXPECT_EQ(batchSizes(), (std::vector<size_t>{1}));
    // The group never entered the list, so TearDown won't free it.
    freeRecord(&g->head);
}

TEST_F(ReportFixture, CancelledReportStillListsAndDelivers)
{
    ZH_Cladding* c = makeCladding(5, 5);
    analyser.setCancelled(true);
    // The false result tells the caller of the cancellation, but the record has been listed by
    // then and so still belongs to the list.
    EXPECT_FALSE(analyser.report(&c->head, list, nullptr));
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(batchSizes(), (std::vector<size_t>{1}));
}

TEST_F(ReportFixture, WithdrawnParticleLeavesBatchAndList)
{
    ZH_Cladding* a = makeCladding(10, 10);
    list.push_back(&a->head);
    ZH_Particle* keep = makeParticle(1, 1);
    ZH_Particle* gone = makeParticle(2, 2);
    analyser.report(&keep->head, list, a);
    analyser.report(&gone->head, list, a);
    // withdraw takes the record out of both the waiting batch and the list without freeing it.
    // That has to come before freeRecord, or the flush would deliver a dangling pointer and
    // TearDown would free the record twice.
    EXPECT_TRUE(analyser.withdraw(&gone->head, list));
    freeRecord(&gone->head);
    analyser.flushBatch();
    ASSERT_EQ(batchSizes(), (std::vector<size_t>{1}));
    EXPECT_EQ(CallbackLog::get().batches[0][0], &keep->head);
    EXPECT_EQ(list.size(), 2u);
}
