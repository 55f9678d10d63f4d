/*
 * Pins down the XML result format from both sides: the exact bytes the writer gives for known
 * records, and the records and values the reader hands on for complete, edited, cut and irregular
 * files. Reading tests attach a Received to the parser with listen() before readFile(), then check
 * its order string, one letter per record, and the records themselves. Scale and other metadata go
 * to the global g_resultMetadata, which outlives a single test, so tests that rely on its earlier
 * contents set it first.
 */
#include "ResultFilesFixture.h"

#include "ResultFormat.h"
#include "ResultMetadata.h"
#include "XmlParser.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cmath>
#include <limits>

TEST(XmlParser, WritesTheSmallRecordSetByteForByte)
{
    RecordSet set;
    XmlParser parser;
    // A new parser starts at 450 nm per pixel; the pixel circle checked below is computed with
    // this scale.
    EXPECT_FLOAT_EQ(parser.nmPerPixel, 450.0f);
    const QString path = tempPath("face.png.xml");
    ASSERT_TRUE(writeSet(parser, path, set));
    const QByteArray written = readBytes(path);
    // The whole file is compared, so a change in indentation, element order or number format fails
    // here even when the file would still read back.
    EXPECT_EQ(written, readBytes(dataFile("small-set.xml")));
    // Lines end in a bare line feed, and nothing, not even a line feed, follows the closing tag.
    EXPECT_FALSE(written.contains('\r'));
    EXPECT_TRUE(written.endsWith("</metadata>"));
    // -10 um from a cladding at x 640 at 450 nm per pixel: 617.78, toward zero.
    EXPECT_TRUE(written.contains("    <circleX>617</circleX>\n"));
    EXPECT_TRUE(written.contains("    <InspectionZones>5</InspectionZones>\n"));
    // The writer changes no record and leaves no temporary file behind.
    EXPECT_EQ(set.particle->points.size(), 3);
    // The listing covers the current directory, so this holds only while the test runs in a
    // directory with no other files.
    EXPECT_EQ(QDir::current().entryList(QDir::Files), QStringList{"face.png.xml"});
}

