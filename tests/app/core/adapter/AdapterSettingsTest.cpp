// The adapter settings file: which keys change which value, what a missing
// or unusable file leaves, and the last adapter object winning.
#include "AdapterSettings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <array>

namespace {

// Values that no file of the table produces, so that a kept value shows.
AdapterSettings earlier()
{
    AdapterSettings s;
    s.focusRef = 1.25f;
    s.focusStart = 1.0f;
    s.focusEnd = 2.0f;
    s.panCenterHighMag = 11.0f;
    s.scanCenterHighMag = 12.0f;
    s.panCenterLowMag = 13.0f;
    s.scanCenterLowMag = 14.0f;
    return s;
}

using Values = std::array<float, 7>;

// Puts the fields into one fixed order so that a test can compare them by index. Row::expected
// follows the same order, and a change here must be made there too.
Values valuesOf(const AdapterSettings& s)
{
    return {s.focusRef,        s.focusStart,        s.focusEnd,       s.panCenterHighMag,
            s.scanCenterHighMag, s.panCenterLowMag, s.scanCenterLowMag};
}

// A failed ASSERT leaves only this helper, not the calling test. Opening with WriteOnly empties an
// existing file, and the file is closed on return, so the bytes are there before the test reads
// them.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// One case of the table: the text of the file and all seven values expected after reading it over
// earlier().
struct Row {
    const char* name;
    const char* json;
    Values expected; // focusRef, focusStart, focusEnd, pan/scan high, pan/scan low
};

// An expected 1.25, 1, 2 or 11 to 14 in its place is the value from earlier() and means that the
// file left it alone. A 0 means the key was found but its value could not be used, which is a
// different outcome from a missing key.
const Row kRows[] = {
    {"a whole adapter",
     R"({"AdapterSettings":{"adapters":[{"AF":{"focusRef":"0.75","focusStart":"0.25","focusEnd":"3.0"},
        "highMag":{"panningCenter":"30.5","scanningCenter":"20.25"},
        "lowMag":{"panningCenter":"28","scanningCenter":"19.5"}}]}})",
     {0.75f, 0.25f, 3.0f, 30.5f, 20.25f, 28.0f, 19.5f}},
    {"only AF keeps the centres",
     R"({"AdapterSettings":{"adapters":[{"AF":{"focusRef":"0.6","focusStart":"0.4","focusEnd":"2.5"}}]}})",
     {0.6f, 0.4f, 2.5f, 11.0f, 12.0f, 13.0f, 14.0f}},
    {"a key missing from AF keeps its value",
     R"({"AdapterSettings":{"adapters":[{"AF":{"focusEnd":"2.75"}}]}})",
     {1.25f, 1.0f, 2.75f, 11.0f, 12.0f, 13.0f, 14.0f}},
    {"a centre as a JSON number reads 0",
     R"({"AdapterSettings":{"adapters":[{"highMag":{"panningCenter":35.1,"scanningCenter":"21"}}]}})",
     {1.25f, 1.0f, 2.0f, 0.0f, 21.0f, 13.0f, 14.0f}},
    {"a centre as a JSON string reads its number",
     R"({"AdapterSettings":{"adapters":[{"highMag":{"panningCenter":"35.1"}}]}})",
     {1.25f, 1.0f, 2.0f, 35.1f, 12.0f, 13.0f, 14.0f}},
    {"text that is no number reads 0",
     R"({"AdapterSettings":{"adapters":[{"lowMag":{"panningCenter":"12,5","scanningCenter":"abc"}}]}})",
     {1.25f, 1.0f, 2.0f, 11.0f, 12.0f, 0.0f, 0.0f}},
    {"the second of two adapters wins",
     R"({"AdapterSettings":{"adapters":[{"highMag":{"panningCenter":"1","scanningCenter":"2"}},
        {"highMag":{"panningCenter":"3","scanningCenter":"4"}}]}})",
     {1.25f, 1.0f, 2.0f, 3.0f, 4.0f, 13.0f, 14.0f}},
    {"adapters as an object is ignored",
     R"({"AdapterSettings":{"adapters":{"highMag":{"panningCenter":"3","scanningCenter":"4"}}}})",
     {1.25f, 1.0f, 2.0f, 11.0f, 12.0f, 13.0f, 14.0f}},
    {"an element that is no object is skipped",
     R"({"AdapterSettings":{"adapters":["x",{"lowMag":{"scanningCenter":"9"}}]}})",
     {1.25f, 1.0f, 2.0f, 11.0f, 12.0f, 13.0f, 9.0f}},
    {"other keys are ignored",
     R"({"Other":{"adapters":[{"AF":{"focusRef":"9"}}]},"AdapterSettings":{"name":"x",
        "adapters":[{"AFx":{"focusRef":"9"},"highMag":{"centre":"9"}}]}})",
     {1.25f, 1.0f, 2.0f, 11.0f, 12.0f, 13.0f, 14.0f}},
    {"malformed JSON changes nothing", R"({"AdapterSettings":{"adapters":[{"AF":{"focusRef":"0.6"}})",
     {1.25f, 1.0f, 2.0f, 11.0f, 12.0f, 13.0f, 14.0f}},
    {"an empty file changes nothing", "", {1.25f, 1.0f, 2.0f, 11.0f, 12.0f, 13.0f, 14.0f}},
};

} // namespace

// Each row starts from a fresh earlier(), so nothing carries over from the row before. The result
// is Read for every row, even for malformed JSON and an empty file: it tells that the file could
// be opened, not that it held settings.
TEST(AdapterSettingsTest, FileKeysChangeOnlyTheirValues)
{
    for (const Row& row : kRows) {
        // Names the row in a failure message, since all rows share the same checks.
        SCOPED_TRACE(row.name);
        const QString path = QDir::current().filePath("adapter.json");
        writeFile(path, row.json);
        AdapterSettings s = earlier();
        EXPECT_EQ(s.read(path), AdapterSettings::ReadResult::Read);
        const Values got = valuesOf(s);
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_FLOAT_EQ(got[i], row.expected[i]) << "value " << i;
    }
}

// Starts from values unlike the defaults, which shows that a missing file resets all seven fields
// instead of keeping them. The test needs a current folder without a file of this name.
TEST(AdapterSettingsTest, AMissingFileGivesTheDefaults)
{
    AdapterSettings s = earlier();
    EXPECT_EQ(s.read(QDir::current().filePath("MPOAdapter.json")), AdapterSettings::ReadResult::Missing);
    const Values expected = {0.5f, 0.5f, 3.5f, 0.0f, 0.0f, 0.0f, 0.0f};
    // Exact comparison is fine here, as 0.5, 3.5 and 0 have exact float forms.
    EXPECT_EQ(valuesOf(s), expected);
}

TEST(AdapterSettingsTest, AFileThatCannotBeOpenedChangesNothing)
{
    // A folder by the file's name exists but opens as no file.
    ASSERT_TRUE(QDir::current().mkpath("SimplexAdapter.json"));
    // Unlike a missing file, one that is there but cannot be opened must keep the earlier values,
    // so the object is compared with a second earlier().
    AdapterSettings s = earlier();
    EXPECT_EQ(s.read(QDir::current().filePath("SimplexAdapter.json")), AdapterSettings::ReadResult::Unreadable);
    EXPECT_EQ(valuesOf(s), valuesOf(earlier()));
}
