// The device-under-test fields file, the settings file of a connector kind
// and the test base name.

#include "CustomerDutFile.h"
#include "DeviceUnderTestSettings.h"
#include "JsonSettingsFile.h"
#include "TestBaseName.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Each test gets its own temporary folder, deleted with the fixture, so files of the same name in
// different tests do not meet.
class DutFilesTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    void writeBytes(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        // A fatal assertion inside a helper leaves only the helper; the test itself would carry on
        // and fail at its later checks. The file is closed when the QFile goes out of scope.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray readBytes(const QString& name) const
    {
        QFile file(path(name));
        // The marker keeps a missing or unreadable file distinct from an empty one in a
        // comparison.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    QJsonObject readRoot(const QString& name) const
    {
        // Content that is not a JSON object gives an empty object, so a bad file shows up as
        // missing keys and not as a crash.
        return QJsonDocument::fromJson(readBytes(name)).object();
    }
    QTemporaryDir m_dir;
};

// The file is plain lines in a fixed order: six single-line fields, then the notes, which take
// everything that follows and may therefore contain line feeds.
TEST_F(DutFilesTest, CustomerFieldsRoundTripWithNotesOfSeveralLines)
{
    CustomerDutFields fields;
    fields.customer = "Cüstomer";
    fields.testerId = "T-1";
    fields.partNumber = "PN7";
    // An empty field still takes up its line; without it the port and station would move up by one
    // when read back.
    fields.serialNumber = "";
    fields.connectorFiberPort = "LC/SM/3";
    fields.station = "Bench 2";
    fields.notes = "first line\nsecond line";
    ASSERT_TRUE(fields.write(path("customerDUT.settings")));
    // The umlaut is expected as the single byte FC, which is Latin-1; UTF-8 would need two bytes
    // here.
    EXPECT_EQ(readBytes("customerDUT.settings"),
              "C\xfcstomer\nT-1\nPN7\n\nLC/SM/3\nBench 2\nfirst line\nsecond line");

    CustomerDutFields back;
    ASSERT_TRUE(back.read(path("customerDUT.settings")));
    EXPECT_EQ(back, fields);

    // Notes ending in a line feed keep it; a short file leaves the rest empty.
    fields.notes = "one\n";
    ASSERT_TRUE(fields.write(path("customerDUT.settings")));
    ASSERT_TRUE(back.read(path("customerDUT.settings")));
    EXPECT_EQ(back.notes, "one\n");
    writeBytes("short.settings", "Acme\nT-9");
    // The object still holds PN7 and the notes of the earlier read, so the empty values expected
    // below show that a short file clears old content.
    ASSERT_TRUE(back.read(path("short.settings")));
    EXPECT_EQ(back.customer, "Acme");
    EXPECT_EQ(back.testerId, "T-9");
    EXPECT_EQ(back.partNumber, "");
    EXPECT_EQ(back.notes, "");

    // No file: false, fields untouched.
    back.customer = "kept";
    // A missing file is treated differently from a short one: nothing is cleared, which the marker
    // "kept" makes visible.
    EXPECT_FALSE(back.read(path("none.settings")));
    EXPECT_EQ(back.customer, "kept");
}

TEST_F(DutFilesTest, FailedWriteKeepsTheOldFields)
{
    writeBytes("customerDUT.settings", "Old\n\n\n\n\n\nnotes");
    CustomerDutFields fields;
    fields.customer = "New";
    // Replaces the file writer with one that always reports failure and writes nothing, to stand
    // for a write that fails.
    zh::files::setFileWriter([](const QString&, const QByteArray&) { return false; });
    // A non-fatal check on purpose of order: the test must go on to the next line even if this
    // fails, or the failing writer would remain in place for later tests.
    EXPECT_FALSE(fields.write(path("customerDUT.settings")));
    zh::files::setFileWriter({});
    EXPECT_EQ(readBytes("customerDUT.settings"), "Old\n\n\n\n\n\nnotes");
}

TEST_F(DutFilesTest, SettingsReadEveryLeafAsDecimalText)
{
    // The leaves are strings, the form in which the settings are accepted as numbers.
    writeBytes("MPO.json", R"({"DUTSettings": {"illumination": {
        "highMag": {"Cladding": {"exposure": "1200", "gain": "3", "intensity": "45"},
                    "Ferrule": {"exposure": "900", "gain": "1", "intensity": "20"}},
        "lowMag": {"exposure": "5000", "gain": "2",
                   "intensity": [{"ringLED3": "40"}, {"ringLED3": "33"}, {"other": "9"},
                                 {"ringLED7": "0"}, {"ringLED1": "99"}]},
        "oblique": {"intensity": [{"ringLED2": "11"}, {"ringLED4": "0"}]}}}})");
    DeviceUnderTestSettings s;
    // A recognisable value in a channel the file gives no level for, to show that reading leaves
    // it alone.
    s.ringLightLevels[4] = 17;
    ASSERT_EQ(s.read(path("MPO.json")), DeviceUnderTestSettings::ReadResult::Read);
    EXPECT_EQ(s.claddingExposureHighMag, 1200);
    EXPECT_EQ(s.claddingGainHighMag, 3);
    EXPECT_EQ(s.claddingIntensityHighMag, 45);
    EXPECT_EQ(s.ferruleExposureHighMag, 900);
    EXPECT_EQ(s.ferruleGainHighMag, 1);
    EXPECT_EQ(s.ferruleIntensityHighMag, 20);
    EXPECT_EQ(s.exposureLowMag, 5000);
    EXPECT_EQ(s.gainLowMag, 2);
    EXPECT_TRUE(s.claddingRead);
    // Position picks the channel: "ringLED3" first sets channel 1; an element
    // without a ring name leaves its channel; 0 becomes 80; the fifth counts
    // for nothing. Oblique zero stays zero.
    EXPECT_EQ(s.ringLightLevels, (std::array<int, 8>{40, 11, 33, 0, 17, 0, 80, 0}));
    // The four low magnification elements go to channels 0, 2, 4 and 6, and the oblique ones to 1
    // and 3. A channel is marked read when its element named a ring, even if the level was zero as
    // in channel 3; channel 4 keeps 17 and stays unmarked.
    EXPECT_EQ(s.ringLevelRead,
              (std::array<bool, 8>{true, true, true, true, false, false, true, false}));
}

