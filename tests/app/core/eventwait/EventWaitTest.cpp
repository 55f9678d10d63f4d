// Waiting on the GUI thread while it goes on processing events: what runs
// during a wait, what is kept for later, and when a wait ends.
#include "../WorkerTestSupport.h"
#include "EventWait.h"

#include <QStringList>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using zh::EventWait;

class EventWaitTest : public ::testing::Test {
protected:
    TestApplication application;
    QObject context;
};

TEST_F(EventWaitTest, TimersRunDuringAWaitThatEndsOnlyWhenTheWorkFinishes)
{
    int ticks = 0;
    bool waitingSeen = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        waitingSeen = EventWait::waiting() && EventWait::busy();
    });
    timer.start(5);
    std::atomic<bool> workDone{false};
    EventWait::waitFor([&](std::function<void()> finish) {
        std::thread([&workDone, finish] {
            QThread::msleep(200);
            workDone = true;
            finish();
            finish(); // a second call does nothing
        }).detach();
    });
    EXPECT_TRUE(workDone);
    EXPECT_GT(ticks, 5) << "the thread went on serving its timers";
    EXPECT_TRUE(waitingSeen);
    EXPECT_FALSE(EventWait::waiting());
    EXPECT_FALSE(EventWait::busy());
}

TEST_F(EventWaitTest, AQuitAskedForDuringTheWaitDoesNotEndIt)
{
    QTimer::singleShot(10, [] { QCoreApplication::exit(0); });
    const int result = EventWait::runElsewhere<int>([] {
        QThread::msleep(150);
        return 42;
    });
    EXPECT_EQ(result, 42);
}

TEST_F(EventWaitTest, WorkKeptWhileBusyRunsInOrderAfterTheLastHoldAndNeverInsideAWait)
{
    QStringList ran;
    {
        const EventWait::Hold sequence;
        EventWait::waitFor([&](std::function<void()> finish) {
            // Handlers that run inside the wait defer their work.
            QTimer::singleShot(0, [&, finish] {
                EXPECT_TRUE(EventWait::deferredWhileWaiting(&context, [&] { ran << "first"; }));
                EXPECT_TRUE(EventWait::deferredWhileWaiting(&context, [&] { ran << "second"; }));
                finish();
            });
        });
        // Between two steps the sequence still holds the thread busy.
        EventWait::whenIdle(&context, [&] { ran << "third"; });
        EventWait::processPending();
        EXPECT_TRUE(ran.isEmpty());
    }
    EXPECT_TRUE(ran.isEmpty()) << "posted, not run from the Hold's end";
    ASSERT_TRUE(waitUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (QStringList{"first", "second", "third"}));

    // Not waiting: the handler goes on at once; idle: the work runs now.
    EXPECT_FALSE(EventWait::deferredWhileWaiting(&context, [&] { ran << "never"; }));
    EventWait::whenIdle(&context, [&] { ran << "now"; });
    EXPECT_EQ(ran.last(), "now");
}

TEST_F(EventWaitTest, KeptWorkOfAContextThatIsGoneIsDropped)
{
    bool ran = false;
    {
        auto* gone = new QObject;
        const EventWait::Hold hold;
        EventWait::whenIdle(gone, [&] { ran = true; });
        delete gone;
    }
    waitUntil([] { return false; }, 50);
    EXPECT_FALSE(ran);
}
