/*
 * Checks how pingHost turns a host into one run of the ping program and its end into a result. A
 * recorder stands in for the process runner except in the last test, which runs the real ping and
 * so needs it installed.
 */
#include "Ping.h"
#include "ProcessRunner.h"
#include "RecordingProcessRunner.h"

#include <gtest/gtest.h>

using namespace zh::platform;

using FakeRunner = zh::platform::test::RecordingProcessRunner;

TEST(Ping, RunsPingOnceWithTheThreeArguments)
{
    FakeRunner fake;
    EXPECT_EQ(pingHost("127.0.0.2"), PingResult::Answered);
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].program, "ping");
    // The option and its value share one argument, blank included; splitting them would change
    // what is recorded.
    EXPECT_EQ(fake.calls[0].arguments, (std::vector<std::string>{"-c 1", "-w 1", "127.0.0.2"}));
    // The limit must exceed the one second given by -w, so that ping ends by itself first.
    EXPECT_GT(fake.calls[0].timeoutMs, 1000);
}

TEST(Ping, AnyOtherEndIsNoAnswer)
{
    FakeRunner fake;
    using S = ProcessResult::Status;
    for (auto [status, code] : {std::pair{S::Exited, 1}, {S::Exited, 2}, {S::NotStarted, -1}, {S::TimedOut, -1},
                                {S::Crashed, -1}}) {
        fake.answer.status = status;
        fake.answer.exitCode = code;
        EXPECT_EQ(pingHost("db-server.local"), PingResult::NoAnswer) << static_cast<int>(status) << " " << code;
    }
    EXPECT_EQ(fake.calls.size(), 5u);
}

TEST(Ping, HostsThatCouldBeReadAsMoreThanAHostAreRefusedWithoutRunning)
{
    FakeRunner fake;
    // A leading dash would be read as an option. The last entry is 254 characters, one over the
    // longest name accepted below.
    for (const std::string& host : std::vector<std::string>{"-f", "", "-c", "a b", "host;reboot", "$(id)", "127.0.0.1\n", "h\x01", "`x`",
                             "server/x", std::string(254, 'a')}) {
        EXPECT_FALSE(isValidHostAddress(host)) << host;
        EXPECT_EQ(pingHost(host), PingResult::InvalidHost) << host;
    }
    EXPECT_TRUE(fake.calls.empty());
    for (const std::string& host : std::vector<std::string>{"127.0.0.1", "127.0.0.2", "db-server", "DB.example-1.com", "a-",
                             std::string(253, 'a')})
        EXPECT_TRUE(isValidHostAddress(host)) << host;
}

TEST(Ping, TheRealPingAnswersForLoopback)
{
    EXPECT_EQ(pingHost("127.0.0.1"), PingResult::Answered);
}
