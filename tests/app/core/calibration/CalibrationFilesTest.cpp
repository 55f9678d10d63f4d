// The stage calibration and the multi-fibre layout files.

#include "MpoLayout.h"
#include "StageCalibration.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Each test gets its own fixture object and so its own empty temporary folder, which is removed
// with the fixture. Files of one test cannot be seen by another.
class CalibrationFilesTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Replaces a file of the same name; the file is closed on return and can be read at once.
    void writeBytes(const QString& name, const QByteArray& bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QTemporaryDir m_dir;
};

TEST_F(CalibrationFilesTest, MissingCalibrationGivesTheDefaults)
{
    StageCalibration cal;
    // Two fields are spoiled first, so that the checks below show the defaults being written by
    // read() and not merely left from construction.
    cal.panCenterHighMag = 1.0f;
    cal.calibratedCenters[2] = 1.0f;
    ASSERT_EQ(cal.read(path("talcal.json")), StageCalibration::ReadResult::Missing);
    EXPECT_FLOAT_EQ(cal.panCenterHighMag, 35.1229f);
    EXPECT_FLOAT_EQ(cal.scanCenterHighMag, 3.00447f);
    EXPECT_FLOAT_EQ(cal.panCenterLowMag, 7.1995f);
    EXPECT_FLOAT_EQ(cal.scanCenterLowMag, 3.16386f);
    EXPECT_FLOAT_EQ(cal.focusPositionHighMag, 3.0f);
    EXPECT_FLOAT_EQ(cal.focusPositionLowMag, 2.0f);
    // calibratedCenters repeats the four centres in the order pan high, scan high, pan low, scan
    // low; index 2 is the low pan centre.
    EXPECT_FLOAT_EQ(cal.calibratedCenters[2], 7.1995f);
    // Single precision: 35.1229f - 7.1995f, not the double difference.
    EXPECT_EQ(cal.distance2xTo10x(), double(35.1229f - 7.1995f));
    EXPECT_EQ(QString::number(cal.distance2xTo10x(), 'f', 4), "27.9234");
}

// A centre given as text is parsed, and one given as a JSON number reads 0. A key that is absent
// keeps its value.
TEST_F(CalibrationFilesTest, CentresAreStringsAndNumbersReadZero)
{
    // The numbers given as text are binary fractions, so they can be compared exactly. "x" is no
    // number and must read 0, and the unknown key "other" must have no effect.
    writeBytes("talcal.json", R"({"cal": {"chassis": {"sn": "SN-1", "pn": "PN-2", "data": {
        "highMag": {"panningCenter": "35.5", "scanningCenter": "3.25", "AFCenter": "2.75"},
        "lowMag": {"panningCenter": "7.5", "scanningCenter": "x", "other": "9"}}}}})");
    StageCalibration cal;
    ASSERT_EQ(cal.read(path("talcal.json")), StageCalibration::ReadResult::Read);
    EXPECT_EQ(cal.chassisSerialNumber, "SN-1");
    EXPECT_EQ(cal.chassisPartNumber, "PN-2");
    EXPECT_EQ(cal.panCenterHighMag, 35.5f);
    EXPECT_EQ(cal.calibratedCenters[0], 35.5f);
    EXPECT_EQ(cal.scanCenterHighMag, 3.25f);
    EXPECT_EQ(cal.calibratedCenters[1], 3.25f);
    EXPECT_EQ(cal.focusPositionHighMag, 2.75f);
    EXPECT_EQ(cal.panCenterLowMag, 7.5f);
    EXPECT_EQ(cal.scanCenterLowMag, 0.0f);
    EXPECT_EQ(cal.calibratedCenters[3], 0.0f);
    EXPECT_EQ(cal.focusPositionLowMag, 2.0f); // no "AFCenter": kept
    // 35.5 - 7.5, from the values just read.
    EXPECT_EQ(cal.distance2xTo10x(), 28.0);

    writeBytes("numbers.json", R"({"cal": {"chassis": {"data": {
        "highMag": {"panningCenter": 35.1, "scanningCenter": 3, "AFCenter": 3},
        "lowMag": {"panningCenter": 7.1, "scanningCenter": 3, "AFCenter": 2}}}}})");
    // A new object holds the non-zero defaults, so the zeros below can only come from the file's
    // JSON numbers.
    StageCalibration numbers;
    ASSERT_EQ(numbers.read(path("numbers.json")), StageCalibration::ReadResult::Read);
    EXPECT_EQ(numbers.chassisSerialNumber, "");
    for (float v : {numbers.panCenterHighMag, numbers.scanCenterHighMag, numbers.panCenterLowMag,
                    numbers.scanCenterLowMag, numbers.focusPositionHighMag,
                    numbers.focusPositionLowMag, numbers.calibratedCenters[0],
                    numbers.calibratedCenters[1], numbers.calibratedCenters[2],
                    numbers.calibratedCenters[3]})
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(numbers.distance2xTo10x(), 0.0);

    // A folder in its place does not open: nothing changes.
    QDir(m_dir.path()).mkdir("folder.json");
    EXPECT_EQ(numbers.read(path("folder.json")), StageCalibration::ReadResult::Unreadable);
}

