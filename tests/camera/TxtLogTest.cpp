// The text log: levels, retention, the bound and the SDK's own log.
#include "CameraFixture.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty result, as the first getline fails. Callers that
// expect lines therefore notice a missing file through the count.
std::vector<std::string> fileLines(const std::string& name)
{
    std::vector<std::string> out;
    std::ifstream in(name);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

} // namespace

TEST(TxtLog, LevelTable)
{
    struct Case {
        const char* flags;
        int level;
        bool keeps1, keeps2, keeps3;
    };
    // A message is kept when its level is not above the configured one: error is 2, so messages of
    // level 1 and 2 stay and level 3 is dropped. Names are matched with their case, so "Info"
    // gives 0 like any unknown word, and level 0 keeps nothing.
    for (const Case& c : {Case{"info", 4, true, true, true}, Case{"warning", 3, true, true, true},
                          Case{"error", 2, true, true, false}, Case{"panic", 1, true, false, false},
                          Case{"Info", 0, false, false, false}, Case{"", 0, false, false, false},
                          Case{"debug", 0, false, false, false}}) {
        SCOPED_TRACE(c.flags);
        const int level = TxtLog::levelFor(c.flags);
        EXPECT_EQ(level, c.level);
        EXPECT_EQ(TxtLog::keeps(level, 1), c.keeps1);
        EXPECT_EQ(TxtLog::keeps(level, 2), c.keeps2);
        EXPECT_EQ(TxtLog::keeps(level, 3), c.keeps3);
    }
}

TEST(TxtLog, WithoutAConfigurationNothingIsKept)
{
    // Relies on the shared log instance still being at level 0, so no flags may have been set on
    // it before this point.
    txtLog("Op::name", " failed: ", -5, 1);
    EXPECT_EQ(TxtLog::instance().level(), 0);
    EXPECT_TRUE(TxtLog::instance().lines().empty());
}

TEST(TxtLog, ErrorKeepsLevelsOneAndTwoAsTimeStampedLines)
{
    writeLogFlags("error");
    txtLog("A::b", " one: ", -1001, 1);
    txtLog("A::b", " two: ", 7, 2);
    txtLog("A::b", " three: ", 50, 3);
    const auto lines = TxtLog::instance().lines();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        // The first ": " ends the time stamp. The check below passes when the first character that
        // is not a digit sits exactly there.
        const size_t colon = line.find(": ");
        ASSERT_NE(colon, std::string::npos);
        EXPECT_EQ(line.find_first_not_of("0123456789"), colon) << line; // microseconds first
    }
    // Adding 2 steps over the colon and the space, leaving operation name, text and number joined
    // without further separators.
    EXPECT_EQ(lines[0].substr(lines[0].find(": ") + 2), "A::b one: -1001");
    EXPECT_EQ(lines[1].substr(lines[1].find(": ") + 2), "A::b two: 7");
}

// The lines in memory are bounded; reaching the bound writes them out.
TEST(TxtLog, ReachingTheBoundWritesTheLinesToOneFile)
{
    writeLogFlags("panic");
    TxtLog& log = TxtLog::instance();
    // With a bound of 3 and four lines numbered 0 to 3, the first three go to the file and the
    // last one stays in memory until writeFile is called.
    log.setLineBound(3);
    for (int i = 0; i < 4; ++i)
        txtLog("A::b", " line: ", i, 1);
    ASSERT_FALSE(log.fileName().empty());
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(log.fileName().rfind("txtlog_", 0), 0u);
    EXPECT_EQ(fileLines(log.fileName()).size(), 3u);
    EXPECT_EQ(log.lines().size(), 1u);
    log.writeFile();
    // The count of 4 shows that the second write adds to the same file and does not replace the
    // three lines already there.
    const auto lines = fileLines(log.fileName());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[3].find("A::b line: 3"), std::string::npos);
    EXPECT_TRUE(log.lines().empty());
    log.writeFile(); // nothing more to write
    EXPECT_EQ(fileLines(log.fileName()).size(), 4u);
}

TEST_F(CameraFixture, TheSdkLogIsSwitchedOnForErrorWarningAndInfoOnly)
{
    for (const char* flags : {"error", "warning", "info", "panic", "Info"}) {
        SCOPED_TRACE(flags);
        writeLogFlags(flags);
        Camera* c = open();
        ASSERT_NE(c, nullptr);
        const sim::Stats s = sim::stats();
        // Error, warning and info have levels 2, 3 and 4 and switch the SDK log on. Panic is 1 and
        // the unknown "Info" is 0, so both leave it off.
        const bool on = TxtLog::levelFor(flags) >= 2;
        // The SDK's level is the same 3 for all three names; it does not follow the text log's
        // level.
        EXPECT_EQ(s.logLevel, on ? 3 : -1);
        if (on) {
            EXPECT_EQ(s.logFile.rfind("svsvlog_", 0), 0u) << s.logFile;
            EXPECT_TRUE(fs::exists(s.logFile));
        } else {
            EXPECT_EQ(s.logFile, "");
        }
        EXPECT_EQ(closeCamera(c), ZH_CAMERA_OK); // the SDK log ends with the SDK
    }
}
