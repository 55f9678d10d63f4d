// The shared-server path up to the ping, with the process runner replaced:
// no traffic leaves the machine.
#include "DatabaseTestSupport.h"

#include "ProcessRunner.h"
#include "cDatabase.h"

#include <gtest/gtest.h>

using namespace zh::platform;

namespace {
// Each request is stored before a result is made up, so a test can count and inspect the calls
// afterwards. The installed lambda captures this, so the object must not be copied or moved and
// must outlive the pings it answers.
struct FakeRunner {
    std::vector<ProcessRequest> calls;
    int exitCode = 0;
    FakeRunner()
    {
        setProcessRunner([this](const ProcessRequest& r) {
            calls.push_back(r);
            ProcessResult result;
            result.status = ProcessResult::Status::Exited;
            // Read at call time, so a test can change the outcome between two pings without a new
            // runner.
            result.exitCode = exitCode;
            return result;
        });
    }
    ~FakeRunner() { setProcessRunner({}); }
};
} // namespace

TEST(DatabasePing, PingRunsThePingProgramWithItsThreeArguments)
{
    FakeRunner fake;
    LogCapture log;
    cDatabase db;
    EXPECT_TRUE(db.pingHost("127.0.0.1"));
    ASSERT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].program, "ping");
    // Option and value travel as one argument with a space inside, so the list has three elements,
    // not five.
    EXPECT_EQ(fake.calls[0].arguments, (std::vector<std::string>{"-c 1", "-w 1", "127.0.0.1"}));
    EXPECT_TRUE(log.contains("pinging host: 127.0.0.1"));
    EXPECT_TRUE(log.contains("ping OK"));

    fake.exitCode = 1;
    EXPECT_FALSE(db.pingHost("127.0.0.1"));
    EXPECT_TRUE(log.contains("ping FAIL"));
}

TEST(DatabasePing, HostThatDoesNotAnswerLeavesTheConnectionClosed)
{
    FakeRunner fake;
    fake.exitCode = 1;
    LogCapture log;
    cDatabase db;
    ConnectionCounter changes(db);
    db.openMySql("rvq_x", "127.0.0.1", 3306, "operator", "pw-secret");
    EXPECT_EQ(fake.calls.size(), 1u);
    EXPECT_EQ(db.lastError, "Could not ping host machine");
    EXPECT_TRUE(log.warnings.contains("Could not ping host machine"));
    EXPECT_TRUE(log.contains("openDatabase MYSQL rvq_x 127.0.0.1 3306 operator"));
    EXPECT_FALSE(log.contains("pw-secret"));
    EXPECT_EQ(db.kind, -1);
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(db.isConnected());
    EXPECT_EQ(changes.count, 1); // the close before the ping
}

TEST(DatabasePing, HostThatCouldBeAnOptionIsRefusedWithoutRunningAnything)
{
    FakeRunner fake;
    LogCapture log;
    cDatabase db;
    for (const char* host : {"-f", "", "a b", "h;reboot"}) {
        db.openMySql("", host, 3306, "operator", "pw");
        EXPECT_EQ(db.lastError, "Invalid host address") << host;
        EXPECT_FALSE(db.pingHost(host)) << host;
        EXPECT_EQ(db.kind, -1);
        EXPECT_FALSE(db.isOpen());
    }
    // Checked after the loop, so it covers both openMySql and pingHost for all four hosts: a
    // leading dash, an empty text, a space and a semicolon.
    EXPECT_TRUE(fake.calls.empty());
    // An accepted host logs this line, as the first test shows, so its absence puts the refusal
    // before the log call.
    EXPECT_TRUE(log.starting("pinging host:").isEmpty());
}
