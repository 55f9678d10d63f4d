/*
 * Runs real programs through runProcessDirectly and checks the status, exit code and two outputs
 * it hands back, then replaces the runner behind runProcess. The cases cover a normal end, a
 * program that cannot be started, one killed by a signal and one stopped by the time limit. They
 * rely on the usual Unix tools being found by name.
 */
#include "ProcessRunner.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace zh::platform;
using Status = ProcessResult::Status;

namespace {
ProcessResult run(std::string program, std::vector<std::string> args, int timeoutMs = 10000)
{
    return runProcessDirectly({std::move(program), std::move(args), timeoutMs});
}
} // namespace

TEST(ProcessRunner, ArgumentsReachTheProgramAsTheyStandWithoutAShell)
{
    // printf repeats its format for each further argument, so six arguments give six lines and the
    // empty one shows as a bare bar. An argument that was split, expanded or dropped would change
    // the output.
    const std::vector<std::string> args = {"%s|\n", "a b", "$(echo x)", "; ls", "'\"", "*", ""};
    ProcessResult r = run("printf", args);
    ASSERT_EQ(r.status, Status::Exited) << r.error;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.succeeded());
    EXPECT_EQ(r.output, "a b|\n$(echo x)|\n; ls|\n'\"|\n*|\n|\n");
    EXPECT_EQ(r.errorOutput, "");
}

TEST(ProcessRunner, ExitStatusAndTheTwoOutputsApart)
{
    ProcessResult r = run("sh", {"-c", "echo out; echo err >&2; exit 3"});
    ASSERT_EQ(r.status, Status::Exited);
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_FALSE(r.succeeded());
    EXPECT_EQ(r.output, "out\n");
    EXPECT_EQ(r.errorOutput, "err\n");
}

TEST(ProcessRunner, OutputLargerThanAPipeIsReadWhole)
{
    // A Linux pipe holds 64 KiB by default. A runner that waited for the end before reading would
    // leave head blocked on a full pipe until the time limit.
    ProcessResult r = run("head", {"-c", "300000", "/dev/zero"});
    ASSERT_EQ(r.status, Status::Exited);
    EXPECT_EQ(r.output.size(), 300000u);
}

TEST(ProcessRunner, StandardInputIsEmpty)
{
    // cat ends at once only if its input is at end of file; with an inherited terminal it would
    // wait.
    ProcessResult r = run("cat", {});
    ASSERT_EQ(r.status, Status::Exited);
    EXPECT_EQ(r.output, "");
}

TEST(ProcessRunner, MissingProgramIsNotStarted)
{
    // A full path, a name to be searched for and an empty name must fail alike.
    for (const char* program : {"/nonexistent/zh-no-such-program", "zh-no-such-program", ""}) {
        ProcessResult r = run(program, {});
        EXPECT_EQ(r.status, Status::NotStarted) << program;
        EXPECT_FALSE(r.error.empty()) << program;
        EXPECT_FALSE(r.succeeded());
    }
}

TEST(ProcessRunner, KilledBySignalIsCrashed)
{
    // $$ is the shell's own process id, so the started program itself dies by the signal.
    ProcessResult r = run("sh", {"-c", "kill -9 $$"});
    EXPECT_EQ(r.status, Status::Crashed);
    EXPECT_FALSE(r.succeeded());
}

TEST(ProcessRunner, TimeLimitKillsTheProgramAndKeepsWhatItWrote)
{
    const auto start = std::chrono::steady_clock::now();
    // exec puts sleep in the shell's place, so killing the started process ends the sleep too and
    // leaves no child behind.
    ProcessResult r = run("sh", {"-c", "echo started; exec sleep 30"}, 300);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, Status::TimedOut);
    EXPECT_EQ(r.exitCode, -1);
    EXPECT_EQ(r.output, "started\n");
    EXPECT_LT(elapsed, std::chrono::seconds(20)); // killed, not waited for
}

TEST(ProcessRunner, AProgramLeftRunningBehindDoesNotHoldTheCaller)
{
    // The background sleep keeps the output pipe open after sh has ended.
    ProcessResult r = run("sh", {"-c", "sleep 3 & echo done"}, 2000);
    // The sleep of 3 s outlasts the 2 s limit, yet the result is that of sh, which ended in time.
    EXPECT_EQ(r.status, Status::Exited);
    EXPECT_EQ(r.output, "done\n");
}

TEST(ProcessRunner, TheSeamReplacesTheRunnerUntilReset)
{
    std::vector<ProcessRequest> calls;
    // The lambda holds calls by reference, so the runner must be reset before this test returns.
    setProcessRunner([&](const ProcessRequest& request) {
        calls.push_back(request);
        ProcessResult r;
        r.status = Status::Exited;
        r.exitCode = 7;
        r.output = "fake";
        return r;
    });
    ProcessResult r = runProcess({"zh-no-such-program", {"x"}, 5});
    EXPECT_EQ(r.exitCode, 7);
    EXPECT_EQ(r.output, "fake");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].program, "zh-no-such-program");
    EXPECT_EQ(calls[0].arguments, std::vector<std::string>{"x"});
    EXPECT_EQ(calls[0].timeoutMs, 5);

    setProcessRunner({});
    // The real runner is back: it cannot find the program, and calls has not grown.
    EXPECT_EQ(runProcess({"zh-no-such-program", {}, 5}).status, Status::NotStarted);
    EXPECT_EQ(calls.size(), 1u);
}
