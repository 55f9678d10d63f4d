// The configuration file: where it is found, how it parses, the engine's level.
#include "ZHConfiguration.h"
#include "ZHFiberInspector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// a configuration reads it. A bare file name has no parent path and skips the directory step.
void writeFile(const fs::path& p, const std::string& text)
{
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// Removing a file that does not exist is no error, so this can run before a test as well as after
// it. The libs directory itself stays.
void removeFiles()
{
    fs::remove("zhConfigurationFile.ini");
    fs::remove("libs/zhConfigurationFile.ini");
}

// The configuration is built afresh here, so the result reflects the files as they are at the time
// of the call.
int engineLevel()
{
    ZHConfiguration config;
    ZHFiberInspector* h = ZHFiberInspector::instance(true);
    readLogFlags(h, config);
    return h->logFlags;
}

} // namespace

TEST(Configuration, LogLevelTable)
{
    // The level for all is 15, the sum of the single levels 8, 4, 2 and 1. Section and key names
    // ignore case, but the value does not: "All" gives 0. A broken line does not hide the flags
    // line after it. The file in libs/ counts only when the working directory has none, so the
    // last row gives 8 and not 1.
    struct Case {
        const char* here;  // file in the working directory (null: none)
        const char* libs;  // file in libs/ (null: none)
        int level;
    } cases[] = {
        {nullptr, nullptr, 0},
        {"[log]\nflags=all\n", nullptr, 15},
        {"[log]\nflags=info\n", nullptr, 8},
        {"[log]\nflags = warning \n", nullptr, 4},
        {"[log]\nflags:error\n", nullptr, 2},
        {"[log]\nflags=panic\n", nullptr, 1},
        {"[LOG]\nFLAGS=all\n", nullptr, 15},
        {"[log]\nflags=All\n", nullptr, 0},
        {"[log]\nother=all\n", nullptr, 0},
        {"; comment\n# other comment\n[log]\nflags=info\n", nullptr, 8},
        {"[log]\nthis line is broken\nflags=error\n", nullptr, 2},
        {nullptr, "[log]\nflags=warning\n", 4},
        {"[log]\nflags=info\n", "[log]\nflags=panic\n", 8},
    };
    for (const auto& c : cases) {
        // Clears what the previous row wrote; a leftover file in the working directory would
        // otherwise win over the one in libs/.
        removeFiles();
        if (c.here)
            writeFile("zhConfigurationFile.ini", c.here);
        if (c.libs)
            writeFile("libs/zhConfigurationFile.ini", c.libs);
        EXPECT_EQ(engineLevel(), c.level) << (c.here ? c.here : "-") << " | " << (c.libs ? c.libs : "-");
    }
    removeFiles();
}

TEST(Configuration, LookupAndParseResult)
{
    removeFiles();
    {
        ZHConfiguration none;
        EXPECT_EQ(none.get("log", "flags"), "");
        EXPECT_EQ(none.path(), "");
    }
    writeFile("libs/zhConfigurationFile.ini", "[autofocus]\nexp_over=1200\ngain_over=\n[x]\nbad line\n");
    ZHConfiguration c;
    EXPECT_EQ(c.path(), "libs/zhConfigurationFile.ini");
    EXPECT_EQ(c.get("AutoFocus", "EXP_OVER"), "1200");
    EXPECT_EQ(c.get("autofocus", "gain_over"), "");
    // A key that is absent and a key with an empty value both come back as an empty string, so
    // callers cannot tell them apart by get() alone.
    EXPECT_EQ(c.get("autofocus", "light_over"), "");
    EXPECT_EQ(c.parseResult(), 5) << "inih reports the first line it could not parse";
    removeFiles();
}

TEST(Configuration, EveryConstructionReadsTheFileAnew)
{
    removeFiles();
    writeFile("zhConfigurationFile.ini", "[log]\nflags=info\n");
    EXPECT_EQ(engineLevel(), 8);
    writeFile("zhConfigurationFile.ini", "[log]\nflags=error\n");
    // The new level replaces the old one: 2, and not 8 combined with 2.
    EXPECT_EQ(engineLevel(), 2);
    removeFiles();
}
