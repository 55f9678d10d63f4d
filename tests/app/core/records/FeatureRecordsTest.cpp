/*
 * Checks the starting state of the feature records and of the wrappers that own them. The fresh
 * functions return a record by value with a new id, a blank parent and a type number of 1, 2 or 3.
 * The ZH_Full wrappers hold such a record through a pointer and add a zone name and a colour. The
 * helpers at the top check the head, single measures and raw bytes, and the tests combine them.
 */
#include "FeatureRecords.h"
#include "Globals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const std::string kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Ids fill their twelve bytes without a terminator, so strings are built with an explicit length.
// "No parent" is twelve spaces, not zero bytes.
void expectFreshHead(const ZH_FeatureHead& head, int32_t type)
{
    const std::string id(head.featureId, 12);
    for (char c : id)
        EXPECT_NE(kAlphabet.find(c), std::string::npos) << "id " << id;
    EXPECT_EQ(std::string(head.parentId, 12), std::string(12, ' '));
    EXPECT_EQ(head.featureType, type);
}

// Every byte behind the head that the table names 0 really is 0.
template <typename T>
void expectZeroFrom(const T& record, size_t offset, size_t length)
{
    // Works on raw bytes, so it also reaches fields not named in a test and padding between them.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record) + offset;
    for (size_t i = 0; i < length; ++i)
        ASSERT_EQ(bytes[i], 0u) << "byte " << offset + i;
}

struct Measure {
    const char* name;
    float value;
};

void expectZero(std::initializer_list<Measure> measures)
{
    // The name is printed on failure, since the line number is the same for every measure.
    // Negative zero would pass here, but not the byte check.
    for (const auto& m : measures)
        EXPECT_EQ(m.value, 0.0f) << m.name;
}

} // namespace

TEST(FreshRecords, CladdingHasANewIdNoParentAndZeroMeasures)
{
    const ZH_Cladding c = freshCladding();
    expectFreshHead(c.head, 1);
    expectZero({
        {"centerX", c.centerX}, {"centerY", c.centerY},
        {"diameterPix", c.diameterPix}, {"diameterUm", c.diameterUm}    });
    EXPECT_EQ(c.indexX, 0);
    EXPECT_EQ(c.indexY, 0);
    // Covers everything from centerX to the end of the record.
    expectZeroFrom(c, offsetof(ZH_Cladding, centerX), sizeof(c) - offsetof(ZH_Cladding, centerX));

    const ZH_Cladding other = freshCladding();
    EXPECT_NE(std::string(c.head.featureId, 12), std::string(other.head.featureId, 12));
}

TEST(FreshRecords, ParticleIsUnsetWithAspectRatioOne)
{
    const ZH_Particle p = freshParticle();
    expectFreshHead(p.head, 2);
    // 9 is the unset value and must have an entry in the name table, as the next line checks. The
    // scratch's Polarity follows the same rule with its own table.
    EXPECT_EQ(p.Type, 9);
    EXPECT_EQ(g_particleTypeNames.at(p.Type), "Unknown");
    EXPECT_EQ(p.Passes, -1);
    EXPECT_EQ(p.AspectRatio, 1.0f);
    EXPECT_EQ(p.pointCount, 0);
    // A null pointer goes with the count of 0, so a fresh record has no outline to free.
    EXPECT_EQ(p.points, nullptr);
    expectZero({
        {"XCentroidUM", p.XCentroidUM}, {"YCentroidUM", p.YCentroidUM},
        {"circleX", p.circleX}, {"circleY", p.circleY},
        {"MinRadiusUM", p.MinRadiusUM}, {"MaxRadiusUM", p.MaxRadiusUM},
        {"DiameterUM", p.DiameterUM}, {"diameterPix", p.diameterPix},
        {"AreaUM2", p.AreaUM2}, {"MaxContrast", p.MaxContrast}    });
}

TEST(FreshRecords, ScratchIsUnsetWithZeroMeasures)
{
    const ZH_Scratch s = freshScratch();
    expectFreshHead(s.head, 3);
    EXPECT_EQ(s.Polarity, 9);
    EXPECT_EQ(g_scratchPolarityNames.at(s.Polarity), "Unknown");
    EXPECT_EQ(s.Passes, -1);
    expectZero({
        {"MinRadiusUM", s.MinRadiusUM}, {"MaxRadiusUM", s.MaxRadiusUM},
        {"X1UM", s.X1UM}, {"Y1UM", s.Y1UM}, {"X2UM", s.X2UM}, {"Y2UM", s.Y2UM},
        {"beginX", s.beginX}, {"beginY", s.beginY}, {"endX", s.endX}, {"endY", s.endY},
        {"LengthUM", s.LengthUM}, {"WidthUM", s.WidthUM}, {"widthPix", s.widthPix},
        {"Quality", s.Quality}    });
    EXPECT_EQ(s.IntersectsCore, 0);
    EXPECT_EQ(s.Zones, 0);
}

TEST(FeatureWrappers, ParticleStartsFreshAndDarkRed)
{
    ZH_FullParticle full;
    // ASSERT stops the test here, because the following lines dereference the pointer.
    ASSERT_NE(full.particle, nullptr);
    expectFreshHead(full.particle->head, 2);
    EXPECT_EQ(full.particle->Type, 9);
    EXPECT_EQ(full.particle->AspectRatio, 1.0f);
    EXPECT_TRUE(full.points.isEmpty());
    EXPECT_EQ(full.zoneName, "");
    EXPECT_TRUE(full.label.isEmpty());
    EXPECT_EQ(full.color, QColor(Qt::darkRed));
}

TEST(FeatureWrappers, ScratchStartsFreshAndDarkGreen)
{
    ZH_FullScratch full;
    ASSERT_NE(full.scratch, nullptr);
    expectFreshHead(full.scratch->head, 3);
    EXPECT_EQ(full.scratch->Polarity, 9);
    EXPECT_EQ(full.zoneName, "");
    EXPECT_EQ(full.color, QColor(Qt::darkGreen));
}

TEST(FeatureWrappers, EachWrapperOwnsItsOwnRecordCopy)
{
    // Two wrappers never share a record: each deletes its own.
    auto* a = new ZH_FullParticle;
    auto* b = new ZH_FullParticle;
    EXPECT_NE(a->particle, b->particle);
    EXPECT_NE(std::string(a->particle->head.featureId, 12), std::string(b->particle->head.featureId, 12));
    delete a;
    // Writing to b's record after a is gone works only if a's destructor deleted nothing but its
    // own record.
    b->particle->DiameterUM = 3.5f;
    EXPECT_EQ(b->particle->DiameterUM, 3.5f);
    delete b;
}
