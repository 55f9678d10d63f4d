/*
 * Checks the starting values, defaults and setters of three record types. Tables pair a field's
 * name with a reader and an expected value, and one helper compares a whole record with its table,
 * so a failure names the field. Zones and results are compared with their tables after
 * setDefaults, metadata straight after construction. Two global records are checked too, which
 * works only while nothing earlier in the process has written to them.
 */
#include "InspectionResult.h"
#include "InspectionZone.h"
#include "ResultMetadata.h"

#include <gtest/gtest.h>

#include <QVariant>

#include <functional>

namespace {

// One row: a field's name, its value read from a record, and the value the
// table of defaults gives it.
template <typename R>
struct Field {
    const char* name;
    // Reads the field through QVariant, so that fields of different types fit in one table.
    std::function<QVariant(const R&)> read;
    QVariant expected;
};

// Compares with EXPECT_EQ rather than ASSERT_EQ, so one run reports every field that differs, each
// with its name.
template <typename R>
void expectFields(const R& record, const std::vector<Field<R>>& table)
{
    for (const auto& f : table)
        EXPECT_EQ(f.read(record), f.expected) << f.name;
}

// Builds one row from a member's name: the name becomes the failure text and also the member that
// the lambda reads. Both sides go through fromValue, which stores the type it is given, so texts
// are written as QString and colours as QColor.
#define FIELD(R, name, value) Field<R>{#name, [](const R& r) { return QVariant::fromValue(r.name); }, QVariant::fromValue(value)}

// The state after setDefaults, not after construction: a fresh zone has an empty name and an
// invalid colour instead of "Zone 0" and cyan.
const std::vector<Field<InspectionZone>> kZoneDefaults = {
    FIELD(InspectionZone, ZoneName, QString("Zone 0")),
    FIELD(InspectionZone, Color, QColor(Qt::cyan)),
    FIELD(InspectionZone, Passes, true),
    FIELD(InspectionZone, PassesDirt, true),
    FIELD(InspectionZone, PassesChips, true),
    FIELD(InspectionZone, PassesDefects, true),
    FIELD(InspectionZone, PassesScratches, true),
    FIELD(InspectionZone, InnerDiameterUM, 0.0),
    FIELD(InspectionZone, OuterDiameterUM, 100.0),
    FIELD(InspectionZone, DirtParticleCount, 0),
    FIELD(InspectionZone, DirtParticleAreaUM2, 0),
    FIELD(InspectionZone, ChipParticleCount, 0),
    FIELD(InspectionZone, ChipParticleAreaUM2, 0),
    FIELD(InspectionZone, ScratchCount, 0),
    FIELD(InspectionZone, DefectParticleCount, 0),
    FIELD(InspectionZone, DefectParticleAreaUM2, 0),
};

// Also holds only after setDefaults; a newly built result has empty Version and Magnification.
const std::vector<Field<InspectionResult>> kResultDefaults = {
    FIELD(InspectionResult, Version, QString("2.0")),
    FIELD(InspectionResult, Magnification, QString("Low")),
    FIELD(InspectionResult, XGlassPix, 320.0),
    FIELD(InspectionResult, YGlassPix, 240.0),
    FIELD(InspectionResult, XHoleUM, 0.0),
    FIELD(InspectionResult, YHoleUM, 0.0),
    FIELD(InspectionResult, HoleDiameterUM, 125.0),
    FIELD(InspectionResult, CoreSaturationPercent, 0.0),
    FIELD(InspectionResult, UMPerPixel, 1.0),
    FIELD(InspectionResult, CoreDiameterUM, 9.0),
    FIELD(InspectionResult, CladdingDiameterUM, 125.0),
    FIELD(InspectionResult, ScratchSensitivity, 0.5),
    FIELD(InspectionResult, CladdingDirtSensitivity, 0.5),
    FIELD(InspectionResult, CladdingChipSensitivity, 0.5),
    FIELD(InspectionResult, FerruleDirtSensitivity, 0.5),
    FIELD(InspectionResult, FindScratches, true),
    FIELD(InspectionResult, FindDarkScratches, false),
    FIELD(InspectionResult, MaximumScratches, 200),
};

// This record is compared as constructed, with no defaults call: null texts and zero numbers.
const std::vector<Field<ResultMetadata>> kMetadataAtStart = {
    FIELD(ResultMetadata, version, QString()),
    FIELD(ResultMetadata, microscopeName, QString()),
    FIELD(ResultMetadata, imageName, QString()),
    FIELD(ResultMetadata, imagePath, QString()),
    FIELD(ResultMetadata, camera, QString()),
    FIELD(ResultMetadata, iec61300, QString()),
    FIELD(ResultMetadata, comments, QString()),
    FIELD(ResultMetadata, fiberName, QString()),
    FIELD(ResultMetadata, libName, QString()),
    FIELD(ResultMetadata, libVersion, QString()),
    FIELD(ResultMetadata, microscopeType, 0),
    FIELD(ResultMetadata, imageWidth, 0),
    FIELD(ResultMetadata, imageHeight, 0),
    FIELD(ResultMetadata, fiberType, 0),
    FIELD(ResultMetadata, nmPerPixel, 0.0),
    FIELD(ResultMetadata, coreDiameterUM, 0.0),
    FIELD(ResultMetadata, claddingDiameterUM, 0.0),
    FIELD(ResultMetadata, maxZoneDiameterUM, 0.0),
};

} // namespace

