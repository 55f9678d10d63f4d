// The asynchronous cladding analyser behind analyseCladdings: claddings
// spread over the workers, each analysed on its crop, and their defects
// reported on the caller's thread in image coordinates under their cladding.
#include "AnalysisFixtures.h"
#include "ZHFiberInspector.h"
#include "ZHFitAsyncAnalysis.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>

namespace {

// The engine with the asynchronous analyser as its cladding analyser and a
// locating slot that lists the claddings of the face.
struct AsyncEngine {
    ZHFiberInspector* engine = ZHFiberInspector::instance(true);
    StubAnalysis* loc = nullptr;
    explicit AsyncEngine(int workers = ZHFitAsyncAnalysis::kWorkers)
    {
        engine->locMode = 4;
        engine->claddingMode = 3;
        engine->ferruleMode = 1;
        auto l = std::make_unique<StubAnalysis>();
        loc = l.get();
        engine->setAnalyser(4, std::move(l));
        engine->setAnalyser(3, std::make_unique<ZHFitAsyncAnalysis>(workers));
        CallbackLog::get().clear();
    }
    ~AsyncEngine()
    {
        closeAnalyser(engine);
        CallbackLog::get().clear();
    }
    void find(SpotFace& face)
    {
        loc->onFind = listCladdings(face);
        ZH_Image image = face.image();
        const ZH_AnalysisSettings s = face.settings(0);
        ASSERT_EQ(findCladdings(engine, &image, 1, &s, nullptr), 0);
        ASSERT_EQ(getFoundCladdingsNum(engine), int(face.fibres.size()));
    }
    const ZH_Cladding* cladding(size_t i) const
    {
        return reinterpret_cast<const ZH_Cladding*>(engine->results().at(i));
    }
};

// The thread the callback ran on, for each batch.
std::vector<std::thread::id> g_callbackThreads;
void recordingCallback(ZH_FeatureHead** records, uint32_t count)
{
    g_callbackThreads.push_back(std::this_thread::get_id());
    CallbackLog::callback(records, count);
}

// Analyses every fibre of the face at once and checks that each cladding
// got one batch holding its spot, in image coordinates.
void expectOneBatchPerCladding(AsyncEngine& e, SpotFace& face)
{
    std::vector<ZH_AnalysisSettings> settings;
    for (size_t i = 0; i < face.fibres.size(); ++i)
        settings.push_back(face.settings(i));
    g_callbackThreads.clear();
    ASSERT_EQ(analyseCladdings(e.engine, 1, settings.data(), int(settings.size()), &recordingCallback), 0);

    const auto& batches = CallbackLog::get().batches;
    ASSERT_EQ(batches.size(), face.fibres.size());
    for (std::thread::id t : g_callbackThreads)
        EXPECT_EQ(t, std::this_thread::get_id());
    std::map<std::string, size_t> batchOf;
    for (size_t b = 0; b < batches.size(); ++b) {
        const std::string parent(batches[b][0]->parentId, ZH_FEATURE_ID_LEN);
        for (ZH_FeatureHead* r : batches[b])
            EXPECT_EQ(std::string(r->parentId, ZH_FEATURE_ID_LEN), parent);
        EXPECT_TRUE(batchOf.emplace(parent, b).second) << "two batches of one cladding";
    }
    for (size_t i = 0; i < face.fibres.size(); ++i) {
        const ZH_Cladding* c = e.cladding(i);
        const std::string id(c->head.featureId, ZH_FEATURE_ID_LEN);
        ASSERT_EQ(batchOf.count(id), 1u) << "cladding " << i;
        const auto& batch = batches[batchOf[id]];
        EXPECT_EQ(getFoundParticlesNum(e.engine, c->head.featureId), int(batch.size()));
        bool spot = false;
        for (ZH_FeatureHead* r : batch) {
            if (r->featureType != ZH_FEATURE_PARTICLE)
                continue;
            auto* p = reinterpret_cast<ZH_Particle*>(r);
            if (std::fabs(p->circleX - face.spotX(i)) <= 1.0 && std::fabs(p->circleY - face.spotY(i)) <= 1.0) {
                spot = true;
                // Its pixels are in image coordinates too.
                ASSERT_GT(p->pointCount, 0);
                EXPECT_NEAR(p->points[0].x, face.spotX(i), face.scene.umToPx(6.0));
                EXPECT_NEAR(p->points[0].y, face.spotY(i), face.scene.umToPx(6.0));
            }
        }
        EXPECT_TRUE(spot) << "cladding " << i << ": no particle at " << face.spotX(i) << ", " << face.spotY(i);
    }
}

} // namespace

