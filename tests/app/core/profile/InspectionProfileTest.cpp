// The profile file: what a read takes from a file, and what the writer keeps,
// replaces and creates.

#include "InspectionProfile.h"
#include "JsonSettingsFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// Each test gets its own fixture object and so its own temporary folder, which is deleted with the
// fixture. A file written by one test can therefore never be seen by another, and "profile.json"
// can serve as the default name throughout.
class InspectionProfileTest : public ::testing::Test
{
protected:
    QString path(const QString& name = "profile.json") const { return m_dir.filePath(name); }

    // Writes the bytes verbatim and replaces what the file held, since WriteOnly alone truncates.
    // QFile closes on return, so the text is on disk before the profile code opens the file. A
    // failed ASSERT leaves only this helper; the calling test goes on.
    void writeText(const QByteArray& text, const QString& name = "profile.json") const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // A file that cannot be opened reads as empty, the same as an empty one, so callers compare
    // against text that is not empty. Without the Text flag line endings are kept, which the
    // comparison with the golden file needs.
    QByteArray readText(const QString& name = "profile.json") const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. On a parse
    // error the document is null and object() gives an empty object, so the test continues and
    // fails on its own comparisons too.
    QJsonObject readRoot(const QString& name = "profile.json") const
    {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(readText(name), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        return doc.object();
    }

    // setDefaults comes first, so that members without a parameter have a value and the six given
    // values win over the defaults.
    static InspectionZone zone(const QString& name, QColor colour, double inner, double outer,
                               int defects, int scratches)
    {
        InspectionZone z;
        z.setDefaults();
        z.ZoneName = name;
        z.Color = colour;
        z.InnerDiameterUM = inner;
        z.OuterDiameterUM = outer;
        z.DefectParticleCount = defects;
        z.ScratchCount = scratches;
        return z;
    }

    // Switches, sensitivities (0.55 is written 0.6) and three zones.
    static InspectionProfile threeZones()
    {
        InspectionProfile p;
        p.findScratches = false;
        p.findDarkScratches = true;
        // The float literals matter: 0.7f held as a double is about 0.69999999, so the writer test
        // can find exactly 0.7 only if the writer rounds to one decimal.
        p.chipSensitivity = 0.7f;
        p.dirtSensitivity = 0.3f;
        p.ferruleSensitivity = 1.0f;
        p.scratchSensitivity = 0.55f;
        // The rings touch: each outer diameter is the inner diameter of the next zone, 0 to 25, 25
        // to 120 and 120 to 250. The last zone has an invalid colour on purpose, which the golden
        // file test replaces by a valid one.
        p.zones = {zone("Core", QColor(255, 0, 0), 0, 25, 2, 1),
                   zone("Cladding", QColor(0, 0x80, 0xab), 25, 120, 5, 3),
                   zone("Ferrule", QColor(), 120, 250, 0, 0)};
        return p;
    }

    QTemporaryDir m_dir;
};

// The file's key names differ from the member names: claddingChip fills chipSensitivity,
// claddingDirt fills dirtSensitivity and ferruleDirt fills ferruleSensitivity. The four numbers
// are all different, so two keys mixed up in the reader would show.
TEST_F(InspectionProfileTest, ReadsSensitivitiesSwitchesAndZones)
{
    // "scratches" occurs twice under "analysis" with different meanings: as an object it holds the
    // two switches, inside "sensitivity" it is a number.
    writeText(R"({"analysis": {"scratches": {"findScratches": 1, "findDarkScratches": 0},
                  "sensitivity": {"claddingChip": 0.5, "claddingDirt": 0.3,
                                  "ferruleDirt": 0.9, "scratches": 0.55}},
                  "highMag": {"Zone": [
                    {"name": "Core", "outerDiameterColor": "#ff0000", "innerDiameter": 0,
                     "outerDiameter": 25, "Defects": {"Individual": {"failCount": 2}},
                     "Scratches": {"failMoreThan": 1}},
                    {"name": "Cladding", "outerDiameterColor": "green", "innerDiameter": 25,
                     "outerDiameter": 120.5, "Defects": {"Individual": {"failCount": 5}},
                     "Scratches": {"failMoreThan": 3}}]}})");
    const InspectionProfile p = InspectionProfile::read(path());
    EXPECT_EQ(p.origin, InspectionProfile::Origin::File);
    EXPECT_TRUE(p.hasScratchSwitches);
    EXPECT_TRUE(p.findScratches);
    EXPECT_FALSE(p.findDarkScratches);
    EXPECT_TRUE(p.hasSensitivities);
    EXPECT_DOUBLE_EQ(p.chipSensitivity, 0.5);
    EXPECT_DOUBLE_EQ(p.dirtSensitivity, 0.3);
    EXPECT_DOUBLE_EQ(p.ferruleSensitivity, 0.9);
    EXPECT_DOUBLE_EQ(p.scratchSensitivity, 0.55);
    ASSERT_EQ(p.zones.size(), 2);
    EXPECT_EQ(p.zones[0].ZoneName, "Core");
    EXPECT_EQ(p.zones[0].Color, QColor(255, 0, 0));
    EXPECT_DOUBLE_EQ(p.zones[0].OuterDiameterUM, 25.0);
    EXPECT_EQ(p.zones[0].DefectParticleCount, 2);
    EXPECT_EQ(p.zones[0].ScratchCount, 1);
    // Colours may be given by name as well as in the "#rrggbb" form used by the first zone.
    EXPECT_EQ(p.zones[1].Color, QColor("green"));
    EXPECT_DOUBLE_EQ(p.zones[1].InnerDiameterUM, 25.0);
    EXPECT_DOUBLE_EQ(p.zones[1].OuterDiameterUM, 120.5);
    EXPECT_EQ(p.zones[1].DefectParticleCount, 5);
    EXPECT_EQ(p.zones[1].ScratchCount, 3);
    // Members the file does not carry keep the zone defaults.
    EXPECT_TRUE(p.zones[1].Passes);
    EXPECT_EQ(p.zones[1].DirtParticleCount, 0);
}