TEST_F(CalibrationFilesTest, LayoutListTakesLowerCaseMpoAndJsonOnly)
{
    // The names fail for different reasons: "MPO.json" for its capitals, "mpo.JSON" for its
    // suffix, "talcal.json" for lacking mpo, "mpo_notes.txt" for its type. "Ampo.json" passes,
    // because mpo may stand anywhere in the name.
    for (const char* name : {"x_mpo_12.json", "MPO_x.JSON", "MPO.json", "mpo_24.json",
                             "Ampo.json", "mpo.JSON", "talcal.json", "mpo_notes.txt"})
        writeBytes(name, "{}");
    // A folder whose name fits must still be left out of the list.
    QDir(m_dir.path()).mkdir("mpo_folder.json");
    // The list is expected in name order, not in the order of writing.
    EXPECT_EQ(MpoLayout::list(m_dir.path()),
              (QStringList{"Ampo.json", "mpo_24.json", "x_mpo_12.json"}));
}

// One layout object is read again and again, so a value left over from the file before would show.
// Unlike the stage calibration, a key missing from a readable layout file clears its field.
TEST_F(CalibrationFilesTest, LayoutKeysAppliedAlways)
{
    writeBytes("mpo_24.json", R"({"MPO_DUT": {"Type": "24F", "rows": 2, "columns": 12,
        "Pins": {"PinHoleDiameterUM": 550.5, "PinDistanceMM": 4.4},
        "Fibers": {"hSpacingUM": 250, "vSpacingUM": 500}}})");
    MpoLayout layout;
    ASSERT_EQ(layout.read(path("mpo_24.json")), MpoLayout::ReadResult::Read);
    EXPECT_EQ(layout.type, "24F");
    EXPECT_EQ(layout.rows, 2);
    EXPECT_EQ(layout.columns, 12);
    EXPECT_EQ(layout.pinDiameterUM, 550.5);
    EXPECT_EQ(layout.pinDistanceMM, 4.4);
    EXPECT_EQ(layout.fiberHSpacingUM, 250.0f);
    EXPECT_EQ(layout.fiberVSpacingUM, 500.0f);

    // No "Pins", a fraction in an integer key, no "Type".
    writeBytes("mpo_bare.json", R"({"MPO_DUT": {"rows": 1.5, "columns": 16,
        "Fibers": {"hSpacingUM": 250.5, "vSpacingUM": 250}}})");
    ASSERT_EQ(layout.read(path("mpo_bare.json")), MpoLayout::ReadResult::Read);
    EXPECT_EQ(layout.type, "");
    // A fraction in an integer key gives 0; 1.5 is not cut to 1.
    EXPECT_EQ(layout.rows, 0);
    EXPECT_EQ(layout.columns, 16);
    EXPECT_EQ(layout.pinDiameterUM, 0.0);
    EXPECT_EQ(layout.pinDistanceMM, 0.0);
    // The spacing is an integer key as well, so 250.5 reads 0 although the field is a float.
    EXPECT_EQ(layout.fiberHSpacingUM, 0.0f);

    // Missing: the defaults; the config folder itself: nothing changes.
    ASSERT_EQ(layout.read(path("mpo_none.json")), MpoLayout::ReadResult::Missing);
    EXPECT_EQ(layout.type, "12/12F");
    EXPECT_EQ(layout.rows, 1);
    EXPECT_EQ(layout.columns, 12);
    EXPECT_EQ(layout.pinDiameterUM, 700.0);
    EXPECT_EQ(layout.pinDistanceMM, 4.6);
    EXPECT_EQ(layout.fiberVSpacingUM, 250.0f);
    // 3 is neither the default nor a value from the files above, so it shows whether the failed
    // read touched the field.
    layout.columns = 3;
    // The path names a folder that exists, so the result is Unreadable and not Missing, and the
    // defaults must not be applied.
    EXPECT_EQ(layout.read(m_dir.path() + "/"), MpoLayout::ReadResult::Unreadable);
    EXPECT_EQ(layout.columns, 3);
}

} // namespace
