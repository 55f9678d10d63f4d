// The board simulator on its own, spoken to line by line.
#include "BoardSimulator.h"

#include "Clock.h"
#include "NumText.h"
#include "TcpSocket.h"

#include <gtest/gtest.h>

#include <cmath>
#include <mutex>

#include "Threading.h"

using zh::sim::BoardOptions;
using zh::sim::BoardSimulator;
using zh::sim::FaultRule;
using zh::sim::TriggerPulse;

namespace {

class Client {
public:
    explicit Client(int port) { EXPECT_EQ(m_sock.connect("127.0.0.1", port, 2000), 0); }
    // Sends a line and returns the reply line without its line end, or
    // "<none>" when nothing came within the wait.
    std::string ask(const std::string& line, int64_t waitMs = 2000)
    {
        int err = 0;
        std::string bytes = line + "\r\n";
        m_sock.send(bytes.data(), bytes.size(), &err);
        return readLine(waitMs);
    }
    std::string readLine(int64_t waitMs)
    {
        // One deadline for the whole line: pieces trickling in do not extend the wait.
        int64_t end = zh::platform::monotonicMs() + waitMs;
        while (m_in.find('\n') == std::string::npos) {
            int err = 0;
            int64_t left = end - zh::platform::monotonicMs();
            if (left <= 0 || m_sock.waitReadable(left, &err) <= 0)
                return "<none>";
            char buf[512];
            long n = m_sock.receive(buf, sizeof buf, &err);
            if (n <= 0)
                return "<closed>";
            m_in.append(buf, static_cast<size_t>(n));
        }
        size_t nl = m_in.find('\n');
        std::string line = m_in.substr(0, nl);
        m_in.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        return line;
    }

private:
    zh::platform::TcpSocket m_sock;
    std::string m_in;
};

// Simulated time runs 20 times faster than real time, so a move of 0.5 simulated seconds takes
// about 25 ms.
BoardOptions fast()
{
    BoardOptions o;
    o.timeScale = 20;
    return o;
}

void waitUntilStill(Client& c, int axis)
{
    for (int i = 0; i < 2000 && c.ask(zh::platform::cformat("MOVE:COMPLETE? %d T", axis)) == "1 T"; ++i)
        zh::platform::sleepMs(2);
}

TEST(BoardSimulator, MovesTakeTimeAndStopAtTheEndSensors)
{
    BoardSimulator board(fast());
    ASSERT_TRUE(board.start());
    Client c(board.port());
    EXPECT_EQ(c.ask("READ:MOTOR? 0 ab12"), "104857600 ab12"); // 2.0 mm
    // Half a revolution of the focus axis (0.5 mm) at table 0: 0.1 s simulated.
    EXPECT_EQ(c.ask("MOVE? 3.14159265 0"), "Move Started");
    EXPECT_EQ(c.ask("MOVE:COMPLETE? 0 x"), "1 x");
    EXPECT_TRUE(board.state().axes[0].moving);
    waitUntilStill(c, 0);
    // 2.0 mm reads 104857600, so 1 mm is 52428800 counts. The half turn adds 0.5 mm or 26214400
    // counts, which gives 131072000.
    EXPECT_EQ(c.ask("READ:MOTOR? 0 x"), "131072000 x");
    EXPECT_NEAR(board.state().axes[0].positionMm, 2.5, 1e-9);

    // 3 mm further would pass the far sensor at 4.0 mm: the axis stops there.
    EXPECT_EQ(c.ask("MOVE? 18.8495559 0"), "Move Started");
    // The command asks for three turns, from 2.5 to 5.5 mm, and still gets "Move Started"; only
    // the end position shows that it was cut short.
    waitUntilStill(c, 0);
    EXPECT_NEAR(board.state().axes[0].positionMm, 4.0, 1e-9);
    EXPECT_TRUE(board.state().axes[0].farSensor);
    // At the far sensor a move further out is refused at once, while one in the other direction is
    // accepted.
    EXPECT_EQ(c.ask("MOVE? 0.1 0"), "Move Error: FEND_SENSOR");
    EXPECT_EQ(c.ask("MOVE? -3.14159265 0"), "Move Started"); // away from it
    waitUntilStill(c, 0);
    // Moving away does not show in the flag by itself here; the test clears it explicitly before
    // expecting it to be off.
    EXPECT_EQ(c.ask("CLEAR:SENSOR:FLAGS? 0"), "OK");
    EXPECT_FALSE(board.state().axes[0].farSensor);

    // Homing drives to the near sensor, the counter's zero.
    EXPECT_EQ(c.ask("GO:HOME? 2"), "OK");
    waitUntilStill(c, 2);
    EXPECT_EQ(c.ask("READ:MOTOR? 2 h"), "0 h");
    EXPECT_FALSE(board.state().axes[2].nearSensor);
}

TEST(BoardSimulator, TriggerPulsesCarryTheFocusTravelSinceTheSwitchOn)
{
    BoardSimulator board(fast());
    std::mutex lock;
    std::vector<TriggerPulse> pulses;
    // The callback may run on another thread than the test, so the mutex guards the vector on both
    // sides.
    board.subscribeTriggers([&](const TriggerPulse& p) {
        std::lock_guard<std::mutex> g(lock);
        pulses.push_back(p);
    });
    ASSERT_TRUE(board.start());
    Client c(board.port());
    EXPECT_EQ(c.ask("MOTOR:TABLE:SET? 2 40 0"), "OK");
    EXPECT_EQ(c.ask("MOTOR:TABLE:SELECT? 2"), "OK");
    EXPECT_EQ(c.ask("CAMERA:TRIGGER:SET? 100"), "OK");
    // 0.1 mm at 40 full steps per second: 0.5 s simulated, about 50 pulses.
    EXPECT_EQ(c.ask("MOVE? -0.628318531 0"), "Move Started");
    waitUntilStill(c, 0);
    EXPECT_EQ(c.ask("CAMERA:TRIGGER:SET? 0"), "OK");
    // Read after the trigger is switched off, so that the count no longer grows while it is
    // compared.
    uint64_t count = board.state().triggerPulses;
    EXPECT_GE(count, 50u);
    // Gives the last callbacks time to arrive before the list is compared with the board's count.
    zh::platform::sleepMs(50);
    std::lock_guard<std::mutex> g(lock);
    ASSERT_EQ(pulses.size(), count);
    for (size_t i = 0; i < pulses.size(); ++i) {
        EXPECT_EQ(pulses[i].index, i);
        // At 100 Hz the pulses lie 0.01 simulated seconds apart: pulse 25 comes 0.25 s after pulse
        // 0, whatever the time scale.
        EXPECT_NEAR(pulses[i].simTime - pulses[0].simTime, i / 100.0, 1e-9);
        if (i > 0) {
            EXPECT_GE(pulses[i].travelledMm, pulses[i - 1].travelledMm);
        }
        // The move is negative but the travel counts upwards, so the focus position is the start
        // of 2.0 mm less the travel.
        EXPECT_NEAR(pulses[i].focusMm, 2.0 - pulses[i].travelledMm, 1e-6);
    }
    // The last pulse falls within one pulse period (0.002 mm of travel) of the move's end.
    EXPECT_LE(pulses.back().travelledMm, 0.1 + 1e-9);
    EXPECT_GE(pulses.back().travelledMm, 0.1 - 0.0021);
    // The board answers the travel in radians of the focus motor.
    std::string reply = c.ask("GET:TRIGGER:POSITION? 20 tg");
    // One turn moves the focus 1 mm, so radians divided by 2 pi are millimetres. Only the leading
    // number is parsed, which leaves the tag out.
    double radians = zh::platform::parseDoublePrefix(reply, nullptr);
    EXPECT_NEAR(radians / (2 * M_PI), pulses[20].travelledMm, 1e-6);
    EXPECT_EQ(c.ask("TRACE:DATA:ENC:SIZE?"), std::to_string(count));
}

TEST(BoardSimulator, FaultRulesApplyToTheirCountOfMatchingLines)
{
    BoardSimulator board(fast());
    ASSERT_TRUE(board.start());
    Client c(board.port());
    // Each rule names its kind, the text to match, how many lines it applies to, a delay in
    // milliseconds and a reply text. A rule that is used up lets the normal answer through again.
    board.addFault({FaultRule::Kind::Silence, "IDN?", 1, 0, ""});
    board.addFault({FaultRule::Kind::Reply, "READ:MOTOR?", 2, 0, "abc {tag}"});
    board.addFault({FaultRule::Kind::WrongTag, "MOVE:COMPLETE?", 1, 0, ""});
    EXPECT_EQ(c.ask("IDN?", 200), "<none>");
    EXPECT_EQ(c.ask("IDN?"), "Zanderhook,Motion Controller Simulator,SIM0001,1.0");
    EXPECT_EQ(c.ask("READ:MOTOR? 1 t1"), "abc t1");
    EXPECT_EQ(c.ask("READ:MOTOR? 1 t2"), "abc t2");
    EXPECT_EQ(c.ask("READ:MOTOR? 1 t3"), "52355764 t3");
    EXPECT_EQ(c.ask("MOVE:COMPLETE? 1 t4"), "0 WRNG");
    // Two IDN?, three READ:MOTOR? and one MOVE:COMPLETE? make six: the line that got no answer is
    // logged too. Entries keep their line end.
    EXPECT_EQ(board.commandLog().size(), 6u);
    EXPECT_EQ(board.commandLog()[2], "READ:MOTOR? 1 t1\r\n");

    board.addFault({FaultRule::Kind::Late, "", 1, 300, ""});
    int64_t t0 = zh::platform::monotonicMs();
    EXPECT_EQ(c.ask("PROC:PB?"), "0,0");
    EXPECT_GE(zh::platform::monotonicMs() - t0, 290);
}

TEST(BoardSimulator, ThePushButtonWaitEndsWithAPressOrItsTime)
{
    BoardSimulator board(fast());
    ASSERT_TRUE(board.start());
    Client c(board.port());
    int64_t t0 = zh::platform::monotonicMs();
    EXPECT_EQ(c.ask("PROC:PB:WAIT? 200"), "0,0");
    // The wait is in real milliseconds: scaled by 20 it would be over after 10 ms.
    EXPECT_GE(zh::platform::monotonicMs() - t0, 195);
    zh::platform::Thread presser([&] {
        zh::platform::sleepMs(100);
        board.pressButton();
    });
    EXPECT_EQ(c.ask("PROC:PB:WAIT? 5000"), "0,1");
    // The press was used up by the wait that reported it, so the next question finds none.
    EXPECT_EQ(c.ask("PROC:PB?"), "0,0");
}

TEST(BoardSimulator, RestartDropsTheConnectionAndShutdownStopsListening)
{
    BoardSimulator board(fast());
    ASSERT_TRUE(board.start());
    {
        Client c(board.port());
        EXPECT_EQ(c.ask("SET:RING:LIGHT? 3 40"), "OK");
        EXPECT_EQ(board.state().ringLevels[3], 40);
        EXPECT_EQ(c.ask("PROC:RESTart"), "<closed>");
        // A restart clears the ring light levels as well as closing the connection.
        EXPECT_EQ(board.state().ringLevels[3], 0);
    }
    // Connecting again to the same port shows that the board still listens after a restart, unlike
    // after the shutdown below.
    Client c(board.port());
    EXPECT_EQ(c.ask("PROC:SHUTdown"), "<closed>");
    EXPECT_TRUE(board.state().shutDown);
    zh::platform::TcpSocket s;
    EXPECT_NE(s.connect("127.0.0.1", board.port(), 500), 0);
}

} // namespace