// Each switch is on exactly when its value is the number 1.
TEST_F(InspectionProfileTest, SwitchIsOnOnlyForTheNumberOne)
{
    // The values are pasted into the JSON text as they stand, so "\"1\"" becomes a JSON string and
    // "true" a boolean. 1.0 counts as on because JSON has one number type; 2 is off although it is
    // not zero.
    const struct {
        const char* value;
        bool on;
    } cases[] = {{"1", true}, {"1.0", true}, {"true", false}, {"\"1\"", false},
                 {"0", false}, {"2", false}, {"null", false}};
    for (const auto& c : cases) {
        writeText(QByteArray(R"({"analysis": {"scratches": {"findScratches": )") + c.value
                  + R"(, "findDarkScratches": )" + c.value + "}}}");
        const InspectionProfile p = InspectionProfile::read(path());
        // The flag reports that the "scratches" object is there, whatever its values are. It stays
        // true even for null, where both switches read as off.
        EXPECT_TRUE(p.hasScratchSwitches) << c.value;
        EXPECT_EQ(p.findScratches, c.on) << c.value;
        EXPECT_EQ(p.findDarkScratches, c.on) << c.value;
    }
    // A scratches object without the keys switches both off.
    writeText(R"({"analysis": {"scratches": {}}})");
    const InspectionProfile p = InspectionProfile::read(path());
    EXPECT_TRUE(p.hasScratchSwitches);
    EXPECT_FALSE(p.findScratches);
    EXPECT_FALSE(p.findDarkScratches);
}

