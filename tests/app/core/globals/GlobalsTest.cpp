/*
 * Pins the starting values of the program's globals: name tables, folders, fonts, colours and the
 * version. The tests only read them, so they do not depend on each other's order. The folder
 * values are compared as text, closing slash included.
 */
#include "Globals.h"

#include <gtest/gtest.h>

#include <QDir>

TEST(Globals, DefectNamesIndexedByEngineCode)
{
    // Stops here if a table is shorter, since the lines below index up to 9.
    ASSERT_EQ(g_particleTypeNames.size(), 10);
    ASSERT_EQ(g_scratchPolarityNames.size(), 10);
    EXPECT_EQ(g_particleTypeNames[0], "Dirt");
    EXPECT_EQ(g_particleTypeNames[1], "Chip");
    EXPECT_EQ(g_particleTypeNames[5], "");
    EXPECT_EQ(g_particleTypeNames[9], "Unknown");
    EXPECT_EQ(g_scratchPolarityNames[1], "Dark");
    EXPECT_EQ(g_scratchPolarityNames[2], "Artifact");
    EXPECT_EQ(g_scratchPolarityNames[9], "Unknown");
}

TEST(Globals, ProgramFoldersFollowTheWorkingDirectoryAtStart)
{
    // Each test process starts in a fresh temporary folder, never the source tree.
    const QString cwd = QDir::currentPath();
    ASSERT_TRUE(cwd.contains("zhtest."));
    // The working folder has no closing slash while the folders below it carry one, so a file name
    // can be appended to those directly.
    EXPECT_EQ(g_programDir, cwd);
    EXPECT_EQ(g_configDir, cwd + "/config/");
    EXPECT_EQ(g_profilesDir, cwd + "/profiles/");
    EXPECT_EQ(g_dutsDir, cwd + "/duts/");
    EXPECT_EQ(g_adaptersDir, cwd + "/adapters/");
    EXPECT_EQ(g_upgradesDir, cwd + "/upgrades/");
}

TEST(Globals, DataFoldersStayUnderTheDataRoot)
{
    EXPECT_EQ(g_dataRoot, "/tmp/zh-globals-root/");
    EXPECT_EQ(g_reportsDir, "/tmp/zh-globals-root/reports/");
    EXPECT_EQ(g_resultsDir, "/tmp/zh-globals-root/results/");
    EXPECT_EQ(g_logsDir, "/tmp/zh-globals-root/logs/");
    EXPECT_EQ(g_cacheDir, "/tmp/zh-globals-root/cache/");
    EXPECT_EQ(g_tracesDir, "/tmp/zh-globals-root/traces/");
    EXPECT_EQ(g_settingsDir, "/tmp/zh-globals-root/settings/");
    EXPECT_EQ(g_platformUserDir, "/tmp/zh-platform/morvane/storage/user/User/GlintraxAPEX/");
    EXPECT_EQ(g_platformConfigDir, "/tmp/zh-platform/morvane/storage/config/");
}

TEST(Globals, StyleValues)
{
    EXPECT_EQ(g_softwareVersion, "1.3.3");
    // family() gives the name asked for, so this holds even where the font is not installed.
    EXPECT_EQ(g_font10.family(), "Arial");
    EXPECT_EQ(g_font12.pointSize(), 12);
    EXPECT_EQ(g_font24.pointSize(), 24);
    EXPECT_FALSE(g_font14.italic());
    EXPECT_EQ(g_colorPanel, "#424242");
    EXPECT_EQ(g_colorAccent, "#491e88");
    EXPECT_FALSE(g_instrumentClientMode);
    EXPECT_EQ(g_mainWindow, nullptr);
}
