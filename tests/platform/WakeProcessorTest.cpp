/*
 * Steers a sleeping thread to a chosen processor by narrowing its affinity, then checks where it
 * wakes and what it may use afterwards. The thread to be steered captures itself first; another
 * thread picks a target with processorAfterCaller(), calls steerTo() and only then signals it.
 * Once awake, the thread calls release() to get its wider choice back and settleWhereWoken() to
 * pin itself again before its next sleep. Where there is no second processor the target is -1 and
 * steering is refused.
 */
#include "Threading.h"
#include "WakeProcessor.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <set>

using namespace zh::platform;

namespace {

// Process id 0 means the calling thread, so inside a worker this counts that worker's own
// processors.
int allowedCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    return CPU_COUNT(&set);
}

// Keeps the calling thread on the processor it runs on until destroyed.
struct StayHere {
    cpu_set_t before;
    // Read before the constructor body narrows the affinity, so the thread is pinned where it
    // already runs.
    int processor = sched_getcpu();
    StayHere()
    {
        sched_getaffinity(0, sizeof before, &before);
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(processor, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~StayHere() { sched_setaffinity(0, sizeof before, &before); }
};

} // namespace

TEST(WakeProcessor, SteeredThreadWakesThereAndMayRunAnywhereAfterRelease)
{
    WakeProcessor wake;
    AutoResetEvent captured, go;
    int woke = -1, allowedWhileSteered = 0, allowedAfter = 0, steeredAfter = 0, settledOn = -1, allowedSettled = 0;
    bool settled = false;
    Thread t([&] {
        wake.captureCurrentThread();
        captured.set();
        if (!go.wait(5000))
            return;
        // Sampled before release(), after which the scheduler may move the thread.
        woke = sched_getcpu();
        allowedWhileSteered = allowedCount();
        wake.release();
        allowedAfter = allowedCount();
        steeredAfter = wake.steered();
        // Before it sleeps again: back where it was woken.
        settled = wake.settleWhereWoken();
        settledOn = sched_getcpu();
        allowedSettled = allowedCount();
    });
    ASSERT_TRUE(captured.wait(5000));
    EXPECT_EQ(wake.processors(), allowedCount());
    const int target = wake.processorAfterCaller(0);
    if (allowedCount() < 2) {
        // One processor: nothing to steer to.
        EXPECT_EQ(target, -1);
        go.set();
        return;
    }
    ASSERT_GE(target, 0);
    // Must come before go.set(), or the thread could wake before it has been steered.
    ASSERT_TRUE(wake.steerTo(target));
    EXPECT_EQ(wake.steered(), target);
    go.set();
    t.join();
    EXPECT_EQ(woke, target);
    EXPECT_EQ(allowedWhileSteered, 1);
    EXPECT_EQ(allowedAfter, allowedCount()) << "released, the thread may run wherever it could before";
    EXPECT_EQ(steeredAfter, -1);
    EXPECT_TRUE(settled);
    EXPECT_EQ(settledOn, target);
    EXPECT_EQ(allowedSettled, 1);
    EXPECT_EQ(wake.steered(), target) << "the next dispatch finds it steered already";
}

TEST(WakeProcessor, ThreadsInARowGetProcessorsOfTheirOwnBesideTheCaller)
{
    WakeProcessor wake;
    wake.captureCurrentThread();
    const int n = wake.processors();
    // Pins the caller only after the capture; a capture made while pinned would see one processor,
    // as the last test shows.
    StayHere here;
    if (n < 2) {
        EXPECT_EQ(wake.processorAfterCaller(0), -1) << "one processor: nothing to steer to";
        return;
    }
    std::set<int> given;
    for (int k = 0; k < n - 1; ++k) {
        const int p = wake.processorAfterCaller(k);
        EXPECT_NE(p, here.processor) << "k " << k;
        given.insert(p);
    }
    EXPECT_EQ(static_cast<int>(given.size()), n - 1) << "each of the first n - 1 threads a processor of its own";
    // With n = 4, k = 0, 1 and 2 give three different processors and k = 3 gives the same one as k
    // = 0.
    EXPECT_EQ(wake.processorAfterCaller(n - 1), wake.processorAfterCaller(0)) << "more threads than processors wrap";
    // Nothing outside the thread's processors is steered to.
    EXPECT_FALSE(wake.steerTo(-1));
    EXPECT_FALSE(wake.steerTo(CPU_SETSIZE + 5));
    EXPECT_EQ(wake.steered(), -1);
    wake.release(); // not steered: nothing changes
    // A release that restored the captured affinity without a steer would give n here instead of
    // 1.
    EXPECT_EQ(allowedCount(), 1) << "the caller still kept where the test put it";
}

TEST(WakeProcessor, ThreadOnOneProcessorIsNotSteered)
{
    StayHere here;
    WakeProcessor wake;
    wake.captureCurrentThread();
    EXPECT_EQ(wake.processors(), 1);
    EXPECT_EQ(wake.processorAfterCaller(0), -1);
    EXPECT_FALSE(wake.steerTo(wake.processorAfterCaller(0)));
    EXPECT_FALSE(wake.settleWhereWoken()) << "never woken from a steer";
    WakeProcessor none; // never captured
    EXPECT_EQ(none.processorAfterCaller(0), -1);
    EXPECT_FALSE(none.steerTo(here.processor));
    EXPECT_FALSE(none.settleWhereWoken());
}