// A zone built without setDefaults can be told from a defaulted one by these two fields.
TEST(InspectionZoneRecord, ConstructorLeavesNameEmptyAndColourInvalid)
{
    InspectionZone zone;
    EXPECT_TRUE(zone.ZoneName.isEmpty());
    EXPECT_FALSE(zone.Color.isValid());
}

// Every field of the table first gets a value other than its default, for example 120.0 against
// 100.0 for the outer diameter. A field that setDefaults skipped would keep that value and fail by
// name.
TEST(InspectionZoneRecord, SetDefaultsRestoresEveryFieldOfTheTable)
{
    InspectionZone zone;
    zone.setZoneName("Core");
    zone.setColor(Qt::red);
    zone.setPasses(false);
    zone.setPassesDirt(false);
    zone.setPassesChips(false);
    zone.setPassesDefects(false);
    zone.setPassesScratches(false);
    zone.setInnerDiameterUM(25.0);
    zone.setOuterDiameterUM(120.0);
    zone.setDirtParticleCount(3);
    zone.setDirtParticleAreaUM2(4);
    zone.setChipParticleCount(5);
    zone.setChipParticleAreaUM2(6);
    zone.setScratchCount(7);
    zone.setDefectParticleCount(8);
    zone.setDefectParticleAreaUM2(9);
    zone.setDefaults();
    expectFields(zone, kZoneDefaults);
}

TEST(InspectionZoneRecord, AResultZoneKeepsDirtAndChipVerdictsAndZeroCounts)
{
    // What the main window sets of a result zone; the rest stays at its defaults.
    InspectionZone zone;
    // The fields not set below rely on this call for their values, among them the dirt and chip
    // verdicts that are expected to be true.
    zone.setDefaults();
    zone.setZoneName("Cladding");
    zone.setInnerDiameterUM(25.0);
    zone.setOuterDiameterUM(120.0);
    zone.setPasses(false);
    zone.setPassesDefects(false);
    zone.setPassesScratches(true);
    // The verdicts are independent: setting Passes and PassesDefects to false does not change the
    // dirt and chip flags.
    EXPECT_TRUE(zone.PassesDirt);
    EXPECT_TRUE(zone.PassesChips);
    EXPECT_EQ(zone.DirtParticleCount + zone.DirtParticleAreaUM2 + zone.ChipParticleCount +
                  zone.ChipParticleAreaUM2 + zone.ScratchCount + zone.DefectParticleCount +
                  zone.DefectParticleAreaUM2,
              0);
    EXPECT_EQ(zone.ZoneName, "Cladding");
    EXPECT_EQ(zone.OuterDiameterUM, 120.0);
    EXPECT_FALSE(zone.PassesDefects);
}

