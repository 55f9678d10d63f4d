/*
 * Checks which waits a signal satisfies and what each wait takes away. Worker threads and short
 * sleeps put waiters in place before a signal comes, while zero timeouts poll the state without
 * blocking. Auto-reset events and semaphores lose a signal to a successful wait, so the order of
 * the polls matters; a manual-reset event keeps its signal until reset().
 */
#include "Clock.h"
#include "Threading.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace zh::platform;

TEST(Threading, AutoResetEventReleasesOneWaiterPerSet)
{
    AutoResetEvent ev;
    std::atomic<int> woke{0};
    Thread a([&] { if (ev.wait(2000)) ++woke; });
    Thread b([&] { if (ev.wait(2000)) ++woke; });
    sleepMs(50);
    ev.set();
    // Leaves time for a wrongly released second waiter to show up in the count.
    sleepMs(100);
    EXPECT_EQ(woke.load(), 1);
    ev.set();
    a.join();
    b.join();
    EXPECT_EQ(woke.load(), 2);
    EXPECT_FALSE(ev.wait(0)) << "a consumed signal must not stay set";
}

TEST(Threading, WaitTimesOutAndReportsLowestSignalledIndex)
{
    AutoResetEvent e0, e1;
    Semaphore sem(0, 3);
    int64_t t0 = monotonicMs();
    EXPECT_EQ(waitAny({&e0, &e1, &sem}, 80), kWaitTimeout);
    EXPECT_GE(monotonicMs() - t0, 75);

    e1.set();
    ASSERT_TRUE(sem.release(2));
    // Index 1 wins over 2 and uses up e1. The two semaphore counts then serve one call each, and
    // the fourth call finds nothing left.
    EXPECT_EQ(waitAny({&e0, &e1, &sem}, 0), 1);
    EXPECT_EQ(waitAny({&e0, &e1, &sem}, 0), 2);
    EXPECT_EQ(waitAny({&e0, &e1, &sem}, 0), 2);
    EXPECT_EQ(waitAny({&e0, &e1, &sem}, 0), kWaitTimeout);
}

TEST(Threading, SemaphoreRefusesReleasePastMaximum)
{
    Semaphore sem(2, 3);
    EXPECT_TRUE(sem.release(1));
    EXPECT_FALSE(sem.release(1));
    EXPECT_EQ(sem.count(), 3);
    EXPECT_TRUE(sem.wait(0));
    EXPECT_EQ(sem.count(), 2);
}

TEST(Threading, ManualResetEventStaysSetForEveryWaiter)
{
    ManualResetEvent ev;
    ev.set();
    EXPECT_TRUE(ev.wait(0));
    EXPECT_TRUE(ev.wait(0));
    ev.reset();
    EXPECT_FALSE(ev.wait(10));
}

TEST(Threading, WaiterWakesOnSignalFromAnotherThread)
{
    AutoResetEvent ev;
    Thread t([&] {
        sleepMs(30);
        ev.set();
    });
    int64_t t0 = monotonicMs();
    EXPECT_TRUE(ev.wait(kInfinite));
    EXPECT_LT(monotonicMs() - t0, 2000);
}

TEST(Threading, WaitAllTakesEverySignalOnlyWhenAllAreSet)
{
    AutoResetEvent e0(true), e1;
    Semaphore sem(1, 3);
    // e0 and sem are ready but e1 is not, so the wait must fail as a whole.
    EXPECT_FALSE(waitAll({&e0, &e1, &sem}, 30));
    // Nothing was taken by the failed wait.
    EXPECT_EQ(sem.count(), 1);
    Thread late([&] {
        sleepMs(40);
        e1.set();
    });
    EXPECT_TRUE(waitAll({&e0, &e1, &sem}, 2000));
    late.join();
    EXPECT_FALSE(e0.wait(0));
    EXPECT_FALSE(e1.wait(0));
    EXPECT_EQ(sem.count(), 0);
    EXPECT_TRUE(waitAll({}, 0)) << "an empty set is signalled";
}
