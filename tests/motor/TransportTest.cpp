// The TCP transport against the board simulator: replies read whole and
// trimmed, late replies drained, resets and closed peers.
#include "MotorTestSupport.h"

#include "CSocket.h"
#include "Clock.h"
#include "DebugLog.h"
#include "TcpSocket.h"

#include <cerrno>
#include <cstring>

using zh::sim::FaultRule;

namespace {

// Works on a socket of its own, below the motor handles, so the return codes and reply bytes are
// seen directly. Each test begins with exactly one accepted connection.
class TransportTest : public BoardTest {
protected:
    void SetUp() override
    {
        BoardTest::SetUp();
        ASSERT_EQ(sock.Connect("127.0.0.1", board->port()), 0);
        ASSERT_TRUE(board->waitForOpenConnections(1, 2000));
    }
    // The canned text replaces one reply only; later commands with the prefix get the simulator's
    // own answer again.
    void answer(const std::string& prefix, const std::string& text)
    {
        board->addFault({FaultRule::Kind::Reply, prefix, 1, 0, text});
    }
    std::string exchange(const char* command, int* rc = nullptr)
    {
        // Cleared first, so that a reply left from an earlier exchange cannot pass for this one
        // when the exchange fails.
        std::memset(reply, 0, sizeof reply);
        int r = sock.SendRecvQuery(command, reply);
        if (rc)
            *rc = r;
        return reply;
    }

