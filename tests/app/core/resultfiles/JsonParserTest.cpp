/*
 * Tests writing and reading of the JSON result file. Output is compared byte for byte with a
 * golden file, and reading is checked through signals that a Received object collects along with
 * their arrival order. The image's metadata does not travel with the records: writeFile takes it
 * from g_resultMetadata and readFile stores it there. Tests that check metadata after a read
 * therefore set that global first, and building a RecordSet overwrites it.
 */
#include "ResultFilesFixture.h"

#include "JsonParser.h"
#include "ResultFormat.h"
#include "ResultMetadata.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>

#include <limits>

TEST(JsonParser, WritesTheSmallRecordSetOnOneLine)
{
    RecordSet set;
    JsonParser parser;
    // A new parser starts at 450 nm per pixel, the scale that the record set's numbers are made
    // for.
    EXPECT_FLOAT_EQ(parser.nmPerPixel, 450.0f);
    const QString path = tempPath("face.png.json");
    ASSERT_TRUE(writeSet(parser, path, set));
    const QByteArray written = readBytes(path);
    EXPECT_EQ(written, readBytes(dataFile("small-set.json")));
    EXPECT_FALSE(written.contains('\n'));
    QJsonParseError error;
    QJsonDocument::fromJson(written, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // The number of decimals belongs to the key, not to the value: Quality 0.87 is rounded to 0.9,
    // the integer IntersectsCore is written as 1.0, and WidthUM 1.44 is padded to 1.440.
    EXPECT_TRUE(written.contains("\"Quality\": 0.9,\"IntersectsCore\": 1.0,"));
    EXPECT_TRUE(written.contains("\"width\": 3.2,") && written.contains("\"WidthUM\": 1.440,"));
    // The circle is in whole pixels around the parent cladding at 640,480. With 0.45 micrometres
    // per pixel, x is 640 - 10 / 0.45 = 617.78, cut to 617; y is 480 + 12.3 / 0.45 = 507.33, cut
    // to 507; the radius is half of 4.5 / 0.45, which is 5.
    EXPECT_TRUE(written.contains("\"circleX\": 617,\"cirlceY\": 507, \"circleR\": 5,"));
}

TEST(JsonParser, DecimalsForTable)
{
    // The float 12.3 widened to double is about 12.30000019073486, whose last non-zero digit is
    // the 14th decimal. 1e-15 has no digit left within 14 decimals and gives 0.
    EXPECT_EQ(JsonParser::decimalsFor(double(12.3f)), 14);
    EXPECT_EQ(JsonParser::decimalsFor(0.5), 1);
    EXPECT_EQ(JsonParser::decimalsFor(125.0), 0);
    EXPECT_EQ(JsonParser::decimalsFor(-0.25), 2);
    EXPECT_EQ(JsonParser::decimalsFor(1e-15), 0);
}

TEST(JsonParser, ReadsTheSmallRecordSetBack)
{
    // Clears what earlier tests left in the global, so the values checked below must come from the
    // file.
    g_resultMetadata = ResultMetadata();
    JsonParser parser;
    // A scale other than the file's shows that reading replaces it: 2250 must become 450.
    parser.nmPerPixel = 2250.0f;
    Received got;
    listen(parser, got);
    parser.readFile(dataFile("small-set.json"));

    // Keys in ascending order: claddings, (fiber ...), particles, scratches, zones.
    EXPECT_EQ(got.order, "CPSZZ");
    EXPECT_FLOAT_EQ(parser.nmPerPixel, 450.0f);
    const ResultMetadata& m = g_resultMetadata;
    EXPECT_EQ(m.version, "1.3.3");
    EXPECT_EQ(m.microscopeType, 10001);
    EXPECT_EQ(m.microscopeName, "Sim & Vision");
    EXPECT_EQ(m.imageName, "face<1>.png");
    EXPECT_EQ(m.imageWidth, 1280);
    EXPECT_EQ(m.camera, "SV \"12M\"");
    EXPECT_EQ(m.comments, QString::fromUtf8("gr\xc3\xbcn"));
    EXPECT_EQ(m.fiberType, 1);
    EXPECT_EQ(m.fiberName, "ZH_Simplex");
    EXPECT_DOUBLE_EQ(m.nmPerPixel, 450.0);
    EXPECT_DOUBLE_EQ(m.maxZoneDiameterUM, 250.0);
    EXPECT_EQ(m.libVersion, "2.1.0");

    ASSERT_EQ(got.claddings.size(), 1u);
    const ZH_Cladding& c = *got.claddings[0];
    EXPECT_EQ(idText(c.head.featureId), "CLAD00000001");
    EXPECT_FLOAT_EQ(c.centerX, 640.0f);
    EXPECT_FLOAT_EQ(c.diameterPix, 277.5f);
    // The micrometre diameter does not survive the round trip: the record set has 124.875, but it
    // reads back as 0.
    EXPECT_EQ(c.diameterUm, 0.0f);

    ASSERT_EQ(got.particles.size(), 1u);
    const ZH_FullParticle& fp = *got.particles[0];
    EXPECT_EQ(idText(fp.particle->head.parentId), "CLAD00000001");
    ASSERT_EQ(fp.points.size(), 3);
    EXPECT_EQ(fp.points[1].y, 21);
    EXPECT_EQ(fp.points[2].x, -12);
    // The largest unsigned 32-bit value, which would not fit if it were read as a signed integer.
    EXPECT_EQ(fp.points[2].value, 4294967295u);
    EXPECT_EQ(fp.particle->Type, 0);
    EXPECT_EQ(fp.particle->Passes, 1);
    EXPECT_FLOAT_EQ(fp.particle->XCentroidUM, -10.0f);
    EXPECT_FLOAT_EQ(fp.particle->YCentroidUM, 12.3f);
    EXPECT_FLOAT_EQ(fp.particle->AspectRatio, 1.5f);

    ASSERT_EQ(got.scratches.size(), 1u);
    const ZH_Scratch& s = *got.scratches[0]->scratch;
    // The record set holds 0.87; the file has it with one decimal, so 0.9 comes back.
    EXPECT_FLOAT_EQ(s.Quality, 0.9f);
    EXPECT_EQ(s.IntersectsCore, 1);
    EXPECT_FLOAT_EQ(s.widthPix, 3.2f);
    EXPECT_FLOAT_EQ(s.WidthUM, 1.44f);
    EXPECT_FLOAT_EQ(s.X2UM, 27.25f);
    EXPECT_EQ(s.Zones, 5);
    EXPECT_EQ(s.Polarity, 1);

    ASSERT_EQ(got.zones.size(), 2);
    EXPECT_EQ(got.zones[0].ZoneName, "Core");
    EXPECT_TRUE(got.zones[0].Passes);
    EXPECT_TRUE(got.zones[0].PassesDefects);
    EXPECT_DOUBLE_EQ(got.zones[0].OuterDiameterUM, 25.0);
    EXPECT_EQ(got.zones[1].ZoneName, "Cladding \"B\"");
    EXPECT_FALSE(got.zones[1].Passes);
    EXPECT_EQ(got.zones[1].Color.name(), "#00a0ff");
}

TEST(JsonParser, NoCladdingGivesNoCladdingKeyButTheThreeArrays)
{
    // Needed for its dutInfo and because its constructor fills g_resultMetadata, which writeFile
    // reads.
    RecordSet set;
    JsonParser parser;
    const QString path = tempPath("bare.json");
    ASSERT_TRUE(parser.writeFile(path, {}, {}, {}, {}, set.dutInfo));
    const QByteArray written = readBytes(path);
    // An empty cladding list drops its key altogether, while the three other empty lists are still
    // written as [].
    EXPECT_FALSE(written.contains("claddings"));
    EXPECT_TRUE(written.endsWith(
        "\"zones\": [], \"particles\": [], \"scratches\": []}}"));
    QJsonParseError error;
    QJsonDocument::fromJson(written, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError);
}

// The emission order is set by the reader, not by the file: both claddings are delivered before
// the first particle even though the file is arranged otherwise.
TEST(JsonParser, CladdingsComeFirstWhateverTheFileOrder)
{
    JsonParser parser;
    Received got;
    listen(parser, got);
    parser.readFile(dataFile("particles-first.json"));
    EXPECT_EQ(got.order, "CCPPSZ");
    EXPECT_EQ(g_resultMetadata.version, "0.9");
    // A missing key reads as 0, so AspectRatio is not the fresh 1.0.
    ASSERT_EQ(got.particles.size(), 2u);
    EXPECT_EQ(got.particles[0]->particle->AspectRatio, 0.0f);
    EXPECT_EQ(got.particles[0]->particle->Type, 0);
    EXPECT_FLOAT_EQ(got.claddings[0]->centerX, 10.0f);
    // A zone without flags reads them as false.
    EXPECT_FALSE(got.zones[0].Passes);
}

TEST(JsonParser, BadValuesAreReadSafely)
{
    g_resultMetadata = ResultMetadata();
    // The parser and the global each hold a scale. Both get 900 here, a value other than the
    // parser's initial 450, so the checks below can tell a kept scale from a reset one.
    g_resultMetadata.setNmPerPixel(900.0);
    JsonParser parser;
    parser.nmPerPixel = 900.0f;
    Received got;
    listen(parser, got);
    parser.readFile(dataFile("bad-values.json"));

    EXPECT_EQ(got.order, "PSZ");
    // No "nmperpixel": the scale stays what it was.
    EXPECT_FLOAT_EQ(parser.nmPerPixel, 900.0f);
    EXPECT_DOUBLE_EQ(g_resultMetadata.nmPerPixel, 900.0);
    EXPECT_DOUBLE_EQ(g_resultMetadata.coreDiameterUM, 9.0);
    EXPECT_DOUBLE_EQ(g_resultMetadata.claddingDiameterUM, 0.0);
    EXPECT_EQ(g_resultMetadata.imageName, "old.png");
    EXPECT_EQ(g_resultMetadata.comments, "legacy comment");

    ASSERT_EQ(got.particles.size(), 1u);
    const ZH_FullParticle& fp = *got.particles[0];
    // An identifier shorter than twelve characters is padded with spaces on reading.
    EXPECT_EQ(idText(fp.particle->head.featureId), "P0001       ");
    EXPECT_EQ(idText(fp.particle->head.parentId), "CLAD00000001");
    // The numeric code is kept as read; only its name falls back to "Unknown". That is why the
    // code 12 can be written out again below.
    EXPECT_EQ(fp.particle->Type, 12);
    EXPECT_EQ(ResultFormat::particleTypeName(fp.particle->Type), "Unknown");
    EXPECT_EQ(fp.particle->Passes, 0); // 1.5 is no whole number
    ASSERT_EQ(fp.points.size(), 3);
    EXPECT_EQ(fp.points[0].x, 1);
    EXPECT_EQ(fp.points[1].x, 6);
    EXPECT_EQ(fp.points[1].y, -7);
    EXPECT_EQ(fp.points[2].x, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(fp.points[2].y, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(fp.points[2].value, 0u);

    ASSERT_EQ(got.scratches.size(), 1u);
    const ZH_Scratch& s = *got.scratches[0]->scratch;
    EXPECT_EQ(idText(s.head.featureId), "S1          ");
    EXPECT_EQ(ResultFormat::scratchPolarityName(s.Polarity), "Unknown");
    EXPECT_EQ(s.Zones, 0);
    EXPECT_EQ(s.Quality, 0.0f);

    ASSERT_EQ(got.zones.size(), 1);
    EXPECT_TRUE(got.zones[0].Passes); // from "passesAll"
    EXPECT_TRUE(got.zones[0].PassesDefects);
    EXPECT_FALSE(got.zones[0].PassesScratches);
    EXPECT_EQ(got.zones[0].Color.name(), "#123456");

    // Written again, the unnamed codes name "Unknown".
    const QString path = tempPath("again.json");
    // These lists only borrow the records; got still owns them and must outlive the writeFile
    // call.
    QList<ZH_FullParticle*> particles{got.particles[0].get()};
    QList<ZH_FullScratch*> scratches{got.scratches[0].get()};
    ASSERT_TRUE(parser.writeFile(path, particles, scratches, {}, got.zones, {}));
    const QByteArray written = readBytes(path);
    EXPECT_TRUE(written.contains("\"TypeName\": \"Unknown\",\"Type\": 12,"));
    EXPECT_TRUE(written.contains("\"PolarityName\": \"Unknown\",\"Polarity\": -4,"));
}

// JSON has no notation for NaN or infinity, so writing one as it is would make the whole file
// unparsable. They are written as zero in the key's usual format: "0.0" for Quality with its fixed
// decimal, "0" for the others.
TEST(JsonParser, NumbersThatAreNotFiniteKeepTheFileReadable)
{
    RecordSet set;
    set.particle->particle->MaxContrast = std::numeric_limits<float>::quiet_NaN();
    set.scratch->scratch->Quality = std::numeric_limits<float>::infinity();
    set.cladding->diameterPix = -std::numeric_limits<float>::infinity();
    JsonParser parser;
    const QString path = tempPath("nan.json");
    ASSERT_TRUE(writeSet(parser, path, set));
    const QByteArray written = readBytes(path);
    EXPECT_TRUE(written.contains("\"MaxContrast\": 0,"));
    EXPECT_TRUE(written.contains("\"Quality\": 0.0,"));
    EXPECT_TRUE(written.contains("\"diameterPix\": 0}"));
    Received got;
    listen(parser, got);
    parser.readFile(path);
    // The zeroed numbers cost no record: the full set still arrives.
    EXPECT_EQ(got.order, "CPSZZ");
}

TEST(JsonParser, FilesThatCannotBeOpenedOrParsed)
{
    RecordSet set;
    JsonParser parser;
    // Opening a file for writing does not create its folders, so the missing parent folder makes
    // writeFile return false.
    EXPECT_FALSE(writeSet(parser, tempPath("missing/folder/face.json"), set));
    Received got;
    listen(parser, got);
    parser.readFile(tempPath("absent.json"));
    // Cutting the golden file after 400 bytes leaves an object that is never closed, which is a
    // parse error.
    writeBytes(tempPath("broken.json"), readBytes(dataFile("small-set.json")).left(400));
    parser.readFile(tempPath("broken.json"));
    // This is valid JSON, but its root is an array instead of an object.
    writeBytes(tempPath("list.json"), "[1, 2]");
    parser.readFile(tempPath("list.json"));
    // One check covers all three reads: none of them emitted a signal, and the scale is still the
    // initial one.
    EXPECT_TRUE(got.order.isEmpty());
    EXPECT_FLOAT_EQ(parser.nmPerPixel, 450.0f);
}