TEST(XmlParser, ReadsTheSmallRecordSetBack)
{
    // The metadata is global and may hold values from an earlier test. Starting it and the parser
    // at 2250 means that the 450 found after reading can only have come from the file.
    g_resultMetadata = ResultMetadata();
    g_resultMetadata.setNmPerPixel(2250.0);
    XmlParser parser;
    parser.nmPerPixel = 2250.0f;
    Received got;
    // Records arrive while readFile() runs, so the listener has to be attached before it.
    listen(parser, got);
    parser.readFile(dataFile("small-set.xml"));

    EXPECT_EQ(got.order, "CZZPS");
    EXPECT_FLOAT_EQ(parser.nmPerPixel, 450.0f);
    const ResultMetadata& m = g_resultMetadata;
    EXPECT_EQ(m.version, "1.3.3");
    EXPECT_EQ(m.microscopeType, 10001);
    // This name and the image and camera names below hold &, <, > and quotes, characters with a
    // meaning in XML, and must come back as plain text.
    EXPECT_EQ(m.microscopeName, "Sim & Vision");
    EXPECT_EQ(m.imageName, "face<1>.png");
    EXPECT_EQ(m.imagePath, "/data/cache/");
    EXPECT_EQ(m.imageWidth, 1280);
    EXPECT_EQ(m.imageHeight, 960);
    EXPECT_EQ(m.camera, "SV \"12M\"");
    EXPECT_EQ(m.iec61300, "FAIL");
    // The bytes c3 bc are one letter in UTF-8, so the text has four characters, not five. The
    // second escape ends before the n because n is no hex digit.
    EXPECT_EQ(m.comments, QString::fromUtf8("gr\xc3\xbcn"));
    EXPECT_EQ(m.fiberType, 1);
    EXPECT_EQ(m.fiberName, "ZH_Simplex");
    EXPECT_DOUBLE_EQ(m.nmPerPixel, 450.0);
    EXPECT_DOUBLE_EQ(m.coreDiameterUM, 9.0);
    EXPECT_DOUBLE_EQ(m.claddingDiameterUM, 125.0);
    EXPECT_DOUBLE_EQ(m.maxZoneDiameterUM, 250.0);
    EXPECT_EQ(m.libName, "ZHImageEngine");
    EXPECT_EQ(m.libVersion, "2.1.0");

    ASSERT_EQ(got.claddings.size(), 1u);
    const ZH_Cladding& c = *got.claddings[0];
    EXPECT_EQ(idText(c.head.featureId), "CLAD00000001");
    // An id is a fixed field of 12 characters; a cladding has no parent, and its parent id reads
    // as 12 blanks.
    EXPECT_EQ(idText(c.head.parentId), "            ");
    EXPECT_EQ(c.head.featureType, 1);
    EXPECT_FLOAT_EQ(c.centerX, 640.0f);
    EXPECT_FLOAT_EQ(c.centerY, 480.0f);
    EXPECT_FLOAT_EQ(c.diameterPix, 277.5f);
    // Follows from the pixel diameter and the scale: 277.5 pixels at 450 nm are 277.5 * 0.45 =
    // 124.875 um.
    EXPECT_FLOAT_EQ(c.diameterUm, 124.875f);

    ASSERT_EQ(got.zones.size(), 2);
    const InspectionZone& core = got.zones[0];
    EXPECT_EQ(core.ZoneName, "Core");
    EXPECT_TRUE(core.Passes);
    EXPECT_TRUE(core.PassesDefects);
    EXPECT_TRUE(core.PassesScratches);
    EXPECT_TRUE(core.PassesDirt);
    EXPECT_TRUE(core.PassesChips);
    EXPECT_DOUBLE_EQ(core.InnerDiameterUM, 0.0);
    EXPECT_DOUBLE_EQ(core.OuterDiameterUM, 25.0);
    EXPECT_EQ(core.Color, QColor(255, 0, 0));
    EXPECT_EQ(core.DirtParticleCount + core.ChipParticleCount + core.ScratchCount
                  + core.DefectParticleCount + core.DirtParticleAreaUM2 + core.ChipParticleAreaUM2
                  + core.DefectParticleAreaUM2,
              0);
    const InspectionZone& clad = got.zones[1];
    // The quotes belong to the zone name and must survive the round through the file.
    EXPECT_EQ(clad.ZoneName, "Cladding \"B\"");
    EXPECT_FALSE(clad.Passes);
    EXPECT_FALSE(clad.PassesDefects);
    EXPECT_TRUE(clad.PassesScratches);
    EXPECT_TRUE(clad.PassesDirt);
    EXPECT_DOUBLE_EQ(clad.OuterDiameterUM, 120.5);
    EXPECT_EQ(clad.Color.name(), "#00a0ff");

    ASSERT_EQ(got.particles.size(), 1u);
    const ZH_FullParticle& fp = *got.particles[0];
    const ZH_Particle& p = *fp.particle;
    EXPECT_EQ(idText(p.head.featureId), "PART00000001");
    EXPECT_EQ(idText(p.head.parentId), "CLAD00000001");
    ASSERT_EQ(fp.points.size(), 3);
    EXPECT_EQ(fp.points[0].x, 10);
    EXPECT_EQ(fp.points[0].y, 20);
    EXPECT_EQ(fp.points[0].value, 30u);
    EXPECT_EQ(fp.points[1].x, 11);
    // A negative coordinate and, below, the largest unsigned 32-bit value: x is signed while value
    // must not pass through a signed 32-bit type.
    EXPECT_EQ(fp.points[2].x, -12);
    EXPECT_EQ(fp.points[2].value, 4294967295u);
    EXPECT_EQ(p.Passes, 1);
    EXPECT_EQ(p.Type, 0);
    EXPECT_FLOAT_EQ(p.XCentroidUM, -10.0f);
    EXPECT_FLOAT_EQ(p.YCentroidUM, 12.3f);
    EXPECT_FLOAT_EQ(p.MinRadiusUM, 1.5f);
    EXPECT_FLOAT_EQ(p.MaxRadiusUM, 2.75f);
    EXPECT_FLOAT_EQ(p.DiameterUM, 4.5f);
    EXPECT_FLOAT_EQ(p.AreaUM2, 16.0f);
    EXPECT_FLOAT_EQ(p.MaxContrast, 0.5f);
    EXPECT_FLOAT_EQ(p.AspectRatio, 1.5f);
    // The pixel circle is not read back.
    EXPECT_EQ(p.circleX, 0.0f);
    EXPECT_EQ(p.diameterPix, 0.0f);
    EXPECT_EQ(fp.zoneName, "");
    EXPECT_EQ(fp.color, QColor(Qt::darkRed));

    ASSERT_EQ(got.scratches.size(), 1u);
    const ZH_FullScratch& fs = *got.scratches[0];
    const ZH_Scratch& s = *fs.scratch;
    EXPECT_EQ(idText(s.head.featureId), "SCRA00000001");
    EXPECT_EQ(idText(s.head.parentId), "CLAD00000001");
    EXPECT_FLOAT_EQ(s.beginX, 600.0f);
    EXPECT_FLOAT_EQ(s.endY, 490.25f);
    EXPECT_FLOAT_EQ(s.widthPix, 3.2f);
    EXPECT_EQ(s.Passes, 0);
    EXPECT_EQ(s.Polarity, 1);
    EXPECT_FLOAT_EQ(s.MaxRadiusUM, 40.0f);
    EXPECT_FLOAT_EQ(s.LengthUM, 46.25f);
    EXPECT_FLOAT_EQ(s.WidthUM, 1.44f);
    EXPECT_FLOAT_EQ(s.Quality, 0.87f);
    EXPECT_EQ(s.IntersectsCore, 1);
    EXPECT_EQ(s.Zones, 5);
    // The micrometre end points are dropped by the reader.
    EXPECT_EQ(s.X1UM, 0.0f);
    EXPECT_EQ(s.Y2UM, 0.0f);
    EXPECT_EQ(fs.color, QColor(Qt::darkGreen));
}