// A leaf that is present but not whole decimal text reads as zero, while an absent one leaves the
// field as it was.
TEST_F(DutFilesTest, SettingsNumbersReadZeroAndRingsFallBack)
{
    writeBytes("numbers.json", R"({"DUTSettings": {"illumination": {
        "highMag": {"Cladding": {"exposure": 1200, "gain": "x", "intensity": "45.5"}},
        "lowMag": {"exposure": 5000, "gain": 2,
                   "intensity": [{"ringLED1": 40}, {"ringLED3": 33}, {"ringLED5": 1},
                                 {"ringLED7": true}]}}}})");
    DeviceUnderTestSettings s;
    s.ferruleExposureHighMag = 777; // no "Ferrule": stays
    ASSERT_EQ(s.read(path("numbers.json")), DeviceUnderTestSettings::ReadResult::Read);
    // The file holds the JSON number 1200, not the text "1200", so it counts as zero.
    EXPECT_EQ(s.claddingExposureHighMag, 0);
    EXPECT_EQ(s.claddingGainHighMag, 0);
    // "45.5" is not cut to 45; text with a fraction gives zero as a whole.
    EXPECT_EQ(s.claddingIntensityHighMag, 0);
    EXPECT_EQ(s.exposureLowMag, 0);
    EXPECT_EQ(s.gainLowMag, 0);
    EXPECT_EQ(s.ferruleExposureHighMag, 777);
    // The number 40 does not count as a level, so the ring takes its fallback. That is 60 for
    // channel 0 and 80 for channels 2, 4 and 6.
    EXPECT_EQ(s.ringLightLevels[0], 60);
    EXPECT_EQ(s.ringLightLevels[2], 80);
    EXPECT_EQ(s.ringLightLevels[4], 80);
    EXPECT_EQ(s.ringLightLevels[6], 80);

    // Missing file: defaults; a folder: nothing changes.
    s.read(path("none.json"));
    EXPECT_EQ(s.claddingExposureHighMag, 1000);
    // The 777 that survived a missing section does not survive a missing file, which resets
    // everything to the defaults.
    EXPECT_EQ(s.ferruleExposureHighMag, 1000);
    EXPECT_EQ(s.exposureLowMag, 1000);
    // The defaults are plain zeros; the fallbacks of 60 and 80 apply only to ring elements that
    // are in the file.
    EXPECT_EQ(s.ringLightLevels, (std::array<int, 8>{}));
    s.exposureLowMag = 5;
    // A folder exists but cannot be read as a file, so the result is Unreadable and the 5 stays
    // instead of turning into the default 1000.
    EXPECT_EQ(s.read(m_dir.path()), DeviceUnderTestSettings::ReadResult::Unreadable);
    EXPECT_EQ(s.exposureLowMag, 5);
}