TEST(InspectionResultRecord, ConstructorLeavesTextsEmpty)
{
    InspectionResult result;
    EXPECT_TRUE(result.Version.isEmpty());
    EXPECT_TRUE(result.Magnification.isEmpty());
}

// As for the zone, each value set here differs from the table, down to the two flags, which are
// set to the opposite of their defaults.
TEST(InspectionResultRecord, SetDefaultsRestoresEveryFieldOfTheTable)
{
    InspectionResult r;
    r.setVersion("1.0");
    r.setMagnification("High");
    r.setXGlassPix(1);
    r.setYGlassPix(2);
    r.setXHoleUM(3);
    r.setYHoleUM(4);
    r.setHoleDiameterUM(5);
    r.setCoreSaturationPercent(6);
    r.setUMPerPixel(7);
    r.setCoreDiameterUM(8);
    r.setCladdingDiameterUM(9);
    r.setScratchSensitivity(0.1);
    r.setCladdingDirtSensitivity(0.2);
    r.setCladdingChipSensitivity(0.3);
    r.setFerruleDirtSensitivity(0.4);
    r.setFindScratches(false);
    r.setFindDarkScratches(true);
    r.setMaximumScratches(1);
    r.setDefaults();
    expectFields(r, kResultDefaults);
}

TEST(InspectionResultRecord, GlobalRecordTakesTheImageScaleInMicrometres)
{
    // Holds only if no earlier test in the same process has filled the global record.
    EXPECT_TRUE(g_inspectionResult.Version.isEmpty());
    g_inspectionResult.setDefaults();
    expectFields(g_inspectionResult, kResultDefaults);
    const double nmPerPixel = 450.0;
    // The record holds micrometres per pixel while the scale comes in nanometres, hence the
    // division: 450.0 / 1000.0 gives 0.45 and replaces the default of 1.0.
    g_inspectionResult.setUMPerPixel(nmPerPixel / 1000.0);
    EXPECT_DOUBLE_EQ(g_inspectionResult.UMPerPixel, 0.45);
}

TEST(ResultMetadataRecord, StartsWithEmptyTextsAndZeroNumbers)
{
    expectFields(ResultMetadata(), kMetadataAtStart);
    // The global must look like a fresh record, so a test that writes to g_resultMetadata cannot
    // run before this one in the same process.
    expectFields(g_resultMetadata, kMetadataAtStart);
}

TEST(ResultMetadataRecord, SettersStoreTheValueUnchanged)
{
    ResultMetadata m;
    m.setImagePath("/data/images/");
    m.setIec61300("FAIL");
    m.setLibName("ZHImageEngine");
    m.setMicroscopeType(10001);
    m.setFiberType(2);
    // 451.25 has an exact binary form, so the comparison below can demand equality without a
    // tolerance.
    m.setNmPerPixel(451.25);
    m.setMaxZoneDiameterUM(250.0);
    EXPECT_EQ(m.imagePath, "/data/images/");
    EXPECT_EQ(m.iec61300, "FAIL");
    EXPECT_EQ(m.libName, "ZHImageEngine");
    EXPECT_EQ(m.microscopeType, 10001);
    EXPECT_EQ(m.fiberType, 2);
    EXPECT_EQ(m.nmPerPixel, 451.25);
    EXPECT_EQ(m.maxZoneDiameterUM, 250.0);
    // A field that no setter touched stays empty, so the setters above did not spill into it.
    EXPECT_TRUE(m.imageName.isEmpty());
}