    CSocket sock;
    // One byte more than the longest reply, for the terminating zero.
    char reply[CSocket::kReplySize + 1];
};

// Blanks and line ends in front do not end the reply, and one made of blanks alone is an empty
// success, not an error. Text is cut at 256 characters: 300 come back as 256.
TEST_F(TransportTest, RepliesAreTrimmedAtBothEndsAndKeepTheirInnerBlanks)
{
    struct Case {
        std::string sent;
        std::string expected;
    } cases[] = {
        {"  Move Started \r\n", "Move Started"},
        {"\r\n  1,2\t x \r\r\n", "1,2\t x"},
        {"   \r\n", ""},
        {"\n", ""},
        {std::string(256, 'x') + "\r\n", std::string(256, 'x')},
        {std::string(300, 'y') + "\r\n", std::string(256, 'y')},
    };
    for (const auto& c : cases) {
        answer("IDN?", c.sent);
        int rc = -1;
        EXPECT_EQ(exchange("IDN?\r\n", &rc), c.expected) << c.sent;
        EXPECT_EQ(rc, 0);
    }
}

// The pieces arrive 300 ms apart, so a single read would return only the beginning.
TEST_F(TransportTest, AReplyInSeveralPiecesIsReadToItsLineEnd)
{
    board->addFault({FaultRule::Kind::Split, "IDN?", 1, 300, ""});
    EXPECT_EQ(exchange("IDN?\r\n"), "Zanderhook,Motion Controller Simulator,SIM0001,1.0");
}

// The late reply misses the wait of about two seconds by some 50 ms and is then left in the
// socket. Undrained, it would be taken for the answer to the next command, so both forms of the
// exchange are tried after it.
TEST_F(TransportTest, ALateReplyIsDrainedBeforeTheNextCommandOfEitherExchange)
{
    board->addFault({FaultRule::Kind::Late, "IDN?", 2, 2050, ""});
    int rc = 0;
    int64_t t0 = zh::platform::monotonicMs();
    exchange("IDN?\r\n", &rc);
    EXPECT_EQ(rc, -34);
    EXPECT_GE(zh::platform::monotonicMs() - t0, 1990);
    zh::platform::sleepMs(150); // the late reply arrives meanwhile
    EXPECT_EQ(exchange("CONFig?\r\n"), "AXES 3,RING_GROUPS 8,AXIAL_CHANNELS 2,MIRROR 1,MAG_MOTORS 1,TRIGGER 1");

    exchange("IDN?\r\n", &rc);
    EXPECT_EQ(rc, -34);
    zh::platform::sleepMs(150);
    // The timed form returns the number of bytes received: the three of "0,0" and the two of its
    // line end, although the text is handed out trimmed.
    EXPECT_EQ(sock.SendRecvQuery("PROC:PB?\r\n", reply, 1), 5);
    EXPECT_STREQ(reply, "0,0");
}

TEST_F(TransportTest, TheTimedExchangeWaitsTheGivenSeconds)
{
    board->addFault({FaultRule::Kind::Silence, "PROC:PB:WAIT?", 1, 0, ""});
    int64_t t0 = zh::platform::monotonicMs();
    // Running out of time gives -37 here, while the untimed exchange gives -34.
    EXPECT_EQ(sock.SendRecvQuery("PROC:PB:WAIT? 0\r\n", reply, 1), -37);
    int64_t waited = zh::platform::monotonicMs() - t0;
    EXPECT_GE(waited, 990);
    EXPECT_LT(waited, 1500);
}

// A reset makes the send fail, and the socket then connects again and repeats the command by
// itself. The caller sees only the right answer; the debug output and the second accepted
// connection give the reconnect away.
TEST_F(TransportTest, AfterAResetTheNextCommandReconnectsOnce)
{
    OutputCapture debug(OutputCapture::Kind::Debug);
    board->resetConnections();
    ASSERT_TRUE(board->waitForOpenConnections(0, 2000));
    EXPECT_EQ(exchange("IDN?\r\n"), "Zanderhook,Motion Controller Simulator,SIM0001,1.0");
    EXPECT_EQ(debug.count("      Reconnect OK!\r\n"), 1u);
    EXPECT_EQ(board->connectionsAccepted(), 2);
    EXPECT_TRUE(sock.isConnected());
}

// An orderly close is treated differently from a reset: the first exchange gives -34 and drops the
// socket, and later ones give -33 at once without connecting.
TEST_F(TransportTest, AClosedPeerLeavesTheSocketNotConnected)
{
    board->closeConnections();
    ASSERT_TRUE(board->waitForOpenConnections(0, 2000));
    int rc = 0;
    exchange("IDN?\r\n", &rc);
    EXPECT_EQ(rc, -34);
    EXPECT_FALSE(sock.isConnected());
    int64_t t0 = zh::platform::monotonicMs();
    exchange("IDN?\r\n", &rc);
    EXPECT_EQ(rc, -33);
    EXPECT_LT(zh::platform::monotonicMs() - t0, 100);
    // Still the one connection from SetUp, so no reconnect was tried.
    EXPECT_EQ(board->connectionsAccepted(), 1);

    // A peer that closes instead of answering: the same.
    ASSERT_EQ(sock.Connect("127.0.0.1", board->port()), 0);
    ASSERT_TRUE(board->waitForOpenConnections(1, 2000));
    board->addFault({FaultRule::Kind::Close, "IDN?", 1, 0, ""});
    exchange("IDN?\r\n", &rc);
    EXPECT_EQ(rc, -34);
    EXPECT_FALSE(sock.isConnected());
    EXPECT_EQ(sock.SendRecvQuery("IDN?\r\n", reply, 1), -33);
}

// On POSIX systems, writing to a connection the peer has reset can raise SIGPIPE, which ends the
// process by default. Getting past the second write shows that it does not.
TEST_F(TransportTest, WritingToAClosedPeerRaisesNoSignal)
{
    board->closeConnections();
    ASSERT_TRUE(board->waitForOpenConnections(0, 2000));
    zh::platform::sleepMs(50);
    // Without the drain: the first send reaches a closed peer, which resets
    // the connection; the next one fails and reconnects.
    EXPECT_GT(sock.Write("IDN?\r\n", 6), 0);
    // Gives the peer's reset time to arrive before the next send.
    zh::platform::sleepMs(50);
    EXPECT_GT(sock.Write("IDN?\r\n", 6), 0);
    EXPECT_TRUE(sock.isConnected());
}

// The board still accepts connections, so each reconnect succeeds while each send fails. Only the
// limit kMaxReconnects ends this loop.
TEST_F(TransportTest, ReconnectAndResendIsBounded)
{
    OutputCapture debug(OutputCapture::Kind::Debug);
    zh::platform::setSendHookForTest([](int, const void*, size_t, int* error) -> long {
        *error = ECONNRESET;
        return -1;
    });
    int rc = sock.Write("IDN?\r\n", 6);
    // The hook is set through a free function and not on the socket, so it would otherwise stay in
    // force for later tests.
    zh::platform::setSendHookForTest({});
    EXPECT_EQ(rc, -34);
    EXPECT_EQ(debug.count("      Reconnect OK!"), static_cast<size_t>(CSocket::kMaxReconnects));
}

// Arguments refused with -2 leave the open socket alone. A connect that is really tried closes it
// first, so a failure with -32 ends with no connection at all.
TEST_F(TransportTest, ConnectChecksItsArgumentsAndReportsAFailedConnect)
{
    EXPECT_EQ(sock.Connect("127.0.0.1", -1), -2);
    EXPECT_EQ(sock.Connect(nullptr, board->port()), -2);
    EXPECT_EQ(sock.Connect("", board->port()), -2);
    EXPECT_TRUE(sock.isConnected()); // untouched by the refused arguments
    EXPECT_EQ(board->connectionsAccepted(), 1);

    EXPECT_EQ(sock.Connect("127.0.0.1", board->port()), 0); // closes the old socket first
    EXPECT_TRUE(eventually([&] { return board->connectionsAccepted() == 2 && board->openConnections() == 1; }));

    EXPECT_EQ(sock.Connect("127.0.0.1", unusedPort()), -32);
    EXPECT_FALSE(sock.isConnected());
    // Text that is no address is found out only while connecting, hence -32 and not -2.
    EXPECT_EQ(sock.Connect("not an address", board->port()), -32);
    int rc = 0;
    exchange("IDN?\r\n", &rc);
    EXPECT_EQ(rc, -33);
}

TEST(DebugLog, LinesCarryTheTimeAndAreCutWithTheirLineEndKept)
{
    OutputCapture debug(OutputCapture::Kind::Debug);
    debug_log("CTcp::Connect(%s, %i)", "127.0.0.1", 8200);
    std::string line = debug.text();
    // Stops here if the line is too short, since substr throws when it starts beyond the end.
    ASSERT_GE(line.size(), 27u);
    EXPECT_EQ(line.substr(24), ":CTcp::Connect(127.0.0.1, 8200)\r\n");
    // The blank at 3 and the colon at 13 fit the 24 characters of ctime's layout, as in "Www Mmm
    // dd hh:mm:ss yyyy".
    EXPECT_EQ(line[3], ' ');
    EXPECT_EQ(line[13], ':');

    debug.clear();
    debug_log("%s\n", std::string(400, 'z').c_str());
    line = debug.text();
    // 24 characters of time, the colon, 228 of the 400 letters and the line end make 255.
    EXPECT_EQ(line.size(), 255u);
    EXPECT_EQ(line.substr(253), "\r\n");

    debug.clear();
    debug_log("\n CSocket::WriteRead - select failed: %d\n", 4);
    // The newline at the end becomes one CR LF and is not doubled; the one in front stays as it
    // is.
    EXPECT_EQ(debug.text().substr(24), ":\n CSocket::WriteRead - select failed: 4\r\n");
}

} // namespace