// Changes only the scale in the file and shows that it reaches the parser, the global metadata and
// the values computed from pixels.
TEST(XmlParser, ScaleOfTheFileSetsParserAndMetadata)
{
    QByteArray text = readBytes(dataFile("small-set.xml"));
    // If the sample file ever spells this element differently, nothing is replaced, the scale
    // stays at 450 and the checks below fail.
    text.replace("<nmperpixel>450.0</nmperpixel>", "<nmperpixel>2250.0</nmperpixel>");
    writeBytes(tempPath("low.xml"), text);
    XmlParser parser;
    Received got;
    listen(parser, got);
    parser.readFile(tempPath("low.xml"));
    EXPECT_FLOAT_EQ(parser.nmPerPixel, 2250.0f);
    EXPECT_DOUBLE_EQ(g_resultMetadata.nmPerPixel, 2250.0);
    ASSERT_EQ(got.claddings.size(), 1u);
    // The same 277.5 pixels now give 277.5 * 2.25 = 624.375 um, so the diameter is computed with
    // the scale of the file being read.
    EXPECT_FLOAT_EQ(got.claddings[0]->diameterUm, 624.375f);
}

// A scale that cannot be used leaves both the parser and the metadata as they were, and the rest
// of the file is still read in full.
TEST(XmlParser, ScaleThatIsNotAboveZeroIsIgnored)
{
    // The last three need more than a test for zero or less: every ordered comparison with nan is
    // false, inf is above zero, and none is no number at all.
    for (const char* bad : {"0", "-450", "nan", "inf", "none"}) {
        SCOPED_TRACE(bad);
        QByteArray text = readBytes(dataFile("small-set.xml"));
        text.replace("<nmperpixel>450.0</nmperpixel>",
                     QByteArray("<nmperpixel>") + bad + "</nmperpixel>");
        writeBytes(tempPath("bad.xml"), text);
        // 900 is neither the parser's starting value nor the one in the sample file, so finding it
        // afterwards shows that the old scale was kept, not reset.
        g_resultMetadata.setNmPerPixel(900.0);
        XmlParser parser;
        parser.nmPerPixel = 900.0f;
        Received got;
        listen(parser, got);
        parser.readFile(tempPath("bad.xml"));
        EXPECT_FLOAT_EQ(parser.nmPerPixel, 900.0f);
        EXPECT_DOUBLE_EQ(g_resultMetadata.nmPerPixel, 900.0);
        EXPECT_EQ(got.order, "CZZPS");
    }
}

