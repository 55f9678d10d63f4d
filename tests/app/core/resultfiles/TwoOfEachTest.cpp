// Result files with two claddings, two particles and two scratches: the
// separators between records of one kind must keep each file well formed,
// and every record reads back in its place.

#include "ResultFilesFixture.h"

#include "JsonParser.h"
#include "ResultMetadata.h"
#include "XmlParser.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QXmlStreamReader>

namespace {

// The small record set with a second cladding, particle and scratch, the
// second particle and scratch on the second cladding.
struct TwoOfEach : RecordSet {
    // RecordSet is built first, so its lists already hold the first cladding, particle and
    // scratch, and the new ones are appended as the second of each. The lists take plain pointers
    // while the unique_ptr members own the records, so the set must outlive every use of its
    // lists.
    TwoOfEach() : cladding2(new ZH_Cladding(freshCladding())), particle2(new ZH_FullParticle),
                  scratch2(new ZH_FullScratch)
    {
        setId(cladding2->head.featureId, "CLAD00000002");
        cladding2->centerX = 1000.0f;
        cladding2->centerY = 500.0f;
        cladding2->diameterPix = 280.25f;

        ZH_Particle& p = *particle2->particle;
        // Feature id and parent id both differ from those of the first particle, so a reader that
        // reused the first record's head would fail the checks.
        setId(p.head.featureId, "PART00000002");
        setId(p.head.parentId, "CLAD00000002");
        p.Type = 1;
        p.XCentroidUM = 20.0f;
        p.DiameterUM = 9.0f;
        p.AreaUM2 = 60.5f;
        // Two points against the three of the first particle, so points that land in the wrong
        // record change a count.
        particle2->points << ZH_Point{1, 2, 3} << ZH_Point{4, 5, 6};

        ZH_Scratch& s = *scratch2->scratch;
        setId(s.head.featureId, "SCRA00000002");
        setId(s.head.parentId, "CLAD00000002");
        s.Polarity = 0;
        s.beginX = 950.0f;
        s.endX = 1050.0f;
        s.LengthUM = 45.0f;
        s.Zones = 2;

        claddings << cladding2.get();
        particles << particle2.get();
        scratches << scratch2.get();
    }
    std::unique_ptr<ZH_Cladding> cladding2;
    std::unique_ptr<ZH_FullParticle> particle2;
    std::unique_ptr<ZH_FullScratch> scratch2;
};

// Shared by the XML and the JSON test. The sizes use ASSERT because the lines after them index
// into the lists; a failed ASSERT leaves only this function, not the calling test, which is why
// both tests call it last.
void expectBothOfEach(const Received& got)
{
    ASSERT_EQ(got.claddings.size(), 2u);
    EXPECT_EQ(idText(got.claddings[0]->head.featureId), "CLAD00000001");
    EXPECT_EQ(idText(got.claddings[1]->head.featureId), "CLAD00000002");
    EXPECT_FLOAT_EQ(got.claddings[1]->centerX, 1000.0f);
    EXPECT_FLOAT_EQ(got.claddings[1]->diameterPix, 280.25f);

    ASSERT_EQ(got.particles.size(), 2u);
    EXPECT_EQ(idText(got.particles[0]->particle->head.featureId), "PART00000001");
    EXPECT_EQ(got.particles[0]->points.size(), 3);
    const ZH_FullParticle& second = *got.particles[1];
    EXPECT_EQ(idText(second.particle->head.featureId), "PART00000002");
    EXPECT_EQ(idText(second.particle->head.parentId), "CLAD00000002");
    EXPECT_EQ(second.particle->Type, 1);
    EXPECT_FLOAT_EQ(second.particle->AreaUM2, 60.5f);
    ASSERT_EQ(second.points.size(), 2);
    EXPECT_EQ(second.points[1].x, 4);
    EXPECT_EQ(second.points[1].value, 6u);

    ASSERT_EQ(got.scratches.size(), 2u);
    EXPECT_EQ(idText(got.scratches[0]->scratch->head.featureId), "SCRA00000001");
    const ZH_Scratch& s = *got.scratches[1]->scratch;
    EXPECT_EQ(idText(s.head.featureId), "SCRA00000002");
    EXPECT_EQ(idText(s.head.parentId), "CLAD00000002");
    EXPECT_FLOAT_EQ(s.endX, 1050.0f);
    EXPECT_FLOAT_EQ(s.LengthUM, 45.0f);
    EXPECT_EQ(s.Zones, 2);

    // TwoOfEach adds no zones, so the count stays at the two of the small set.
    EXPECT_EQ(got.zones.size(), 2);
}

} // namespace

TEST(ResultFiles, XmlWithTwoOfEachIsWellFormedAndReadsBack)
{
    TwoOfEach set;
    XmlParser writer;
    const QString path = tempPath("two.png.xml");
    ASSERT_TRUE(writeSet(writer, path, set));

    // Qt's own reader goes through the file first, so a mistake in the writer cannot be hidden by
    // a matching one in XmlParser. Each comparison adds 1 or 0 to its count.
    QXmlStreamReader xml(readBytes(path));
    int claddings = 0, particles = 0, scratches = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            claddings += xml.name() == QLatin1String("claddings");
            particles += xml.name() == QLatin1String("particles");
            scratches += xml.name() == QLatin1String("scratches");
        }
    }
    // atEnd() is also true after a parse error, so the end of the loop proves nothing until
    // hasError() has been asked.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    EXPECT_EQ(claddings, 2);
    EXPECT_EQ(particles, 2);
    EXPECT_EQ(scratches, 2);

    XmlParser reader;
    Received got;
    listen(reader, got);
    reader.readFile(path);
    // One letter for each record in order of arrival: two claddings, two zones, two particles, two
    // scratches.
    EXPECT_EQ(got.order, "CCZZPPSS");
    expectBothOfEach(got);
}

TEST(ResultFiles, JsonWithTwoOfEachParsesAndReadsBack)
{
    TwoOfEach set;
    JsonParser writer;
    const QString path = tempPath("two.png.json");
    ASSERT_TRUE(writeSet(writer, path, set));

    QJsonParseError error;
    // A missing comma between two records makes this parse fail, and the message then gives the
    // offset.
    const QJsonDocument document = QJsonDocument::fromJson(readBytes(path), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError)
        << error.errorString().toStdString() << " at offset " << error.offset;
    const QJsonObject metadata = document.object().value("metadata").toObject();
    EXPECT_EQ(metadata.value("claddings").toArray().size(), 2);
    EXPECT_EQ(metadata.value("particles").toArray().size(), 2);
    EXPECT_EQ(metadata.value("scratches").toArray().size(), 2);
    // The points are an array inside an array of particles, so their separators are checked one
    // level deeper too.
    EXPECT_EQ(metadata.value("particles").toArray().at(1).toObject().value("points_xyv").toArray().size(), 2);

    JsonParser reader;
    Received got;
    listen(reader, got);
    reader.readFile(path);
    // The JSON reader reports the zones last, where the XML reader reports them right after the
    // claddings.
    EXPECT_EQ(got.order, "CCPPSSZZ");
    expectBothOfEach(got);
}
