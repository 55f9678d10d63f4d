// The engine worker while the GUI thread goes its own way: the operator
// closes the current image during an analysis, and the program quits with
// an analysis running (also while a record waits for the GUI thread).
#include "EngineWorkerFixture.h"
#include "ScriptedRecords.h"

#include <chrono>
#include <thread>

TEST_F(EngineWorkerTest, ClosingTheCurrentImageWhileAnAnalysisRunsIsHarmless)
{
    scripted::Script script;
    script.claddings = claddingRow(12);
    script.analyse = defectsFor(script.claddings);
    scripted::setScript(script);
    window.onParticle = [this] {
        if (window.current)
            window.closeCurrentImage();
    };
    ASSERT_TRUE(analyse(ZH_FiberArray, ZH_MAGNIFICATION_LOW));
    EXPECT_EQ(scripted::calls().size(), 13u) << "the worker goes on with its copies";
    EXPECT_EQ(window.log.count("particle"), 24);
    EXPECT_EQ(window.log.count("scratch"), 12);
    EXPECT_EQ(window.log.indexOf("closed"), window.log.indexOf("particle") + 1);
    EXPECT_TRUE(window.log.endsWith("timer"));
}

TEST_F(EngineWorkerTest, QuittingWithAnAnalysisRunningEndsAtOnce)
{
    scripted::Script script;
    script.claddings = claddingRow(2);
    const std::vector<ZH_Cladding> claddings = script.claddings;
    // Each analysis hands over a particle, then works until it is
    // cancelled (or for a minute).
    script.analyse = [claddings](const scripted::Call& call, ZH_ResultCallback cb) {
        if (const ZH_Cladding* c = analysedCladding(claddings, call)) {
            DefectBatch batch(c->head.featureId, 1, 0);
            batch.deliver(cb);
        }
        for (int i = 0; i < 6000 && !scripted::cancelled(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    scripted::setScript(script);
    worker->invokeAnalyzeImage(ZH_FiberArray, ZH_MAGNIFICATION_LOW);
    worker->invokeAnalyzeImage(ZH_FiberArray, ZH_MAGNIFICATION_LOW); // a second one queued
    // The GUI thread delivers events until the first analyse call began, then
    // stops: the particle's hand-over waits for it, as at the end of the
    // event loop.
    ASSERT_TRUE(waitUntil([] { return !scripted::callNames().empty() && scripted::callNames().back() == "analyseFiber"; }));
    // The particle's hand-over may still have slipped into the last delivery
    // of events; either way the analysis itself is still working.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));

    QElapsedTimer clock;
    clock.start();
    stopWorker();
    // The analysis would work on for a minute without the cancel.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_TRUE(thread.isFinished());
    EXPECT_GT(scripted::cancelCount(), 0);
    EXPECT_EQ(scripted::callNames(), (std::vector<std::string>{"findCladdingsLM", "analyseFiber"}))
        << "nothing more after the cancel";
    EXPECT_FALSE(window.log.contains("complete true"));
}