// Empty lists are not all treated alike: claddings and particles leave no trace in the file, while
// the zone block is written with its opening and closing tags even when it holds nothing.
TEST(XmlParser, NoCladdingGivesNoCladdingElementAndAnEmptyZoneBlock)
{
    RecordSet set;
    XmlParser parser;
    const QString path = tempPath("bare.xml");
    ASSERT_TRUE(parser.writeFile(path, {}, {}, {}, {}, set.dutInfo));
    const QByteArray written = readBytes(path);
    EXPECT_FALSE(written.contains("<claddings>"));
    EXPECT_FALSE(written.contains("<particles>"));
    EXPECT_TRUE(written.contains("  </imagelibrary>\n  <InspectionZones>\n  </InspectionZones>\n"
                                 "</metadata>"));
}

// A file that ends early is not rejected as a whole. Records completed before the end have been
// handed on already, the unfinished one follows with what it has, and the scratch after it never
// comes.
TEST(XmlParser, TruncatedFileStopsWithTheRecordsReadSoFar)
{
    const QByteArray whole = readBytes(dataFile("small-set.xml"));
    const int cut = whole.indexOf("<points_xyv>[-12");
    // indexOf() gives -1 when the text is absent; without this stop the cut would fall near the
    // start of the file and the checks would mean something else.
    ASSERT_GT(cut, 0);
    // Keeping five characters past the start of the third point ends the file at "<poin", inside a
    // tag, with two complete points before it.
    writeBytes(tempPath("cut.xml"), whole.left(cut + 5));
    XmlParser parser;
    Received got;
    listen(parser, got);
    parser.readFile(tempPath("cut.xml"));
    // The particle being read when the file ended comes with what it holds.
    EXPECT_EQ(got.order, "CZZP");
    ASSERT_EQ(got.particles.size(), 1u);
    EXPECT_EQ(got.particles[0]->points.size(), 2);
    // The file ended before Passes and Type were reached, so -1 and 9 are the values that a
    // particle has when nothing was read for it.
    EXPECT_EQ(got.particles[0]->particle->Passes, -1);
    EXPECT_EQ(got.particles[0]->particle->Type, 9);
}