// Members that have a key in the file fall back to empty, invalid or 0 when the key is missing or
// has the wrong type. They do not fall back to the zone defaults, unlike members such as Passes
// that have no key at all.
TEST_F(InspectionProfileTest, MissingKeysReadAsEmptyInvalidOrZero)
{
    writeText(R"({"analysis": {"sensitivity": {"claddingChip": "high", "scratches": 0.2}},
                  "highMag": {"Zone": [{"name": "Bare"},
                                       {"name": "Half", "Defects": {"Individual": {"failCount": 2.5}},
                                        "Scratches": {"failMoreThan": "4"}},
                                       17]}})");
    const InspectionProfile p = InspectionProfile::read(path());
    EXPECT_FALSE(p.hasScratchSwitches);
    // One usable "sensitivity" object is enough for the flag. The string "high" and the two absent
    // keys read as 0, and the valid 0.2 beside them is still taken.
    ASSERT_TRUE(p.hasSensitivities);
    EXPECT_EQ(p.chipSensitivity, 0.0);
    EXPECT_EQ(p.dirtSensitivity, 0.0);
    EXPECT_EQ(p.ferruleSensitivity, 0.0);
    EXPECT_DOUBLE_EQ(p.scratchSensitivity, 0.2);
    // The bare number 17 is counted as a zone rather than skipped, so zone indexes keep matching
    // the positions in the file's array.
    ASSERT_EQ(p.zones.size(), 3);
    EXPECT_EQ(p.zones[0].ZoneName, "Bare");
    EXPECT_FALSE(p.zones[0].Color.isValid());
    EXPECT_EQ(p.zones[0].InnerDiameterUM, 0.0);
    EXPECT_EQ(p.zones[0].OuterDiameterUM, 0.0); // not the default 100
    EXPECT_EQ(p.zones[0].ScratchCount, 0);
    EXPECT_EQ(p.zones[0].DefectParticleCount, 0);
    // 2.5 gives 0 and not 2: a fraction is rejected, never cut off.
    EXPECT_EQ(p.zones[1].DefectParticleCount, 0); // not a whole number
    EXPECT_EQ(p.zones[1].ScratchCount, 0);        // not a number
    // An element that is not an object is an empty zone.
    EXPECT_EQ(p.zones[2].ZoneName, "");
    EXPECT_FALSE(p.zones[2].Color.isValid());
    EXPECT_EQ(p.zones[2].OuterDiameterUM, 0.0);
}

TEST_F(InspectionProfileTest, FilesWithoutZonesOrNotJson)
{
    writeText(R"({"highMag": {"Zone": []}})");
    InspectionProfile p = InspectionProfile::read(path());
    // Origin::File says that the file could be opened and read, not that its content was usable.
    // The loop below shows the same for text that is no JSON and for a root that is an array.
    EXPECT_EQ(p.origin, InspectionProfile::Origin::File);
    EXPECT_TRUE(p.zones.isEmpty());
    EXPECT_FALSE(p.hasScratchSwitches);
    EXPECT_FALSE(p.hasSensitivities);

    // "Zone" that is not an array, and a file that is not JSON.
    for (const QByteArray text : {QByteArray(R"({"highMag": {"Zone": {"name": "x"}}})"),
                                  QByteArray("not json {"), QByteArray("[1, 2]")}) {
        // Replaces the text of the previous round in the same file.
        writeText(text);
        p = InspectionProfile::read(path());
        EXPECT_EQ(p.origin, InspectionProfile::Origin::File) << text.constData();
        EXPECT_TRUE(p.zones.isEmpty()) << text.constData();
        EXPECT_FALSE(p.hasSensitivities) << text.constData();
    }
}