TEST(FitAsyncAnalysis, ThreeCladdingsGiveThreeBatchesInImageCoordinates)
{
    SpotFace face(2400, 1000,
                  {{400.0, 480.0, 17.6, 9.6}, {1200.0, 500.0, -25.0, 10.0}, {2000.0, 470.0, 5.0, -30.0}});
    AsyncEngine e;
    e.find(face);
    expectOneBatchPerCladding(e, face);
    EXPECT_EQ(getAnalyserLastError(), 0);

    // Analysed again: the earlier defects are replaced, not added to.
    const int particles = getFoundParticlesNum(e.engine, nullptr);
    CallbackLog::get().clear();
    expectOneBatchPerCladding(e, face);
    EXPECT_EQ(getFoundParticlesNum(e.engine, nullptr), particles);
}

TEST(FitAsyncAnalysis, WorkersThatTookItemsWaitOnProcessorsOfTheirOwn)
{
    // Each worker that took a cladding waits for the next one on a
    // processor of its own, where its next dispatch wakes it (while it runs
    // its item the scheduler may move it); no other thread is held.
    cpu_set_t process;
    CPU_ZERO(&process);
    ASSERT_EQ(sched_getaffinity(0, sizeof process, &process), 0);
    // Beside the dispatcher's processor there are n - 1 (none with one).
    const int n = CPU_COUNT(&process);
    SpotFace face(2400, 1000,
                  {{400.0, 480.0, 17.6, 9.6}, {1200.0, 500.0, -25.0, 10.0}, {2000.0, 470.0, 5.0, -30.0}});
    AsyncEngine e;
    e.find(face);
    for (int round = 0; round < 3; ++round) {
        CallbackLog::get().clear();
        expectOneBatchPerCladding(e, face);
    }
    std::set<int> held;
    int threads = 0, heldThreads = 0;
    for (auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        cpu_set_t allowed;
        CPU_ZERO(&allowed);
        ASSERT_EQ(sched_getaffinity(std::stoi(task.path().filename().string()), sizeof allowed, &allowed), 0);
        ++threads;
        if (CPU_EQUAL(&allowed, &process))
            continue;
        ASSERT_EQ(CPU_COUNT(&allowed), 1) << "thread " << task.path().filename();
        ++heldThreads;
        for (int p = 0; p < CPU_SETSIZE; ++p)
            if (CPU_ISSET(p, &allowed))
                held.insert(p);
    }
    EXPECT_GE(threads, ZHFitAsyncAnalysis::kWorkers);
    EXPECT_EQ(heldThreads, n < 2 ? 0 : 3) << "the three workers that took the claddings";
    EXPECT_EQ(int(held.size()), n < 2 ? 0 : std::min(3, n - 1)) << "each on a processor of its own";
}

TEST(FitAsyncAnalysis, AWorkerFindsTheDefectsOfItsLastCladdingAsOfItsFirst)
{
    // One worker analyses the same dirty cladding over and over, as it does
    // one cladding of each image of a long day: what it finds in the last
    // one is what it found in the first, however many defects came before.
    SpotFace face(800, 800, {{400.0, 400.0, 20.0, 10.0}});
    for (int row = -4; row <= 4; ++row)
        for (int col = -4; col <= 4; ++col)
            if (row * row + col * col <= 16 && (row != 0 || col != 0))
                face.scene.particles.push_back(
                    {400.0 + face.scene.umToPx(11.0 * col), 400.0 + face.scene.umToPx(11.0 * row), 4.0, 40});
    face.pixels = zh::sim::render(face.scene);
    AsyncEngine e(1);
    e.find(face);
    const ZH_AnalysisSettings s = face.settings(0);
    ASSERT_EQ(analyseCladdings(e.engine, 1, &s, 1, nullptr), 0);
    const int first = getFoundParticlesNum(e.engine, nullptr);
    ASSERT_GT(first, 40);
    // More than the defects a table of 25,000 entries holds.
    const int rounds = 25000 / first + 10;
    for (int i = 0; i < rounds; ++i)
        ASSERT_EQ(analyseCladdings(e.engine, 1, &s, 1, nullptr), 0);
    EXPECT_EQ(getFoundParticlesNum(e.engine, nullptr), first) << "after " << rounds << " analyses";
    EXPECT_EQ(getAnalyserLastError(), 0);
}

TEST(FitAsyncAnalysis, OneWorkerTakesTheCladdingsInTurn)
{
    // With the only worker busy, each dispatch waits until it is idle again.
    SpotFace face(2400, 1000,
                  {{400.0, 480.0, 17.6, 9.6}, {1200.0, 500.0, -25.0, 10.0}, {2000.0, 470.0, 5.0, -30.0}});
    AsyncEngine e(1);
    e.find(face);
    expectOneBatchPerCladding(e, face);
}