// An element that the reader does not know has a different effect by place. In a section or a zone
// its end tag closes the whole block, and what follows is met one level up; directly in a record
// it is skipped and the record goes on.
TEST(XmlParser, UnlistedElementsEndSectionsAndZonesButAreDroppedInRecords)
{
    g_resultMetadata = ResultMetadata();
    // A name that the file does not contain, so finding it again below shows that the file's fibre
    // name was never taken over.
    g_resultMetadata.setFiberName("Before");
    g_resultMetadata.setNmPerPixel(450.0);
    XmlParser parser;
    Received got;
    listen(parser, got);
    parser.readFile(dataFile("unlisted-elements.xml"));

    // The fibre section ended at </note>: name and scale were met by the top
    // level, which ignores them.
    EXPECT_EQ(g_resultMetadata.fiberType, 2);
    EXPECT_EQ(g_resultMetadata.fiberName, "Before");
    EXPECT_FLOAT_EQ(parser.nmPerPixel, 450.0f);
    EXPECT_EQ(g_resultMetadata.libVersion, "9.9");

    // A nested unlisted element inside the second particle stops the reading:
    // that particle comes with its id only, and the scratch is never read.
    EXPECT_EQ(got.order, "ZCPP");
    ASSERT_EQ(got.zones.size(), 1);
    EXPECT_EQ(got.zones[0].ZoneName, "Z & 1");
    EXPECT_FALSE(got.zones[0].Passes);
    EXPECT_DOUBLE_EQ(got.zones[0].InnerDiameterUM, 0.0);
    EXPECT_EQ(got.zones[0].DirtParticleCount, 0);

    ASSERT_EQ(got.claddings.size(), 1u);
    EXPECT_FLOAT_EQ(got.claddings[0]->diameterPix, 200.0f);
    // 200 pixels at the 450 nm per pixel that are still in force: 200 * 0.45 = 90 um.
    EXPECT_FLOAT_EQ(got.claddings[0]->diameterUm, 90.0f);

    ASSERT_EQ(got.particles.size(), 2u);
    const ZH_FullParticle& first = *got.particles[0];
    // An id shorter than 12 characters is filled up with blanks on the right.
    EXPECT_EQ(idText(first.particle->head.featureId), "short       ");
    ASSERT_EQ(first.points.size(), 1); // "[1, 2]" has two parts only
    EXPECT_EQ(first.points[0].value, 5u);
    // A code without a name is kept as the number it is; only the name lookup answers "Unknown".
    EXPECT_EQ(first.particle->Type, 12);
    EXPECT_EQ(ResultFormat::particleTypeName(first.particle->Type), "Unknown");
    EXPECT_EQ(first.particle->Passes, 1);
    EXPECT_EQ(idText(got.particles[1]->particle->head.featureId), "PART00000002");
    // 9 is again the value of an unread Type, as for the particle of the cut file.
    EXPECT_EQ(got.particles[1]->particle->Type, 9);
}

// A raw inspection result carries its own scratches and particles. These are handed on as they are
// met, and the result itself comes last.
TEST(XmlParser, ReadsARawInspectionResultWithItsRecords)
{
    XmlParser parser;
    Received got;
    listen(parser, got);
    parser.readFile(dataFile("raw-result.xml"));
    EXPECT_EQ(got.order, "SSPR");
    ASSERT_EQ(got.results.size(), 1);
    const InspectionResult& r = got.results[0];
    EXPECT_EQ(r.Version, "3.1");
    EXPECT_EQ(r.Magnification, "High");
    EXPECT_DOUBLE_EQ(r.XGlassPix, 641.5);
    EXPECT_DOUBLE_EQ(r.YGlassPix, 480.0);
    EXPECT_DOUBLE_EQ(r.HoleDiameterUM, 126.2);
    EXPECT_DOUBLE_EQ(r.UMPerPixel, 0.45);
    EXPECT_DOUBLE_EQ(r.CladdingDiameterUM, 124.9);
    EXPECT_DOUBLE_EQ(r.FerruleDirtSensitivity, 0.7);
    // ScratchSensitivity is not one of the raw result's elements: its end tag
    // ends the result, and the core diameter after it is never read.
    EXPECT_DOUBLE_EQ(r.ScratchSensitivity, 0.5);
    // Still the value a new result starts with, not one from the file.
    EXPECT_DOUBLE_EQ(r.CoreDiameterUM, 9.0);
    EXPECT_TRUE(r.FindScratches);
    EXPECT_FALSE(r.FindDarkScratches); // only "True" is true
    EXPECT_EQ(r.MaximumScratches, 50);
    ASSERT_EQ(got.scratches.size(), 2u);
    EXPECT_EQ(idText(got.scratches[0]->scratch->head.featureId), "RAWSCRATCH01");
    EXPECT_EQ(got.scratches[0]->scratch->Zones, 2);
    // Only the first scratch has its zones checked and only the second its polarity; together they
    // show that both records are filled from their own elements.
    EXPECT_EQ(got.scratches[1]->scratch->Polarity, 0);
    ASSERT_EQ(got.particles.size(), 1u);
    EXPECT_EQ(got.particles[0]->particle->Type, 1);
    EXPECT_EQ(got.particles[0]->points.size(), 1);
}

