// The serial switch-over watcher with the port and adapter doubles: it
// repeats the switch command until the adapter appears, announces that
// once, and stops promptly when asked to.

#include "ComPort_Thread.h"
#include "SerialSwitch.h"
#include "SerialSwitchDoubles.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <atomic>
#include <memory>

using namespace zh::platform;

namespace {

struct ComPortThreadTest : ::testing::Test
{
    std::shared_ptr<PortsDouble> ports = std::make_shared<PortsDouble>();
    std::shared_ptr<AdaptersDouble> adapters = std::make_shared<AdaptersDouble>();
    QMutex pauseLock;
    QList<int> pauses;
    std::atomic<int> switchOvers{0};
    ComPort_Thread watcher;

    void SetUp() override
    {
        setSerialPortLayer(ports);
        setNetworkAdapterLayer(adapters);
        QObject::connect(&watcher, &ComPort_Thread::sigComPortSwitchOver, [this] { ++switchOvers; });
    }
    void TearDown() override
    {
        watcher.stopWatching();
        setSerialPortLayer(nullptr);
        setNetworkAdapterLayer(nullptr);
        setSerialSwitchPause(nullptr);
    }
    void recordPauses()
    {
        setSerialSwitchPause([this](int ms) {
            QMutexLocker guard(&pauseLock);
            pauses << ms;
        });
    }
    // The adapter shows up at the first look of the third round (each round
    // looks twice).
    void adapterOnThirdRound()
    {
        adapters->fetches = {{wiredAdapter()}, {wiredAdapter()}, {wiredAdapter()}, {wiredAdapter()},
                             {wiredAdapter(), usbAdapter("127.0.0.3")}};
    }
};

} // namespace

TEST_F(ComPortThreadTest, RepeatsTheSwitchUntilTheAdapterAppearsThenAnnouncesOnce)
{
    recordPauses();
    ports->list = {{"Switch (ttyACM0)", "USB\\VID_158E&PID_2005", "/dev/ttyACM0"}};
    adapterOnThirdRound();
    watcher.start();
    ASSERT_TRUE(watcher.wait(10000));
    EXPECT_EQ(switchOvers.load(), 1);
    EXPECT_EQ(ports->writes(), 3);
    EXPECT_EQ(adapters->fetchCount(), 5);
}

TEST_F(ComPortThreadTest, PausesOneSecondAfterEachFailedSend)
{
    recordPauses();
    // No switch device: every send fails, the watcher waits 1 s, then looks
    // (twice per round, 1 s apart, and 1 s after the match).
    adapterOnThirdRound();
    watcher.start();
    ASSERT_TRUE(watcher.wait(10000));
    EXPECT_EQ(switchOvers.load(), 1);
    EXPECT_EQ(ports->writes(), 0);
    const QList<int> round{1000, 1000, 1000};
    const QList<int> expected = round + round + QList<int>{1000, 1000};
    EXPECT_EQ(pauses, expected);
}

TEST_F(ComPortThreadTest, StopsWithinItsPausesWhenTheAdapterNeverAppears)
{
    // Real pauses; the adapter never comes.
    ports->list = {{"Switch (ttyACM0)", "USB\\VID_158E&PID_2005", "/dev/ttyACM0"}};
    adapters->fetches = {{wiredAdapter()}};
    watcher.start();
    QThread::msleep(300);
    ASSERT_TRUE(watcher.isRunning());
    QElapsedTimer clock;
    clock.start();
    watcher.requestInterruption();
    ASSERT_TRUE(watcher.wait(5000));
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_EQ(switchOvers.load(), 0);
}
