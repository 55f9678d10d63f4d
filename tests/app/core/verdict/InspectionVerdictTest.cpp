// The pass/fail rule on small hand-made end faces: one pixel is one
// micrometre (1000 nm per pixel) and every cladding sits at (100, 100).

#include "InspectionVerdict.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace zh::verdict;

namespace {

// Checks two steps apart from each other. The geometric step, placeInZones, writes a zone name
// into defects from their coordinates, and judge turns counts, stored passes or instrument flags
// into an InspectionVerdict. EndFace builds the input for both. The placement tests give
// coordinates and read the zone name back through the pointer they kept, while the judging tests
// name the zone of their defects directly, so that no geometry takes part. Verdicts list the zones
// in the order of the profile, so index 0 is A and index 1 is B.
constexpr int kNm = 1000;

// The defaults go in first, or they would overwrite the values given here. The stored-verdict test
// also relies on a zone made here having its pass flags set.
InspectionZone zone(const char* name, double outerUM, int defectLimit, int scratchLimit)
{
    InspectionZone z;
    z.setDefaults();
    z.setZoneName(name);
    z.setOuterDiameterUM(outerUM);
    z.setDefectParticleCount(defectLimit);
    z.setScratchCount(scratchLimit);
    return z;
}

// Ids are fixed-width fields padded with spaces and without a terminator, so "C1" is followed by
// spaces up to ZH_FEATURE_ID_LEN. The copy is not bounded: id must not be longer than the field.
void setId(char* field, const char* id)
{
    std::memset(field, ' ', ZH_FEATURE_ID_LEN);
    std::memcpy(field, id, std::strlen(id));
}

// One end face: its claddings, particles and scratches, owned here.
struct EndFace {
    std::vector<std::unique_ptr<ZH_Cladding>> claddingStore;
    std::vector<std::unique_ptr<ZH_FullParticle>> particleStore;
    std::vector<std::unique_ptr<ZH_FullScratch>> scratchStore;
    // The tested functions take lists of plain pointers. These stay valid while the stores grow,
    // because a growing vector moves only the unique_ptrs and not the objects, but they must not
    // be used after the EndFace is gone.
    QList<ZH_Cladding*> claddings;
    QList<ZH_FullParticle*> particles;
    QList<ZH_FullScratch*> scratches;

    void cladding(const char* id)
    {
        auto c = std::make_unique<ZH_Cladding>();
        // Clears the whole struct, so it has to come before the id and the centre are set.
        std::memset(c.get(), 0, sizeof(ZH_Cladding));
        setId(c->head.featureId, id);
        c->centerX = 100;
        c->centerY = 100;
        // The plain pointer is taken before the move, which leaves c empty.
        claddings << c.get();
        claddingStore.push_back(std::move(c));
    }
    // Without a zoneName the particle counts as unplaced and placeInZones may give it a zone; with
    // one it counts as placed already. The returned pointer is for reading the result and stays
    // owned by particleStore.
    ZH_FullParticle* particle(const char* parent, QList<ZH_Point> points, const QString& zoneName = QString())
    {
        auto p = std::make_unique<ZH_FullParticle>();
        setId(p->particle->head.parentId, parent);
        p->points = points;
        p->zoneName = zoneName;
        particles << p.get();
        particleStore.push_back(std::move(p));
        return particles.last();
    }
    // Begin and end are in pixels, like the cladding's centre. The zone name is left unset, so the
    // scratch is still to be placed.
    ZH_FullScratch* scratch(const char* parent, float bx, float by, float ex, float ey)
    {
        auto s = std::make_unique<ZH_FullScratch>();
        setId(s->scratch->head.parentId, parent);
        s->scratch->beginX = bx;
        s->scratch->beginY = by;
        s->scratch->endX = ex;
        s->scratch->endY = ey;
        scratches << s.get();
        scratchStore.push_back(std::move(s));
        return scratches.last();
    }
    // n particles and m scratches already placed in the named zone.
    void placed(const char* parent, const char* zoneName, int n, int m)
    {
        for (int i = 0; i < n; ++i)
            particle(parent, {}, zoneName);
        // Both ends lie at (0, 0), about 141 um from the centre and so outside B's radius of 60
        // um. The zone therefore rests on the name alone.
        for (int i = 0; i < m; ++i)
            scratch(parent, 0, 0, 0, 0)->zoneName = zoneName;
    }
    InspectionVerdict judge(Source source, const QList<InspectionZone>& zones,
                            const QVector<InstrumentZoneFlags>& flags = {}) const
    {
        // The qualified name is needed: inside the struct a plain judge would find this member and
        // not the function under test.
        return zh::verdict::judge(source, claddings, particles, scratches, zones, flags);
    }
};

// The core ring A (50 um across) inside the cladding ring B (120 um).
const QList<InspectionZone> kZones = {zone("A", 50, 0, 0), zone("B", 120, 2, 1)};

} // namespace