// The writer must cope with records that do not fit together: the number is written unchanged next
// to the name "Unknown", and a missing parent does not stop the file.
TEST(XmlParser, CodesWithoutANameAndParticlesWithoutTheirCladding)
{
    RecordSet set;
    set.particle->particle->Type = 12;
    set.scratch->scratch->Polarity = -3;
    XmlParser parser;
    const QString path = tempPath("odd.xml");
    // The parent cladding is not in the list: the circle is taken around 0,0.
    ASSERT_TRUE(parser.writeFile(path, set.particles, set.scratches, {}, {}, set.dutInfo));
    const QByteArray written = readBytes(path);
    EXPECT_TRUE(written.contains("<TypeName>Unknown</TypeName>\n    <Type>12</Type>"));
    EXPECT_TRUE(written.contains("<PolarityName>Unknown</PolarityName>\n    <Polarity>-3</Polarity>"));
    // At 0.45 um per pixel, -10 um is -22.2 and 12.3 um is 27.3. Both are cut toward zero, so the
    // negative one gives -22 where rounding down would give -23.
    EXPECT_TRUE(written.contains("<circleX>-22</circleX>\n    <circleY>27</circleY>"));
}

// The writer puts 0 in place of nan and of both infinities, so the original value is lost but the
// file stays readable as numbers.
TEST(XmlParser, NumbersThatAreNotFiniteAreWrittenAsZero)
{
    RecordSet set;
    set.particle->particle->MaxContrast = std::numeric_limits<float>::quiet_NaN();
    set.particle->particle->XCentroidUM = std::numeric_limits<float>::infinity();
    set.scratch->scratch->LengthUM = -std::numeric_limits<float>::infinity();
    XmlParser parser;
    const QString path = tempPath("nan.xml");
    ASSERT_TRUE(writeSet(parser, path, set));
    const QByteArray written = readBytes(path);
    EXPECT_TRUE(written.contains("<MaxContrast>0</MaxContrast>"));
    EXPECT_TRUE(written.contains("<XCentroidUM>0</XCentroidUM>"));
    EXPECT_TRUE(written.contains("<LengthUM>0</LengthUM>"));
    // Searching the whole file also catches such text in values derived from these fields, such as
    // circleX, which is computed from XCentroidUM.
    EXPECT_FALSE(written.contains("nan"));
    EXPECT_FALSE(written.contains("inf"));
    Received got;
    listen(parser, got);
    parser.readFile(path);
    // The same parser object that wrote the file reads it back, and no record is lost to the
    // replaced numbers.
    EXPECT_EQ(got.order, "CZZPS");
}

TEST(XmlParser, FilesThatCannotBeOpened)
{
    RecordSet set;
    XmlParser parser;
    // The writer does not create missing folders; it reports the failure through its return value.
    EXPECT_FALSE(writeSet(parser, tempPath("missing/folder/face.xml"), set));
    Received got;
    listen(parser, got);
    parser.readFile(tempPath("absent.xml"));
    // A file that cannot be opened shows up for the listener as no records at all.
    EXPECT_TRUE(got.order.isEmpty());
    // Fewer than five device-under-test texts are written empty.
    ASSERT_TRUE(parser.writeFile(tempPath("dut.xml"), {}, {}, {}, {}, {"Only"}));
    // The list has one text, which becomes the customer; the next element is still written, with
    // nothing in it.
    EXPECT_TRUE(readBytes(tempPath("dut.xml"))
                    .contains("<Customer>Only</Customer>\n    <TestID></TestID>"));
}