// A missing file and an unreadable path are told apart: only the missing file yields a default
// zone to start from. A file that exists with an empty "Zone" list yields no zone either, as the
// test above shows.
TEST_F(InspectionProfileTest, MissingFileGivesOneDefaultZoneAndFolderNone)
{
    const InspectionProfile missing = InspectionProfile::read(path("absent.json"));
    EXPECT_EQ(missing.origin, InspectionProfile::Origin::Missing);
    ASSERT_EQ(missing.zones.size(), 1);
    EXPECT_EQ(missing.zones[0].ZoneName, "Zone 0");
    EXPECT_EQ(missing.zones[0].Color, QColor(Qt::cyan));
    EXPECT_EQ(missing.zones[0].InnerDiameterUM, 0.0);
    EXPECT_EQ(missing.zones[0].OuterDiameterUM, 100.0);
    EXPECT_FALSE(missing.hasSensitivities);

    // With no profile selected the path is the folder itself.
    const InspectionProfile folder = InspectionProfile::read(m_dir.path() + "/");
    // The folder exists, so this is not Missing, but it cannot be read as a file. No default zone
    // is made up for it.
    EXPECT_EQ(folder.origin, InspectionProfile::Origin::Unreadable);
    EXPECT_TRUE(folder.zones.isEmpty());
}