TEST(FitAsyncAnalysis, CropsAreBoundedAndCutAtTheImageBorder)
{
    struct Case {
        float x, y, diameterPix;
        bool inside;
        int32_t crop[4];
    } cases[] = {
        // The half-size is bounded to 319 px.
        {100.0f, 100.0f, 400.0f, true, {0, 0, 638, 638}},
        // Cut at the right border.
        {1200.0f, 480.0f, 277.78f, true, {922, 202, 358, 555}},
        {2000.0f, 480.0f, 277.78f, false, {}},
        {640.0f, 480.0f, NAN, false, {}},
    };
    for (const Case& k : cases) {
        ZH_Cladding c{};
        c.centerX = k.x;
        c.centerY = k.y;
        c.diameterPix = k.diameterPix;
        int32_t r[4] = {-1, -1, -1, -1};
        ASSERT_EQ(ZHFitAsyncAnalysis::cropRect(c, 1280, 960, r[0], r[1], r[2], r[3]), k.inside) << k.x;
        if (k.inside) {
            EXPECT_EQ(std::vector<int32_t>(r, r + 4), std::vector<int32_t>(k.crop, k.crop + 4)) << k.x;
        }
    }

    // Claddings at the border: their spots come back where they are drawn.
    SpotFace face(1280, 960, {{100.0, 100.0, 25.0, 25.0, 180.0}, {1200.0, 600.0, -30.0, 10.0}});
    AsyncEngine e;
    e.find(face);
    expectOneBatchPerCladding(e, face);
}

TEST(FitAsyncAnalysis, DroppedItemsShowInTheLastError)
{
    SpotFace face(1280, 960, {{640.0, 480.0, 17.6, 9.6}});
    AsyncEngine e;
    e.find(face);
    // A cladding wholly outside the image cannot be cut out.
    ZH_AnalysisSettings away = face.settings(0);
    away.centerX = 5000.0f;
    ASSERT_EQ(analyseCladdings(e.engine, 1, &away, 1, &CallbackLog::callback), 0);
    EXPECT_TRUE(CallbackLog::get().batches.empty());
    EXPECT_EQ(getAnalyserLastError(), 5);

    const ZH_AnalysisSettings s = face.settings(0);
    ASSERT_EQ(analyseCladdings(e.engine, 1, &s, 1, &CallbackLog::callback), 0);
    EXPECT_EQ(CallbackLog::get().batches.size(), 1u);
    EXPECT_EQ(getAnalyserLastError(), 0);

    // No worker at all: nothing is dispatched, and the call says why.
    e.engine->setAnalyser(3, std::make_unique<ZHFitAsyncAnalysis>(0));
    CallbackLog::get().clear();
    ASSERT_EQ(analyseCladdings(e.engine, 1, &s, 1, &CallbackLog::callback), 0);
    EXPECT_TRUE(CallbackLog::get().batches.empty());
    EXPECT_EQ(getAnalyserLastError(), 11);
}

TEST(FitAsyncAnalysis, WorkersRegisterBeforeUseAndEndWithTheAnalyser)
{
    const int before = threadCount();
    {
        ZHFitAsyncAnalysis a;
        EXPECT_EQ(a.registeredWorkers(), 12);
        EXPECT_EQ(threadCount(), before + 12);
        // Nothing dispatched: the drain returns at once.
        EXPECT_EQ(a.finishAnalysis(), 0);

        SpotFace face(1280, 960, {{640.0, 480.0, 17.6, 9.6}});
        ASSERT_EQ(a.setImageData(face.image()), 0);
        ResultList list;
        const ZH_AnalysisSettings s = face.settings(0);
        // Right after construction a worker takes the cladding.
        EXPECT_EQ(a.analyzeCladding(1, &s, list), 0);
        EXPECT_EQ(a.finishAnalysis(), 0);
        EXPECT_FALSE(list.empty());
        for (ZH_FeatureHead* r : list)
            zh::engine::freeRecord(r);

        // Not offered.
        EXPECT_EQ(a.findHoles(1, &s, list, 1), 3);
        EXPECT_EQ(a.analyzeFerrule(1, &s, list), 3);
        EXPECT_EQ(a.analyzeCladding(1, nullptr, list), 5);
        ZH_Image none{450.0f, 10, 10, 8, nullptr};
        EXPECT_EQ(a.setImageData(none), 5);
    }
    EXPECT_EQ(threadCount(), before);
}
