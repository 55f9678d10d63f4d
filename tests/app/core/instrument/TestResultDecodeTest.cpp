// The test-result decoder: end-face records, images, zones, defects,
// scratches, the run-length feature map, ignored end faces, the "info" of a
// saved result and results without end faces.
#include "InstrumentFixture.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QSvgRenderer>

namespace {

// Each int is narrowed to one byte, so bytes({0xff}) holds the single byte 255. Streams can then
// be written as plain numbers, zeros included.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A record is four bytes: two value bytes, then a two-byte count of how often that pair is
// repeated. In the first case {1, 0, 3, 0} gives the pair 1, 0 three times and {0, 2, 2, 0} gives
// 0, 2 twice. Bytes left over after the last whole record are dropped, so seven bytes yield one
// record and three bytes yield none.
TEST(FeatureMap, RunLengthRecordsExpandToBytePairs)
{
    struct Case { const char* name; QByteArray stream; QByteArray expanded; };
    const Case cases[] = {
        {"two runs", bytes({1, 0, 3, 0, 0, 2, 2, 0}), bytes({1, 0, 1, 0, 1, 0, 0, 2, 0, 2})},
        {"count 0 adds nothing", bytes({9, 9, 0, 0, 5, 6, 1, 0}), bytes({5, 6})},
        {"7 bytes are one record", bytes({7, 8, 2, 0, 1, 1, 1}), bytes({7, 8, 7, 8})},
        {"shorter than a record", bytes({7, 8, 2}), QByteArray()},
        {"empty", QByteArray(), QByteArray()},
    };
    // Compared as hex text, so that a mismatch prints readable digits instead of control
    // characters.
    for (const Case& c : cases)
        EXPECT_EQ(RavlinAPI::expandFeatureMap(c.stream).toHex(), c.expanded.toHex()) << c.name;

    // The count is little-endian: (0, 1) means 256 repetitions.
    const QByteArray wide = RavlinAPI::expandFeatureMap(bytes({3, 4, 0, 1}));
    // 256 repetitions of a two-byte pair make 512 bytes. Read as big-endian, the count would be 1
    // and the result only 2 bytes long.
    ASSERT_EQ(wide.size(), 512);
    EXPECT_EQ(wide.count(char(3)), 256);
    EXPECT_EQ(wide.mid(510), bytes({3, 4}));
}

// The cap bounds the memory a short stream can claim: 320 bytes of input would expand to 80 x
// 131070 = 10485600 bytes, and the result has to stop at 9830400.
TEST(FeatureMap, ExpansionStopsExactlyAtTheCap)
{
    QByteArray stream;
    // The largest count, 0xffff, repeats the pair 65535 times, which is 131070 bytes. The first
    // byte of each pair is the record's index, so the end of the map tells which record was the
    // last to be used.
    for (int i = 0; i < 80; ++i)  // 80 x 131070 bytes, beyond the cap
        stream += bytes({i, 1, 0xff, 0xff});
    const QByteArray map = RavlinAPI::expandFeatureMap(stream);
    EXPECT_EQ(map.size(), 9830400);
    EXPECT_EQ(map.size(), RavlinAPI::featureMapCap);
    // The last run is cut at the cap, the records after it dropped.
    EXPECT_EQ(map.at(map.size() - 2), char(9830400 / 131070));
}

// One reply with a failed, an ignored and a passed end face, followed through every level: the
// result's own fields, the announcements, then the first record in detail and the ignored one.
TEST(TestResult, ThreeEndFacesDecodeIntoRecords)
{
    RavlinAPI api;
    // Set before decoding, because the result's time is written in this format while the reply is
    // processed.
    api.write(&RavlinAPI::dateTimeFormat, QString("yyyy-MM-dd"));
    fixture::SignalLog log(api);
    ASSERT_TRUE(api.processResult(fixture::toBytes(fixture::threeFaceReply())));

    EXPECT_TRUE(api.success);
    EXPECT_EQ(api.resultStatus, "fail");
    EXPECT_EQ(api.resultComment, "three fibres");
    EXPECT_EQ(api.resultTime, QDate::currentDate().toString("yyyy-MM-dd"));
    EXPECT_DOUBLE_EQ(api.latitude, 47.5);
    EXPECT_DOUBLE_EQ(api.longitude, 8.25);
    EXPECT_TRUE(api.connectorImageLoaded);
    EXPECT_EQ(api.connectorImage.size(), QSize(8, 8));
    EXPECT_EQ(api.connectorImageEncoding, "png");
    EXPECT_EQ(api.connectorImageWidth, 8);
    EXPECT_EQ(api.endFaceCount, 3);
    // The ignored end face is part of endFaceCount but not of the tested ones.
    EXPECT_EQ(api.testedEndFaceCount, 2);

    // Every end face announced in order, from 1, with its record in the array.
    EXPECT_EQ(log.lines, (QStringList{"endFace 1 fail", "endFace 2 ignored", "endFace 3 pass"}));
    // Stops the test here on a wrong size, since the lines below index the array.
    ASSERT_EQ(api.endFaces.size(), 3u);
    // The announcement hands out the very record the array owns, not a copy, so a receiver's
    // pointer lives only as long as that array entry.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(log.endFaces[i], api.endFaces[i].get());

    const RavlinAPI::EndFace& face = *api.endFaces[0];
    EXPECT_EQ(face.highMag[0].image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(face.lowMag[0].image.format(), QImage::Format_Indexed8);
    EXPECT_EQ(face.highMag[0].width, 1280);  // as stated, not the picture's 8
    EXPECT_EQ(face.highMag[0].height, 960);
    EXPECT_EQ(face.highMag[0].encoding, "png");
    // An Indexed8 picture stores table indexes; pixel() looks the colour up in the table, so red
    // comes back as red.
    EXPECT_EQ(face.highMag[0].image.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(face.highMag[0].svg, nullptr);
    // The second high-magnification image came as SVG. It keeps a renderer and also has a non-null
    // image, while an image delivered as "png" has no renderer. The pointer must therefore be
    // tested before it is used.
    ASSERT_NE(face.highMag[1].svg, nullptr);
    EXPECT_TRUE(face.highMag[1].svg->isValid());
    EXPECT_EQ(face.highMag[1].svg->defaultSize(), QSize(8, 8));
    EXPECT_EQ(face.highMag[1].encoding, "svg");
    EXPECT_FALSE(face.highMag[1].image.isNull());
    EXPECT_FALSE(face.lowMag[1].image.isNull());
    EXPECT_EQ(face.lowMag[1].svg, nullptr);
    // An entry without a picture stays a null image.
    EXPECT_TRUE(face.highMag[2].image.isNull());
    EXPECT_FALSE(face.passesAll);
    EXPECT_TRUE(face.passesCoreSaturation);
    EXPECT_FALSE(face.passesEpoxyRingGap);

    ASSERT_EQ(face.zones.size(), 2);
    EXPECT_EQ(face.zones[1].name, "Cladding");
    EXPECT_FLOAT_EQ(face.zones[1].innerDiameterUM, 25);
    EXPECT_FLOAT_EQ(face.zones[1].outerDiameterUM, 125);
    EXPECT_EQ(face.zones[1].defectCount, 0);

    ASSERT_EQ(face.defects.size(), 2);
    EXPECT_EQ(face.defects[0]->kind, "dirt");
    EXPECT_EQ(face.defects[0]->label, "3");
    EXPECT_TRUE(face.defects[0]->passes);
    EXPECT_DOUBLE_EQ(face.defects[0]->maxRadiusUM, 14.5);
    EXPECT_DOUBLE_EQ(face.defects[0]->xCentroidUM, -3.25);
    // Labels are texts even where they look like numbers. This one has the form that six
    // significant digits give a value around 1.23 million.
    EXPECT_EQ(face.defects[1]->label, "1.23457e+06");
    EXPECT_FALSE(face.defects[1]->passes);

    ASSERT_EQ(face.scratches.size(), 1);
    const Scratch& s = *face.scratches[0];
    EXPECT_TRUE(s.passes);
    EXPECT_EQ(s.polarity, "light");
    EXPECT_DOUBLE_EQ(s.x2UM, 30);
    EXPECT_DOUBLE_EQ(s.lengthUM, 40.4);
    EXPECT_EQ(s.quality, 7);
    // Kept as a number, not a bool; a scratch that does not state it reads as 0.
    EXPECT_EQ(s.intersectsCore, 1);

    // The decoded map is the expanded one, with two bytes for each of its 16 x 16 pixels: 512
    // bytes.
    EXPECT_EQ(face.featureMap.size(), 16 * 16 * 2);
    EXPECT_EQ(face.featureMap.count(char(1)), 100);
    EXPECT_EQ(face.featureMapWidth, 16);
    EXPECT_EQ(face.featureMapHeight, 16);
    EXPECT_DOUBLE_EQ(face.nmPerPixel, 450);
    EXPECT_DOUBLE_EQ(face.fiberCenterYPix, 8.25);
    EXPECT_DOUBLE_EQ(face.claddingDiamUM, 124.8);
    EXPECT_EQ(face.columnPos, 2);
    EXPECT_EQ(face.rowPos, 1);
    EXPECT_EQ(face.focusQuality, 87);

    // The ignored end face keeps empty fields although its reply has content.
    const RavlinAPI::EndFace& ignored = *api.endFaces[1];
    EXPECT_TRUE(ignored.highMag[0].image.isNull());
    EXPECT_EQ(ignored.highMag[1].svg, nullptr);
    // Even the stated width is not taken over, so a reader must look at the status before trusting
    // zeros and false in such a record.
    EXPECT_EQ(ignored.highMag[0].width, 0);
    EXPECT_TRUE(ignored.zones.isEmpty());
    EXPECT_TRUE(ignored.defects.isEmpty());
    EXPECT_TRUE(ignored.featureMap.isEmpty());
    EXPECT_FALSE(ignored.passesCoreSaturation);
    EXPECT_EQ(ignored.columnPos, 0);
}

// An empty status does not count as tested, yet the end face still gets its record and its
// announcement. The logged line ends in a space because the status after the number is empty.
TEST(TestResult, EndFaceWithoutStatusCountsAsUntested)
{
    RavlinAPI api;
    fixture::SignalLog log(api);
    ASSERT_TRUE(api.processResult(fixture::toBytes(
        {{"success", true}, {"result", fixture::resultObject({fixture::untestedEndFace("")})}})));
    EXPECT_EQ(api.endFaceCount, 1);
    EXPECT_EQ(api.testedEndFaceCount, 0);
    EXPECT_EQ(log.lines, QStringList{"endFace 1 "});
    EXPECT_TRUE(api.endFaces[0]->zones.isEmpty());
}

TEST(TestResult, ValuesReadFromTheirOwnKind)
{
    // Zone diameters only from whole numbers; a scratch verdict only from the
    // text "true"; the zone class from a capital A.
    struct ScratchCase { QJsonValue passes; QString zones; bool wantPasses; int wantClass; QString wantName; };
    // The JSON value true is no text and so does not pass, nor does "True" with a capital. The
    // name is the part before the first comma, but the class looks at the whole text: "B,A" is
    // named B and still has class 1 for its A. Without a capital A the class is 2, for an empty
    // text too.
    const ScratchCase scratches[] = {
        {true, "A,B", false, 1, "A"},
        {"true", "B", true, 2, "B"},
        {"True", "", false, 2, ""},
        {QJsonValue(), "B,A", false, 1, "B"},
        {"true", "a", true, 2, "a"},
    };
    QJsonObject face = fixture::testedEndFace("fail", 50, 62.5);
    // toObject() returns a copy, so each edited object has to be put back into its parent, from
    // the inside out; otherwise the reply would keep the fixture's values.
    QJsonObject details = face["inspectionDetails"].toObject();
    QJsonArray list;
    for (const ScratchCase& c : scratches)
        list.append(QJsonObject{{"passes", c.passes}, {"zones", c.zones}});
    details["scratches"] = list;
    QJsonObject map = details["featureMap"].toObject();
    map["width"] = 16.5;  // not whole: 0
    details["featureMap"] = map;
    face["inspectionDetails"] = details;

    RavlinAPI api;
    ASSERT_TRUE(api.processResult(
        fixture::toBytes({{"success", true}, {"result", fixture::resultObject({face})}})));
    const RavlinAPI::EndFace& decoded = *api.endFaces[0];
    // A diameter that is not a whole number reads as 0 instead of being rounded. The first zone's
    // whole 25 is not affected by it.
    EXPECT_FLOAT_EQ(decoded.zones[1].outerDiameterUM, 0);
    EXPECT_FLOAT_EQ(decoded.zones[0].outerDiameterUM, 25);
    EXPECT_EQ(decoded.featureMapWidth, 0);
    ASSERT_EQ(decoded.scratches.size(), 5);
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(decoded.scratches[i]->passes, scratches[i].wantPasses);
        EXPECT_EQ(decoded.scratches[i]->zoneClass, scratches[i].wantClass);
        EXPECT_EQ(decoded.scratches[i]->zoneName, scratches[i].wantName);
        EXPECT_EQ(decoded.scratches[i]->intersectsCore, 0);
    }
}

// Three shapes of a result without end faces are tried: an empty list, only a status, and nothing
// at all. Each makes processResult return false and sets the counts to 0, while the records of the
// earlier result stay alive.
TEST(TestResult, ResultWithoutEndFacesKeepsThePreviousRecords)
{
    RavlinAPI api;
    ASSERT_TRUE(api.processResult(fixture::toBytes(fixture::threeFaceReply())));
    RavlinAPI::EndFace* first = api.endFaces[0].get();

    // Connected after the first reply, so the log can only hold announcements made by the three
    // replies that follow.
    fixture::SignalLog log(api);
    for (const QJsonObject& result :
         {fixture::resultObject({}), QJsonObject{{"status", "pass"}}, QJsonObject{}}) {
        EXPECT_FALSE(api.processResult(fixture::toBytes({{"success", true}, {"result", result}})));
        EXPECT_FALSE(api.success);
        EXPECT_EQ(api.endFaceCount, 0);
        EXPECT_EQ(api.testedEndFaceCount, 0);
        // Three records remain although endFaceCount is 0. Code that walks the end faces has to go
        // by the count, as the size of the array would lead it to the previous result.
        ASSERT_EQ(api.endFaces.size(), 3u);
        EXPECT_EQ(api.endFaces[0].get(), first);
        EXPECT_EQ(first->status, "fail");
        // No end face to read any more.
        EXPECT_FALSE(api.isFiberFail(0));
    }
    EXPECT_TRUE(log.lines.isEmpty());
}

// The raw text is stored before its content is judged: a reply marked unsuccessful, and even text
// that is no JSON, replaces resultJson, but no field is decoded from it and no end face is
// announced.
TEST(TestResult, FailedReplyIsStoredButNotDecoded)
{
    RavlinAPI api;
    fixture::SignalLog log(api);
    QJsonObject reply = fixture::threeFaceReply();
    reply["success"] = false;
    const QByteArray text = fixture::toBytes(reply);
    EXPECT_FALSE(api.processResult(text));
    EXPECT_FALSE(api.success);
    EXPECT_EQ(api.resultJson, text);
    EXPECT_EQ(api.resultJsonOriginal, text);
    EXPECT_EQ(api.endFaceCount, 0);
    EXPECT_TRUE(api.resultStatus.isEmpty());
    EXPECT_TRUE(log.lines.isEmpty());

    EXPECT_FALSE(api.processResult("not json"));
    EXPECT_EQ(api.resultJson, "not json");
}

TEST(TestResult, UndecodableConnectorImageKeepsThePreviousOne)
{
    RavlinAPI api;
    ASSERT_TRUE(api.processResult(fixture::toBytes(fixture::threeFaceReply())));
    // A QImage shares its pixels until one side changes, and == compares content, so this copy
    // serves to check that the picture was left alone.
    const QImage previous = api.connectorImage;

    QJsonObject reply = fixture::threeFaceReply();
    QJsonObject result = reply["result"].toObject();
    QJsonObject data = result["data"].toObject();
    // The connector image cannot be decoded, but it states a size of its own, so the test can tell
    // which parts of it are taken over.
    data["connectorImage"] = fixture::imageObject("bm90IGFuIGltYWdl", "png", 640, 480);
    QJsonArray faces = data["endfaces"].toArray();
    QJsonObject face = faces[0].toObject();
    QJsonObject images = face["images"].toObject();
    images["highMag"] = QJsonObject{{"fiberImage", fixture::imageObject("%%%", "png", 1, 1)},
                                    {"overlaysImage", fixture::imageObject("PHN2Zz4=", "svg", 1, 1)}};
    face["images"] = images;
    faces[0] = face;
    data["endfaces"] = faces;
    result["data"] = data;
    reply["result"] = result;
    ASSERT_TRUE(api.processResult(fixture::toBytes(reply)));

    EXPECT_FALSE(api.connectorImageLoaded);
    EXPECT_EQ(api.connectorImage, previous);
    // The width already belongs to the new reply while the picture is the old one. Only
    // connectorImageLoaded tells the two situations apart.
    EXPECT_EQ(api.connectorImageWidth, 640);
    EXPECT_TRUE(api.endFaces[0]->highMag[0].image.isNull());
    // Broken SVG data still leaves a renderer object behind, so a non-null pointer is not enough
    // and isValid() has to be asked.
    ASSERT_NE(api.endFaces[0]->highMag[1].svg, nullptr);
    EXPECT_FALSE(api.endFaces[0]->highMag[1].svg->isValid());
}

TEST(TestResult, InfoIsAnnouncedOnlyWhileASavedResultLoads)
{
    QJsonObject reply = fixture::threeFaceReply();
    QJsonObject result = reply["result"].toObject();
    result["info"] = QJsonObject{{"Customer", "Acme"}, {"TestID", "T1"}, {"PartNumber", "P-9"},
                                 {"SerialNumber", "S-3"}, {"FiberName", "F2"}, {"Station", "ST"},
                                 {"Tipname", "TIP"}};
    reply["result"] = result;

    // Each pass uses a fresh RavlinAPI, so nothing decoded in the first pass can influence the
    // second.
    for (bool loading : {false, true}) {
        RavlinAPI api;
        // The flag has to be set before the reply is processed, as it decides whether "info" is
        // announced.
        api.write(&RavlinAPI::loadingSavedResult, loading);
        fixture::SignalLog log(api);
        ASSERT_TRUE(api.processResult(fixture::toBytes(reply)));
        const QStringList info = log.lines.filter("dutInfo");
        if (loading) {
            EXPECT_EQ(info, QStringList{"dutInfo Acme|T1|P-9|S-3|F2|ST|"});
            EXPECT_EQ(log.lines.last(), info.first());  // after the end faces
        } else {
            EXPECT_TRUE(info.isEmpty());
        }
    }
}

} // namespace
