// The five-attempt exchange, the error raise and the query tags.
#include "MotorTestSupport.h"

#include "CPangolixMotor.h"
#include "Clock.h"
#include "MotorRegistry.h"

#include <set>

using zh::sim::FaultRule;

namespace {

using ExchangeTest = BoardTest;

TEST_F(ExchangeTest, ABoardAnsweringAtTheThirdAttemptCostsTwoResends)
{
    CPangolixMotor* h = open();
    ASSERT_NE(h, nullptr);
    board->clearCommandLog();
    // The rule covers two matches, so the first two attempts go unanswered and the third gets
    // through.
    board->addFault({FaultRule::Kind::Silence, "READ:MOTOR?", 2, 0, ""});
    OutputCapture console(OutputCapture::Kind::Console);
    // The tag is made here, not inside the send, so that the test can compare it with the log and
    // the reply.
    std::string command = "READ:MOTOR? 0 " + make_query_tag() + "\r\n";
    EXPECT_EQ(h->sendQuery(command), 0);
    EXPECT_EQ(console.text(),
              "\n CPangolixMotor::sendQuery Re-sending: # 0 CPangolixMotor::sendQuery, return -34\n"
              "\n CPangolixMotor::sendQuery Re-sending: # 1 CPangolixMotor::sendQuery, return -34\n");
    // The same line (and tag) each time; the third one was answered.
    EXPECT_EQ(commands(), std::vector<std::string>(3, command));
    // "READ:MOTOR? 0 " is 14 characters long, so the tag sits at 14 to 17. The reply is the
    // position followed by that tag.
    EXPECT_EQ(std::string(h->reply), "104857600 " + command.substr(14, 4));
}

TEST_F(ExchangeTest, ASilentBoardFailsTheExportAfterFiveAttempts)
{
    CPangolixMotor* h = open();
    ASSERT_NE(h, nullptr);
    // A count of -1 never runs out, so all five attempts meet silence.
    board->addFault({FaultRule::Kind::Silence, "GO:HOME?", -1, 0, ""});
    OutputCapture console(OutputCapture::Kind::Console);
    int64_t t0 = zh::platform::monotonicMs();
    // motorExport catches the failure raised inside the lambda and turns it into the result and
    // last error 6, so the caller does not see the internal -34.
    int rc = motorExport(h, 4, 6, [](CPangolixMotor& m) { return m.sendQuery("GO:HOME? 1\r\n"); });
    int64_t took = zh::platform::monotonicMs() - t0;
    EXPECT_EQ(rc, 6);
    EXPECT_EQ(getLastError(h), 6);
    // At least 10400 / 5 = 2080 ms for each attempt.
    EXPECT_GE(took, 10400);
    EXPECT_LT(took, 11500);
    std::string expected;
    for (int n = 0; n < 5; ++n)
        expected += "\n CPangolixMotor::sendQuery Re-sending: # " + std::to_string(n) +
                    " CPangolixMotor::sendQuery, return -34\n";
    // The command brings its own line end, hence two in a row. The closing zero is part of the
    // output and is added as a char, because a string literal would end before it.
    expected += std::string("Error: -34 GO:HOME? 1\r\n\r\n") + '\0';
    EXPECT_EQ(console.text(), expected);
}

TEST_F(ExchangeTest, ARaiseSetsTheCodeAndThrowsOnlyForANegativeCodeWithAMessage)
{
    CPangolixMotor* h = open();
    ASSERT_NE(h, nullptr);
    OutputCapture console(OutputCapture::Kind::Console);
    EXPECT_THROW(h->raise_error(-2, "Error set_ring_light: group 9"), MotorFailure);
    EXPECT_EQ(h->lastError, -2);
    EXPECT_NO_THROW(h->raise_error(-5, nullptr));
    EXPECT_NO_THROW(h->raise_error(3, "ignored"));
    EXPECT_EQ(h->lastError, 3);
    // Only the first of the three raises printed anything.
    EXPECT_EQ(console.text(), std::string("Error: -2 Error set_ring_light: group 9\r\n") + '\0');
}

TEST_F(ExchangeTest, AReplyWithAnotherTagIsStillAnAnsweredExchange)
{
    CPangolixMotor* h = open();
    ASSERT_NE(h, nullptr);
    board->addFault({FaultRule::Kind::WrongTag, "READ:MOTOR?", 1, 0, ""});
    std::string tag = make_query_tag();
    // sendQuery returns success without comparing tags; checking the tag is left to whoever reads
    // the reply.
    EXPECT_EQ(h->sendQuery("READ:MOTOR? 0 " + tag + "\r\n"), 0);
    std::string reply = h->reply;
    EXPECT_EQ(reply.substr(0, 10), "104857600 ");
    EXPECT_NE(reply.substr(10), tag);
}

TEST_F(ExchangeTest, TheTimedAndTheWriteOnlySendRaiseAtOnce)
{
    CPangolixMotor* h = open();
    ASSERT_NE(h, nullptr);
    board->addFault({FaultRule::Kind::Silence, "GO:LOW:MAG?", 1, 0, ""});
    OutputCapture console(OutputCapture::Kind::Console);
    // The timeout is in seconds. A timed send is not repeated and has its own code, -37.
    EXPECT_THROW(h->sendTimedQuery("GO:LOW:MAG?\r\n", 1), MotorFailure);
    EXPECT_EQ(h->lastError, -37);
    EXPECT_EQ(console.count("Re-sending"), 0u);
    EXPECT_EQ(h->sendTimedQuery("GO:LOW:MAG?\r\n", 10), 4);
    EXPECT_STREQ(h->reply, "OK");

    board->clearCommandLog();
    // The result is the number of bytes written: 11 characters and the line end make 13.
    EXPECT_EQ(h->send_command("PROC:LED? 1\r\n"), 13);
    ASSERT_TRUE(board->waitForCommands(1, 2000));
    // With the socket gone the write itself fails, which gives -33 instead of a timeout code.
    h->socket->Disconnect();
    EXPECT_THROW(h->send_command("PROC:RESTart\r\n"), MotorFailure);
    EXPECT_EQ(h->lastError, -33);
}

TEST(QueryTag, FourCharactersOfTheAlphabetNewForEveryCommand)
{
    const std::string alphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz@#$&|(){}[]";
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        std::string tag = make_query_tag();
        ASSERT_EQ(tag.size(), 4u);
        EXPECT_EQ(tag.find_first_not_of(alphabet), std::string::npos) << tag;
        seen.insert(tag);
    }
    // The alphabet has 73 characters, so 73^4 = 28398241 tags are possible. Up to nine repeats in
    // 200 are tolerated, so chance cannot fail the test.
    EXPECT_GT(seen.size(), 190u);
}

} // namespace