// The writer merges into the file that is already there. Under "analysis" it sets its own keys and
// leaves the others, while "highMag" is replaced as a whole.
TEST_F(InspectionProfileTest, WriterKeepsOtherMembersAndReplacesHighMag)
{
    // Each extra member tests one rule: "lowMag", "comment", "mode", "minLength" and "extra" must
    // survive, whereas "legacy" and "other" must go because they sit inside "highMag".
    writeText(R"({"lowMag": {"Zone": [{"name": "low"}]}, "comment": "kept",
                  "analysis": {"mode": 3,
                               "scratches": {"findScratches": 1, "minLength": 7},
                               "sensitivity": {"claddingChip": 0.9, "extra": 0.25}},
                  "highMag": {"Zone": [{"name": "old", "legacy": 1}], "other": true}})");
    InspectionProfile p = threeZones();
    ASSERT_TRUE(p.write(path()));

    const QJsonObject root = readRoot();
    // keys() returns the names sorted, so the expected list does not follow the order in the text
    // above.
    EXPECT_EQ(root.keys(), (QStringList{"analysis", "comment", "highMag", "lowMag"}));
    EXPECT_EQ(root["lowMag"].toObject()["Zone"].toArray()[0].toObject()["name"].toString(), "low");
    EXPECT_EQ(root["comment"].toString(), "kept");

    const QJsonObject analysis = root["analysis"].toObject();
    EXPECT_EQ(analysis["mode"].toInt(), 3);
    const QJsonObject scratches = analysis["scratches"].toObject();
    // The type matters as much as the value: the reader takes only the number 1 as on, so a switch
    // written as true would read back as off.
    EXPECT_TRUE(scratches["findScratches"].isDouble());
    EXPECT_EQ(scratches["findScratches"].toDouble(), 0.0);
    EXPECT_EQ(scratches["findDarkScratches"].toDouble(), 1.0);
    EXPECT_EQ(scratches["minLength"].toInt(), 7);
    const QJsonObject sensitivity = analysis["sensitivity"].toObject();
    // These comparisons are exact, with no tolerance, and so check the rounding: about 0.69999999
    // becomes 0.7 and about 0.55 becomes 0.6.
    EXPECT_EQ(sensitivity["claddingChip"].toDouble(), 0.7);
    EXPECT_EQ(sensitivity["claddingDirt"].toDouble(), 0.3);
    EXPECT_EQ(sensitivity["ferruleDirt"].toDouble(), 1.0);
    EXPECT_EQ(sensitivity["scratches"].toDouble(), 0.6);
    EXPECT_EQ(sensitivity["extra"].toDouble(), 0.25);

    const QJsonObject highMag = root["highMag"].toObject();
    // "Zone" is the only key left; "other" from the old file is gone.
    EXPECT_EQ(highMag.keys(), QStringList{"Zone"});
    const QJsonArray zones = highMag["Zone"].toArray();
    ASSERT_EQ(zones.size(), 3);
    const QJsonObject core = zones[0].toObject();
    EXPECT_EQ(core.keys(), (QStringList{"Defects", "Scratches", "innerDiameter", "name",
                                        "outerDiameter", "outerDiameterColor"}));
    EXPECT_EQ(core["name"].toString(), "Core");
    EXPECT_EQ(core["outerDiameterColor"].toString(), "#ff0000");
    EXPECT_EQ(core["innerDiameter"].toDouble(), 0.0);
    EXPECT_EQ(core["outerDiameter"].toDouble(), 25.0);
    const QJsonObject defects = core["Defects"].toObject();
    // Whole objects are compared here and below, so a surplus or missing key fails as well as a
    // wrong value. In "Individual", failCount 2 is the zone's DefectParticleCount; in "Scratches",
    // failMoreThan 1 is its ScratchCount.
    EXPECT_EQ(defects["Combined"].toObject(),
              (QJsonObject{{"excludeDiameter", 8}, {"failAreaSum", 100}, {"failDiameter", 2}}));
    EXPECT_EQ(defects["Individual"].toObject(),
              (QJsonObject{{"excludeSize", ""}, {"failCount", 2}, {"failDiameter", 10}}));
    // "_comment" is ordinary data in the file, so its text has to match letter for letter.
    EXPECT_EQ(core["Scratches"].toObject(),
              (QJsonObject{{"_comment", "Enable is findScratches is Checked"},
                           {"excludeWidthLessThan", 1},
                           {"failMoreThan", 1},
                           {"failWidthMoreThan", 3}}));
    EXPECT_EQ(zones[1].toObject()["name"].toString(), "Cladding");
    // Hex digits are lower case and each channel takes two, so 0 gives "00" and 0x80 gives "80".
    EXPECT_EQ(zones[1].toObject()["outerDiameterColor"].toString(), "#0080ab");
    EXPECT_EQ(zones[1].toObject()["Defects"].toObject()["Individual"].toObject()["failCount"].toInt(), 5);
    EXPECT_EQ(zones[1].toObject()["Scratches"].toObject()["failMoreThan"].toInt(), 3);
    EXPECT_EQ(zones[2].toObject()["name"].toString(), "Ferrule");

    // Indented by four spaces, numbers in their shortest form, keys sorted
    // ("Scratches" before "_comment" before "excludeWidthLessThan").
    const QByteArray text = readText();
    EXPECT_TRUE(text.contains("\n    \"analysis\": {\n")) << text.constData();
    EXPECT_TRUE(text.contains("\"claddingChip\": 0.7,")) << text.constData();
    EXPECT_TRUE(text.contains("\"excludeDiameter\": 8,")) << text.constData();
    // indexOf gives -1 for an absent key, so this order check leans on the object comparison
    // above, which proves that both keys are there.
    EXPECT_LT(text.indexOf("\"_comment\""), text.indexOf("\"excludeWidthLessThan\""));

    // What was written reads back as the same zones.
    const InspectionProfile back = InspectionProfile::read(path());
    ASSERT_EQ(back.zones.size(), 3);
    EXPECT_EQ(back.zones[1].ZoneName, "Cladding");
    EXPECT_EQ(back.zones[1].Color, QColor(0, 0x80, 0xab));
    EXPECT_EQ(back.zones[1].OuterDiameterUM, 120.0);
    EXPECT_EQ(back.zones[1].DefectParticleCount, 5);
    EXPECT_EQ(back.zones[1].ScratchCount, 3);
    EXPECT_TRUE(back.hasScratchSwitches);
    EXPECT_FALSE(back.findScratches);
    EXPECT_TRUE(back.findDarkScratches);
    // The round trip is not exact for sensitivities: 0.55 went in, 0.6 was stored, and 0.6 comes
    // back.
    EXPECT_DOUBLE_EQ(back.scratchSensitivity, 0.6);
}