// Zones are given by diameter, so A reaches 25 pixels from the centre and B 60. A point exactly on
// the border, at x = 125 or y = 160, still belongs to the zone.
TEST(ZoneMembership, AParticleGoesToTheFirstZoneThatReachesOneOfItsPoints)
{
    struct Case {
        const char* what;
        QList<ZH_Point> points;
        const char* zone;
    };
    // In the outline case the points lie 50, 40 and 20 pixels from the centre. Only the last is
    // within A's 25, and that one is enough, although B holds all three.
    const std::vector<Case> cases = {
        {"inside A", {{110, 100, 0}}, "A"},
        {"on A's border", {{125, 100, 0}}, "A"},
        {"just outside A", {{126, 100, 0}}, "B"},
        {"on B's border", {{100, 160, 0}}, "B"},
        {"outside every zone", {{161, 100, 0}}, ""},
        {"outline reaching into A", {{150, 100, 0}, {140, 100, 0}, {120, 100, 0}}, "A"},
        {"no outline points", {}, ""},
    };
    for (const Case& c : cases) {
        // A new face for each case, since a defect that already has a zone is not placed again.
        EndFace face;
        face.cladding("C1");
        ZH_FullParticle* p = face.particle("C1", c.points);
        placeInZones(face.claddings, face.particles, face.scratches, kZones, kNm);
        EXPECT_EQ(p->zoneName, QString(c.zone)) << c.what;
    }
}

TEST(ZoneMembership, AScratchCrossingTwoZonesGoesToTheFirstInProfileOrder)
{
    EndFace face;
    face.cladding("C1");
    // Distances from the centre decide: x = 110 is 10 pixels away and in A, x = 150 is 50 away and
    // in B only.
    ZH_FullScratch* outward = face.scratch("C1", 110, 100, 150, 100);  // begins in A, ends in B
    ZH_FullScratch* inward = face.scratch("C1", 150, 100, 110, 100);   // begins in B, ends in A
    ZH_FullScratch* outer = face.scratch("C1", 140, 100, 100, 150);    // both ends in B only
    // Both ends are 70 pixels from the centre, beyond B's 60, so no zone takes it.
    ZH_FullScratch* beyond = face.scratch("C1", 170, 100, 100, 170);
    placeInZones(face.claddings, face.particles, face.scratches, kZones, kNm);
    EXPECT_EQ(outward->zoneName, "A");
    EXPECT_EQ(inward->zoneName, "A");
    EXPECT_EQ(outer->zoneName, "B");
    EXPECT_EQ(beyond->zoneName, "");

    // The same scratch with the larger ring listed first: that ring takes it.
    EndFace reversed;
    reversed.cladding("C1");
    ZH_FullScratch* s = reversed.scratch("C1", 110, 100, 150, 100);
    // The beginning, 10 pixels from the centre, lies in both rings, so only the order of the list
    // can decide.
    placeInZones(reversed.claddings, reversed.particles, reversed.scratches, {kZones.at(1), kZones.at(0)}, kNm);
    EXPECT_EQ(s->zoneName, "B");
}

TEST(ZoneMembership, OnlyUnplacedDefectsOfTheirOwnCladdingAreEverPlaced)
{
    EndFace face;
    face.cladding("C1");
    // It lies at the very centre, where A would take it. That it stays in B shows that a zone name
    // already given is not worked out anew.
    ZH_FullParticle* kept = face.particle("C1", {{100, 100, 0}}, "B");
    // No cladding here has the id C9, so this defect is left alone although its point is at the
    // centre of C1.
    ZH_FullParticle* foreign = face.particle("C9", {{100, 100, 0}});
    ZH_FullScratch* foreignScratch = face.scratch("C9", 100, 100, 100, 100);
    placeInZones(face.claddings, face.particles, face.scratches, kZones, kNm);
    EXPECT_EQ(kept->zoneName, "B");
    EXPECT_EQ(foreign->zoneName, "");
    EXPECT_EQ(foreignScratch->zoneName, "");

    // Without a scale or without zones nothing is placed.
    ZH_FullParticle* p = face.particle("C1", {{100, 100, 0}});
    // With a scale and zones this particle would go to A. One check after both calls is enough, as
    // a name given by either would remain.
    placeInZones(face.claddings, face.particles, face.scratches, kZones, 0);
    placeInZones(face.claddings, face.particles, face.scratches, {}, kNm);
    EXPECT_EQ(p->zoneName, "");
}

