// The process list and the detached start, on real processes.

#include "DetachedStart.h"
#include "ProcessList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace zh::platform;

namespace {

bool contains(const std::vector<int>& pids, int pid)
{
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

// Parent id and state letter of a process; -1 when it is gone.
int parentOf(int pid, char* stateOut = nullptr)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(in, line);
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return -1;
    char state = 0;
    int ppid = -1;
    std::sscanf(line.c_str() + close + 1, " %c %d", &state, &ppid);
    if (stateOut)
        *stateOut = state;
    return ppid;
}

bool gone(int pid)
{
    for (int i = 0; i < 100; ++i) {
        char state = 0;
        if (parentOf(pid, &state) < 0 || state == 'Z')
            return true; // ended (a zombie until whoever adopted it reaps it)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

TEST(ProcessList, NamesThisProcessByItsProgramFile)
{
    std::ifstream in("/proc/self/cmdline");
    std::string first;
    std::getline(in, first, '\0');
    const std::string name = first.substr(first.rfind('/') + 1);
    EXPECT_TRUE(contains(findProcesses(name), getpid()));
    EXPECT_NE(processListText().find(name + ' ' + std::to_string(getpid()) + '\n'), std::string::npos);
}

TEST(ProcessList, ProcessWhoseFilesCannotBeReadIsLeftOut)
{
    // A process that ends between the listing and the reading of its files
    // fails the read (no such process); a folder in place of the file fails
    // it the same way, every time.
    char root[] = "/tmp/zh-proc-XXXXXX";
    ASSERT_NE(mkdtemp(root), nullptr);
    const std::string gone = std::string(root) + "/41";
    const std::string alive = std::string(root) + "/42";
    ASSERT_EQ(mkdir(gone.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((gone + "/cmdline").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((gone + "/comm").c_str(), 0700), 0);
    ASSERT_EQ(mkdir(alive.c_str(), 0700), 0);
    std::ofstream(alive + "/cmdline") << std::string("/opt/ZhAlive.exe\0--flag\0", 24);
    std::vector<ProcessEntry> entries;
    ASSERT_NO_THROW(entries = listProcesses(root));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].pid, 42);
    EXPECT_EQ(entries[0].name, "ZhAlive.exe");
    std::system((std::string("rm -rf ") + root).c_str());
}

TEST(DetachedStart, StartedProgramIsListedAndNotOurChild)
{
    // Started by a path of its own name, so that no other sleeper matches.
    char folder[] = "/tmp/zh-detached-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string link = std::string(folder) + "/ZhDetachedSleeper.exe";
    ASSERT_EQ(symlink("/bin/sleep", link.c_str()), 0);
    const DetachedStart started = startDetached(link, {"30"}, folder);
    ASSERT_TRUE(started.started) << started.error;
    EXPECT_TRUE(contains(findProcesses("ZhDetachedSleeper.exe"), started.pid));
    EXPECT_NE(processListText().find("ZhDetachedSleeper.exe"), std::string::npos);
    EXPECT_NE(parentOf(started.pid), getpid());
    EXPECT_EQ(kill(started.pid, SIGTERM), 0);
    EXPECT_TRUE(gone(started.pid));
    unlink(link.c_str());
    rmdir(folder);
}

TEST(DetachedStart, MissingProgramIsReportedNotStarted)
{
    const DetachedStart missing = startDetached("/nonexistent/folder/Ferrydock.exe");
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.error.empty());
    const DetachedStart badFolder = startDetached("/bin/true", {}, "/nonexistent/folder");
    EXPECT_FALSE(badFolder.started);
    EXPECT_FALSE(startDetached("").started);
}