TEST_F(InspectionProfileTest, WriterCreatesMissingSections)
{
    InspectionProfile p; // no zones
    // Sections are written in full even when the profile holds nothing: switches and sensitivities
    // as 0 and the zones as an empty array. Comparing QJsonObject values ignores key order and
    // treats 0 and 0.0 alike.
    const QJsonObject expected{
        {"analysis",
         QJsonObject{{"scratches", QJsonObject{{"findDarkScratches", 0}, {"findScratches", 0}}},
                     {"sensitivity", QJsonObject{{"claddingChip", 0}, {"claddingDirt", 0},
                                                 {"ferruleDirt", 0}, {"scratches", 0}}}}},
        {"highMag", QJsonObject{{"Zone", QJsonArray()}}}};

    // No file, a file that is not JSON, and a file without the sections.
    ASSERT_TRUE(p.write(path("new.json")));
    EXPECT_EQ(readRoot("new.json"), expected);
    // Text that does not parse counts as an empty file: it is overwritten and nothing of it is
    // kept.
    writeText("{ broken", "broken.json");
    ASSERT_TRUE(p.write(path("broken.json")));
    EXPECT_EQ(readRoot("broken.json"), expected);
    // The empty "analysis" gains both of its objects, and the old zone disappears because the
    // profile's empty zone list replaces it.
    writeText(R"({"analysis": {}, "highMag": {"Zone": [{"name": "gone"}]}})", "bare.json");
    ASSERT_TRUE(p.write(path("bare.json")));
    EXPECT_EQ(readRoot("bare.json"), expected);
    // "Zone" lies two levels deep, so its closing bracket stands behind two times four, that is
    // eight, spaces.
    EXPECT_TRUE(readText("bare.json").contains("\"Zone\": [\n        ]"));
}

TEST_F(InspectionProfileTest, WriterRefusesFolderAndUnwritablePath)
{
    InspectionProfile p;
    EXPECT_FALSE(p.write(m_dir.path() + "/"));
    // The writer reports failure here instead of creating the missing parent folder.
    EXPECT_FALSE(p.write(path("no-such-folder/profile.json")));
    // Nothing but the folder's own entries is left behind.
    EXPECT_TRUE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());

    // A successful write leaves no temporary file beside the profile.
    writeText(R"({"lowMag": 1})");
    ASSERT_TRUE(p.write(path()));
    // Hidden is included so that a leftover temporary file whose name starts with a dot would be
    // listed too.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"profile.json"});
}

// Compares the complete text, so a change in indentation, key order, number format or final line
// break fails here even when the JSON means the same.
TEST_F(InspectionProfileTest, WriterOutputEqualsTheGoldenFile)
{
    // Extra root and "analysis" keys stay; old zones and "highMag" extras go.
    writeText(R"({"lowMag": {"Zone": []}, "Version": "2",
                  "analysis": {"mode": 3, "sensitivity": {"extra": 0.25}},
                  "highMag": {"Zone": [{"name": "old", "legacy": 1}], "other": true}})");
    InspectionProfile p = threeZones();
    p.findScratches = true;
    p.findDarkScratches = false;
    // Replaces the invalid colour of threeZones, so the golden file holds a real colour for all
    // three zones. The 250.5 below adds a diameter with a fraction.
    p.zones[2].Color = QColor(0, 255, 255);
    p.zones[2].OuterDiameterUM = 250.5;
    ASSERT_TRUE(p.write(path()));

    // PROFILE_GOLDEN_DIR must be a string literal, since it is joined to the file name by the
    // compiler.
    QFile golden(PROFILE_GOLDEN_DIR "/threeZones.json");
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    EXPECT_EQ(readText(), golden.readAll()) << readText().constData();
}

TEST_F(InspectionProfileTest, FailedWriteKeepsTheOldProfile)
{
    writeText(R"({"highMag": {"Zone": [{"name": "old"}]}})");
    // Stands in for the real file writer and fails without touching the disk, so write() has to
    // pass the failure on.
    zh::files::setFileWriter([](const QString&, const QByteArray&) { return false; });
    InspectionProfile p;
    // EXPECT and not ASSERT: an early return would skip the next line and leave the failing writer
    // in place for later tests.
    EXPECT_FALSE(p.write(path()));
    zh::files::setFileWriter({});
    EXPECT_EQ(readText(), R"({"highMag": {"Zone": [{"name": "old"}]}})");
}

} // namespace