TEST(VerdictByLimits, ACountFailsOnlyAboveItsLimit)
{
    struct Case {
        int defects;
        int scratches;
        bool defectsFail;
        bool scratchesFail;
    };
    // Zone B allows 2 defects and 1 scratch.
    const std::vector<Case> cases = {
        {1, 0, false, false},  // below
        {2, 1, false, false},  // at
        {3, 1, true, false},   // defects above
        {2, 2, false, true},   // scratches above
        {3, 2, true, true},
    };
    // Each case puts its counts into zone B only. Zone A allows nothing but holds nothing either,
    // and 0 is not above 0, so it must pass throughout.
    for (const Case& c : cases) {
        EndFace face;
        face.cladding("C1");
        face.placed("C1", "B", c.defects, c.scratches);
        face.placed("C9", "B", 5, 5);  // another cladding's: not counted
        const InspectionVerdict v = face.judge(Source::Limits, kZones);
        const auto info = ::testing::Message() << c.defects << " defects, " << c.scratches << " scratches";
        // An assertion that ends the test, because the lines below index into the list of fibres.
        ASSERT_EQ(v.fibres.size(), 1) << info;
        const ZoneVerdict& b = v.fibres.at(0).zones.at(1);
        EXPECT_EQ(b.defects, c.defects) << info;
        EXPECT_EQ(b.scratches, c.scratches) << info;
        EXPECT_EQ(b.defectsFail, c.defectsFail) << info;
        EXPECT_EQ(b.scratchesFail, c.scratchesFail) << info;
        EXPECT_FALSE(v.fibres.at(0).zones.at(0).fails()) << info;
        EXPECT_EQ(v.failed, c.defectsFail || c.scratchesFail) << info;
        // The two agree here because the face was judged; an unjudged image fails without failed
        // being set.
        EXPECT_EQ(v.imageFails(), v.failed) << info;

        // writeInto changes the list it is given, so it works on a copy of the shared profile.
        QList<InspectionZone> written = kZones;
        v.writeInto(written);
        EXPECT_EQ(written.at(1).PassesDefects, !c.defectsFail) << info;
        EXPECT_EQ(written.at(1).PassesScratches, !c.scratchesFail) << info;
        EXPECT_EQ(written.at(1).Passes, !(c.defectsFail || c.scratchesFail)) << info;
        EXPECT_TRUE(written.at(0).Passes) << info;
    }
}

TEST(VerdictByLimits, AZoneFailsWhenItFailsForAnyFibreAndEachFibreKeepsItsOwn)
{
    EndFace face;
    face.cladding("C1");
    face.cladding("C2");
    face.placed("C1", "A", 0, 0);
    face.placed("C2", "A", 1, 0);  // A allows none
    const InspectionVerdict v = face.judge(Source::Limits, kZones);
    ASSERT_EQ(v.fibres.size(), 2);
    // The id is reported with its padding, at the full width of the field.
    EXPECT_EQ(v.fibres.at(0).claddingId, QString("C1").leftJustified(ZH_FEATURE_ID_LEN));
    EXPECT_FALSE(v.fibres.at(0).fails());
    EXPECT_TRUE(v.fibres.at(1).fails());
    EXPECT_TRUE(v.failed);
    // One entry for each zone in profile order, set when at least one fibre fails there: A through
    // C2's single defect, B through none.
    EXPECT_EQ(v.zoneFailsDefects, QVector<bool>({true, false}));
    EXPECT_EQ(v.zoneFailsScratches, QVector<bool>({false, false}));

    // Each fibre yields its own judged copy of the profile, so the failure of C2 does not show in
    // the zones of C1.
    const QList<InspectionZone> first = v.fibres.at(0).judgedZones(kZones);
    const QList<InspectionZone> second = v.fibres.at(1).judgedZones(kZones);
    EXPECT_TRUE(first.at(0).PassesDefects);
    EXPECT_FALSE(second.at(0).PassesDefects);
    EXPECT_FALSE(second.at(0).Passes);
    EXPECT_TRUE(second.at(0).PassesScratches);
}

