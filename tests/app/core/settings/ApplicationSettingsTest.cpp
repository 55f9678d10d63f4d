// "setting.conf": the eleven lines written whole, and how each line is read
// back (switches, indices, texts, short and missing files).

#include "ApplicationSettings.h"
#include "Globals.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// The sentinel text keeps a file that cannot be opened apart from an empty one, so a failed
// comparison shows which of the two it was.
QByteArray contents(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    // A fatal assertion leaves only this function, so the calling test goes on after a failed open
    // and reports its own mismatches as well.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST(SettingsFile, LivesInTheSettingsFolder)
{
    EXPECT_EQ(SettingsFile::path(), g_settingsDir + "setting.conf");
    EXPECT_TRUE(SettingsFile::path().startsWith("data-root/settings/"));
}

TEST(SettingsFile, WritesElevenLinesTheLastWithoutLineEndReplacingTheOldFile)
{
    // The old file is 501 bytes, longer than the eleven lines, so any of its bytes left behind
    // would show in the comparison.
    put("setting.conf", QByteArray(500, 'x') + "\n");
    ApplicationSettings s;
    // \xe9 is a single Latin-1 byte. The file is expected to hold that same one byte, where UTF-8
    // would write two.
    s.logoPath = QString::fromLatin1("/opt/logo/caf\xe9.png");
    s.crosshairColor = "#12ab34";
    s.templateIndex = -1;
    ASSERT_TRUE(SettingsFile::write("setting.conf", s));
    EXPECT_EQ(contents("setting.conf"),
              QByteArray("false\nfalse\n-1\n/opt/logo/caf\xe9.png\nfalse\ntrue\ntrue\nfalse\n#12ab34\n#000000\n1"));
    // Hidden files are listed too, so a temporary file left by the write would be found. The test
    // therefore needs a working directory with nothing else in it.
    EXPECT_EQ(QDir().entryList(QDir::Files | QDir::Hidden), QStringList{"setting.conf"});

    const auto back = SettingsFile::read("setting.conf");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->logoPath, s.logoPath);
    EXPECT_EQ(back->templateIndex, -1);
    EXPECT_EQ(back->crosshairColor, "#12ab34");
    EXPECT_EQ(back->fontSizeIndex, 1);
}

TEST(SettingsFile, AFolderThatIsNotThereWritesNothing)
{
    EXPECT_FALSE(SettingsFile::write("no-such-folder/setting.conf", ApplicationSettings()));
    EXPECT_FALSE(QFile::exists("no-such-folder"));
    EXPECT_FALSE(SettingsFile::read("no-such-folder/setting.conf"));
}

TEST(SettingsFile, SwitchesAreOnOnlyWhenTheirLineBeginsWithTrue)
{
    // "trueX" counts as on by its beginning, while "True" and " true" stay off: case matters and a
    // leading blank is not skipped.
    put("setting.conf", "trueX\ntrue\n0\n\nTrue\n true\nfalse\ntrue\n#fff\n#000\n0");
    const auto s = SettingsFile::read("setting.conf");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->perFiberReport);
    EXPECT_TRUE(s->htmlReport);
    EXPECT_FALSE(s->defectOverlay);
    EXPECT_FALSE(s->generateReports);
    EXPECT_FALSE(s->clearImagesOnExit);
    EXPECT_TRUE(s->includeInspectionDetails);
}

TEST(SettingsFile, IndicesAreDecimalNumbersAndAnythingElseIsZero)
{
    // Blanks and a carriage return around the number do no harm, so "  2 \r" reads as 2, while
    // "big" reads as 0.
    put("setting.conf", "false\nfalse\n  2 \r\nlogo\nfalse\nfalse\nfalse\nfalse\n#fff\n#000\nbig");
    auto s = SettingsFile::read("setting.conf");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->templateIndex, 2);
    EXPECT_EQ(s->fontSizeIndex, 0);
    EXPECT_EQ(s->logoPath, "logo");

    // "0x10" gives 0 and not 16, and the line end after the last "2" does not change its value.
    put("setting.conf", "false\nfalse\n0x10\nlogo\nfalse\nfalse\nfalse\nfalse\n#fff\n#000\n2\n");
    s = SettingsFile::read("setting.conf");
    EXPECT_EQ(s->templateIndex, 0);
    EXPECT_EQ(s->fontSizeIndex, 2);
}

TEST(SettingsFile, MissingLinesReadAsEmpty)
{
    put("setting.conf", "true\nfalse\n1");
    const auto s = SettingsFile::read("setting.conf");
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->perFiberReport);
    EXPECT_EQ(s->templateIndex, 1);
    EXPECT_EQ(s->logoPath, "");
    // A default ApplicationSettings writes "true" for these two switches and 1 for the font size.
    // The values off and 0 here show that a missing line is read as empty text and does not leave
    // the default standing.
    EXPECT_FALSE(s->generateReports);
    EXPECT_FALSE(s->clearImagesOnExit);
    EXPECT_EQ(s->crosshairColor, "");
    EXPECT_EQ(s->roiColor, "");
    EXPECT_EQ(s->fontSizeIndex, 0);
}

TEST(SettingsFile, ReportAndClearSwitchesKeepTheirOwnLines)
{
    // Line 6 "Generate Reports Automatically", line 7 "Clear Images on Exit":
    // each pair of opposite values lands in its own line and reads back there.
    for (const bool reports : {true, false}) {
        SCOPED_TRACE(reports ? "reports on, clearing off" : "reports off, clearing on");
        ApplicationSettings s;
        s.generateReports = reports;
        s.clearImagesOnExit = !reports;
        ASSERT_TRUE(SettingsFile::write("setting.conf", s));
        const QList<QByteArray> lines = contents("setting.conf").split('\n');
        // A line end after the last line would give a twelfth, empty part.
        ASSERT_EQ(lines.size(), 11);
        EXPECT_EQ(lines[5], reports ? "true" : "false");
        EXPECT_EQ(lines[6], reports ? "false" : "true");
        const auto back = SettingsFile::read("setting.conf");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->generateReports, reports);
        EXPECT_EQ(back->clearImagesOnExit, !reports);
        // The neighbouring switches are compared too, so that a shift by one line cannot pass
        // unnoticed.
        EXPECT_EQ(back->includeInspectionDetails, s.includeInspectionDetails);
        EXPECT_EQ(back->defectOverlay, s.defectOverlay);
    }
}