// Saving changes an existing document in place: it overwrites the values it owns and must carry
// over all the rest.
TEST_F(DutFilesTest, SavingKeepsFerruleAndForeignKeys)
{
    writeBytes("Simplex.json", R"({"version": 3, "DUTSettings": {"name": "LC",
        "illumination": {"note": "kept",
          "highMag": {"Cladding": {"exposure": "1", "extra": "e"},
                      "Ferrule": {"exposure": "900", "gain": "1", "intensity": "20"}},
          "lowMag": {"exposure": "1", "intensity": [{"ringLED1": "1", "x": 1}, {"ringLED3": "1"}]},
          "oblique": {"intensity": [{"ringLED2": "1"}]}}}})");
    DeviceUnderTestSettings s;
    ASSERT_EQ(s.read(path("Simplex.json")), DeviceUnderTestSettings::ReadResult::Read);
    // The operator changed the exposures; only the cladding and low values go back.
    s.claddingExposureHighMag = 1500;
    s.claddingGainHighMag = 4;
    s.claddingIntensityHighMag = 55;
    // Differs from the 900 in the file, so that a ferrule value written by mistake would be
    // noticed below.
    s.ferruleExposureHighMag = 3333;
    s.exposureLowMag = 6000;
    s.gainLowMag = 7;
    // The eight levels are given by channel, all different so that each can be traced. Only
    // elements already in the file receive one: channels 0 and 2 in the low magnification list and
    // channel 1 in the oblique list. The other five have no element and are not saved.
    ASSERT_TRUE(s.write(path("Simplex.json"), {61, 62, 63, 64, 65, 66, 67, 68}));

    const QJsonObject root = readRoot("Simplex.json");
    EXPECT_EQ(root["version"].toInt(), 3);
    const QJsonObject dut = root["DUTSettings"].toObject();
    EXPECT_EQ(dut["name"].toString(), "LC");
    const QJsonObject ill = dut["illumination"].toObject();
    EXPECT_EQ(ill["note"].toString(), "kept");
    const QJsonObject highMag = ill["highMag"].toObject();
    EXPECT_EQ(highMag["Ferrule"].toObject(),
              (QJsonObject{{"exposure", "900"}, {"gain", "1"}, {"intensity", "20"}}));
    // Gain and intensity were not in the file and are added; the values are written as strings,
    // since numbers would read back as zero.
    EXPECT_EQ(highMag["Cladding"].toObject(),
              (QJsonObject{{"exposure", "1500"}, {"extra", "e"}, {"gain", "4"}, {"intensity", "55"}}));
    const QJsonObject lowMag = ill["lowMag"].toObject();
    EXPECT_EQ(lowMag["exposure"].toString(), "6000");
    EXPECT_EQ(lowMag["gain"].toString(), "7");
    // The second element gets 63, not 62, because its position 1 stands for channel 2. Its ring
    // name is kept, and so is the foreign key "x" of the first element.
    EXPECT_EQ(lowMag["intensity"].toArray(),
              (QJsonArray{QJsonObject{{"ringLED1", "61"}, {"x", 1}}, QJsonObject{{"ringLED3", "63"}}}));
    const QJsonObject oblique = ill["oblique"].toObject();
    // The oblique section receives the low magnification exposure and gain, although it had
    // neither before.
    EXPECT_EQ(oblique, (QJsonObject{{"exposure", "6000"}, {"gain", "7"},
                                    {"intensity", QJsonArray{QJsonObject{{"ringLED2", "62"}}}}}));

    // Read back: the file's ferrule values, the saved rest.
    DeviceUnderTestSettings back;
    ASSERT_EQ(back.read(path("Simplex.json")), DeviceUnderTestSettings::ReadResult::Read);
    // The 3333 set before saving is gone: ferrule values come from the file only.
    EXPECT_EQ(back.ferruleExposureHighMag, 900);
    EXPECT_EQ(back.claddingExposureHighMag, 1500);
    EXPECT_EQ(back.ringLightLevels[0], 61);
    EXPECT_EQ(back.ringLightLevels[1], 62);
}