TEST(VerdictByLimits, AnImageWithoutZonesOrCladdingsIsNotJudgedAndCannotPass)
{
    EndFace noZones;
    noZones.cladding("C1");
    EndFace noCladdings;
    noCladdings.placed("C1", "A", 3, 3);
    // Three ways to have nothing to judge. failed stays false because no limit was exceeded, and
    // unjudged is what makes the image fail.
    for (const InspectionVerdict& v :
         {noZones.judge(Source::Limits, {}), noCladdings.judge(Source::Limits, kZones),
          noZones.judge(Source::Stored, {})}) {
        EXPECT_FALSE(v.failed);
        EXPECT_TRUE(v.unjudged);
        EXPECT_TRUE(v.imageFails());
    }
    // Nothing is written into the zones of an image without fibres.
    QList<InspectionZone> zones = kZones;
    // Set to failing beforehand, so that a pass written by mistake would show.
    zones[0].setPasses(false);
    noCladdings.judge(Source::Limits, kZones).writeInto(zones);
    EXPECT_FALSE(zones.at(0).Passes);
}

TEST(StoredVerdict, TheZonesVerdictsStandWhateverTheCounts)
{
    QList<InspectionZone> zones = kZones;
    // The stored failure is put on A, which has no defects, while B gets far too many. Judging by
    // counts would turn both results round.
    zones[0].setPassesScratches(false);
    EndFace face;
    face.cladding("C1");
    face.placed("C1", "B", 9, 9);  // far above B's limits
    const InspectionVerdict v = face.judge(Source::Stored, zones);
    const ZoneVerdict& a = v.fibres.at(0).zones.at(0);
    const ZoneVerdict& b = v.fibres.at(0).zones.at(1);
    EXPECT_TRUE(a.scratchesFail);
    EXPECT_FALSE(a.defectsFail);
    EXPECT_FALSE(b.fails());
    // The counts are still taken and reported, though they do not decide.
    EXPECT_EQ(b.defects, 9);
    EXPECT_TRUE(v.failed);
    // A stored verdict is not written again.
    QList<InspectionZone> written = kZones;
    // Had the verdict been written, A's PassesScratches would now be false.
    v.writeInto(written);
    EXPECT_TRUE(written.at(0).PassesScratches);
}

TEST(InstrumentVerdict, TheInstrumentsFlagsJudgeTheZonesItSent)
{
    EndFace face;
    face.cladding("C1");
    face.placed("C1", "A", 4, 4);
    // Flags for zone A only: B stays unjudged and fails nothing.
    const InspectionVerdict passing = face.judge(Source::Instrument, kZones, {{true, true}});
    EXPECT_TRUE(passing.fibres.at(0).zones.at(0).judged);
    EXPECT_FALSE(passing.fibres.at(0).zones.at(1).judged);
    EXPECT_FALSE(passing.failed);
    EXPECT_FALSE(passing.imageFails());

    const InspectionVerdict failing = face.judge(Source::Instrument, kZones, {{true, true}, {true, false}});
    EXPECT_FALSE(failing.fibres.at(0).zones.at(1).defectsFail);
    EXPECT_TRUE(failing.fibres.at(0).zones.at(1).scratchesFail);
    EXPECT_TRUE(failing.failed);

    // The instrument's results are never "not judged" for lack of zones.
    EXPECT_FALSE(face.judge(Source::Instrument, {}).unjudged);
}

// The text is compared exactly, with its case. "FAIL" and "Pass" are neither failing, ignored nor
// passing, so a fibre that does not fail must not be taken for one that passes.
TEST(InstrumentVerdict, AFibresStatusTextGivesItsVerdict)
{
    struct Case {
        const char* status;
        bool fails;
        bool ignored;
        bool passes;
    };
    const std::vector<Case> cases = {
        {"pass", false, false, true},     {"fail", true, false, false},  {"FAIL", false, false, false},
        {"Pass", false, false, false},    {"ignored", false, true, false}, {"", false, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(instrumentFibreFails(c.status), c.fails) << c.status;
        EXPECT_EQ(instrumentFibreIgnored(c.status), c.ignored) << c.status;
        EXPECT_EQ(instrumentFibrePasses(c.status), c.passes) << c.status;
    }
}
