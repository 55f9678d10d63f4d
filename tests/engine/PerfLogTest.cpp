// The performance log: file name, and a file only when there are lines.
#include "PerfLog.h"

#include "Clock.h"
#include "ZHFiberInspector.h"
#include "ZHImageEngine.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// rfind with position 0 can match only at the start of the name, so this is a prefix test on the
// working directory. Directory order is unspecified, so callers use the result only as a set.
std::vector<fs::path> perfLogs()
{
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator("."))
        if (e.path().filename().string().rfind("perflog_", 0) == 0)
            out.push_back(e.path());
    return out;
}

// 100 ns units of a local time with the given milliseconds.
long long localTime100ns(int y, int mo, int d, int h, int mi, int s, int ms)
{
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = mo - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = mi;
    t.tm_sec = s;
    // A negative value lets mktime work out whether summer time applies on that date, so the hour
    // given is the local hour in winter and summer alike.
    t.tm_isdst = -1;
    return static_cast<long long>(std::mktime(&t)) * 10000000LL + ms * 10000LL;
}

// The clock hook takes a plain function pointer, which can't carry state, so the time it returns
// is kept in a global.
long long g_fixedTime = 0;
int64_t fixedClock() { return g_fixedTime; }

void removeLogs()
{
    for (auto& p : perfLogs())
        fs::remove(p);
}

} // namespace

TEST(PerfLog, FileNamePattern)
{
    // Date and time fields are padded to two digits but the milliseconds are not: 7 gives "-7" and
    // 0 gives "-0".
    EXPECT_EQ(PerfLog::fileNameFor(localTime100ns(2026, 1, 2, 3, 4, 5, 7)), "perflog_260102-030405-7.txt");
    EXPECT_EQ(PerfLog::fileNameFor(localTime100ns(2026, 12, 31, 23, 59, 58, 999)), "perflog_261231-235958-999.txt");
    EXPECT_EQ(PerfLog::fileNameFor(localTime100ns(2027, 6, 15, 0, 0, 0, 0)), "perflog_270615-000000-0.txt");
}

TEST(PerfLog, CloseOfTheEngineWritesNoFileWhenTheLogIsEmpty)
{
    removeLogs();
    closeAnalyser(ZHFiberInspector::instance(true));
    EXPECT_TRUE(perfLogs().empty());
}

TEST(PerfLog, LinesGoToOneFilePerMillisecond)
{
    removeLogs();
    PerfLog log;
    log.writeFile();
    EXPECT_TRUE(perfLogs().empty());

    log.addLine("first");
    log.addLine("second");
    g_fixedTime = localTime100ns(2026, 3, 4, 5, 6, 7, 8);
    zh::platform::setWallClockForTest(&fixedClock);
    log.writeFile();
    log.writeFile(); // same millisecond: appended to the same file
    // 10000 units of 100 ns are one millisecond, which takes the name from -8 to -9.
    g_fixedTime += 10000; // next millisecond: a new file
    log.writeFile();
    zh::platform::setWallClockForTest(nullptr);

    auto logs = perfLogs();
    ASSERT_EQ(logs.size(), 2u);
    std::ifstream in("perflog_260304-050607-8.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    // Writing doesn't empty the log, so the second call appends both lines again.
    EXPECT_EQ(ss.str(), "first\nsecond\nfirst\nsecond\n");
    EXPECT_TRUE(fs::exists("perflog_260304-050607-9.txt"));
    removeLogs();
}