TEST_F(DutFilesTest, SavingAMissingFileCreatesItsSectionsAndAFailureKeepsTheOld)
{
    DeviceUnderTestSettings s;
    // No file exists yet, so the document is built from an empty one with the default values of a
    // fresh settings object.
    ASSERT_TRUE(s.write(path("new.json"), {}));
    const QJsonObject ill = readRoot("new.json")["DUTSettings"].toObject()["illumination"].toObject();
    // QJsonObject returns its keys sorted, so this order says nothing about the order of writing.
    EXPECT_EQ(ill.keys(), (QStringList{"highMag", "lowMag", "oblique"}));
    // Ring elements are not invented: without a list in the file, the intensity stays an empty
    // array.
    EXPECT_EQ(ill["lowMag"].toObject(),
              (QJsonObject{{"exposure", "1000"}, {"gain", "0"}, {"intensity", QJsonArray()}}));
    // No ferrule section is created, in keeping with saving never writing ferrule values.
    EXPECT_EQ(ill["highMag"].toObject().keys(), QStringList{"Cladding"});

    // The path is a folder, so saving must report failure.
    EXPECT_FALSE(s.write(m_dir.path(), {}));
    const QByteArray before = readBytes("new.json");
    // Makes the new content differ from the old; otherwise unchanged bytes would prove nothing.
    s.exposureLowMag = 1;
    zh::files::setFileWriter([](const QString&, const QByteArray&) { return false; });
    EXPECT_FALSE(s.write(path("new.json"), {}));
    // Takes the failing writer out again, because it is not tied to this test's objects and would
    // reach later tests.
    zh::files::setFileWriter({});
    EXPECT_EQ(readBytes("new.json"), before);
}

TEST(TestBaseName, PartsAndTime)
{
    // Single-digit parts show the zero padding: the stamp must be 20240102030405, always 14 digits
    // for such a year.
    const QDateTime when(QDate(2024, 1, 2), QTime(3, 4, 5));
    EXPECT_EQ(testBaseName("PN7", "", when), "PN7_20240102030405");
    // With no part or serial number there is no leading underscore; empty parts drop out together
    // with their separator.
    EXPECT_EQ(testBaseName("", "", when), "20240102030405");
    EXPECT_EQ(testBaseName("", "S1", when), "S1_20240102030405");
    EXPECT_EQ(testBaseName("PN7", "S1", when), "PN7_S1_20240102030405");
    // Texts that look like paths go in as both part and serial number. The name is to be used for
    // files, so no separator, drive colon or step to a parent folder may remain.
    for (const QString& hostile : {QString("../x"), QString("a/b"), QString("../../x"),
                                   QString("..\\..\\x"), QString("C:\\x")}) {
        const QString name = testBaseName(hostile, hostile, when);
        EXPECT_FALSE(name.contains('/') || name.contains('\\') || name.contains("..") ||
                     name.contains(':'))
            << name.toStdString();
        // The replacement must not touch the time stamp or its separator.
        EXPECT_TRUE(name.endsWith("_20240102030405"));
    }
    // Shows the replacement itself: the slash becomes one underscore and the letters around it
    // stay.
    EXPECT_EQ(testBaseName("a/b", "", when), "a_b_20240102030405");
}

} // namespace
