// The stored result texts: the device-under-test "info", the rewriting that
// names the saved image files, and saved result files read back.
#include "InstrumentFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Names are looked up by the position of the end face, counting ignored ones, so the second entry
// of each list goes unused with the three-face reply.
const QStringList kFibres{"hi-1.png", "hi-2.png", "hi-3.png"};
const QStringList kOverlays{"ov-1.png", "ov-2.png", "ov-3.png"};

QJsonObject parse(const QByteArray& text)
{
    // Text that is not JSON gives an empty object here, so broken output shows up as missing keys
    // in the checks that follow.
    return QJsonDocument::fromJson(text).object();
}

QJsonArray endFacesOf(const QJsonObject& doc)
{
    return doc["result"].toObject()["data"].toObject()["endfaces"].toArray();
}

// A missing level gives an empty object, not an error, so a check that a key is absent should
// stand beside one that finds something.
QJsonObject image(const QJsonObject& face, const char* magnification, const char* kind)
{
    return face["images"].toObject()[magnification].toObject()[kind].toObject();
}

// Each test gets its own model with the three-face reply already processed, so the texts one test
// rewrites do not reach the next.
class ResultJson : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes the framework skip the test body, which would otherwise work
        // on an empty model.
        ASSERT_TRUE(api.processResult(fixture::toBytes(fixture::threeFaceReply())));
    }
    // Builds the served text and parses it again; the defaults suit tests that are only about the
    // low magnification names.
    QJsonObject build(const QStringList& lowMag, bool details = false,
                      const QStringList& fibres = kFibres, const QStringList& overlays = kOverlays)
    {
        return parse(api.buildResultJson(lowMag, fibres, overlays, "/reports/t1.pdf", details));
    }
    RavlinAPI api;
};

TEST_F(ResultJson, InfoHoldsTheModelsNamesAndTheSevenTexts)
{
    api.decodeTip(R"({"success":true,"result":{"partNumber":"TIP-LC"}})");
    api.decodeSelectedConnector(R"({"success":true,"result":{"name":"LC duplex","index":1}})");
    api.decodeSelectedProfile(R"({"success":true,"result":{"name":"IEC UPC","index":2}})");
    // Six texts are given for seven places; the missing last one must become an empty "Notes", not
    // an absent key. The three names decoded above have to be set before this call, which copies
    // them into the "info".
    api.setResultInfo({"Acme", "T-7", "PN-1", "SN-2", "Fibre 3", "Bench 4"});  // no notes

    const QByteArray text = api.read(&RavlinAPI::resultJson);
    // The "info" goes into both stored texts, so a later rebuild from the original still has it.
    EXPECT_EQ(api.read(&RavlinAPI::resultJsonOriginal), text);
    const QJsonObject doc = parse(text);
    // Comparing the whole object also catches a key too many.
    EXPECT_EQ(doc["result"].toObject()["info"].toObject(),
              (QJsonObject{{"Tipname", "TIP-LC"}, {"Connector", "LC duplex"},
                           {"Profile", "IEC UPC"}, {"Customer", "Acme"}, {"TestID", "T-7"},
                           {"PartNumber", "PN-1"}, {"SerialNumber", "SN-2"},
                           {"FiberName", "Fibre 3"}, {"Station", "Bench 4"}, {"Notes", ""}}));
    // The rest of the reply stays, written indented with sorted keys.
    EXPECT_EQ(endFacesOf(doc), endFacesOf(fixture::threeFaceReply()));
    EXPECT_TRUE(text.startsWith("{\n    \"result\": {\n"));

    // A stored error text gives a document with only the "info".
    api.write(&RavlinAPI::resultJson, QByteArray("Test failed on the instrument"));
    // Only the served text was replaced by the error, and the original then holds nothing but the
    // "info": the call starts from the served text and writes both.
    api.setResultInfo({"A"});
    const QJsonObject only = parse(api.read(&RavlinAPI::resultJsonOriginal));
    EXPECT_EQ(only.keys(), QStringList{"result"});
    EXPECT_EQ(only["result"].toObject().keys(), QStringList{"info"});
}

TEST_F(ResultJson, SharedConnectorImageIsNamedOnceAndEndFacesKeepTheirLowMag)
{
    // The same name twice means that the faces share one low magnification picture, which is then
    // filed under the connector image.
    const QJsonObject doc = build({"a.png", "a.png"});
    const QJsonObject connector =
        doc["result"].toObject()["data"].toObject()["connectorImage"].toObject();
    EXPECT_EQ(connector["image"].toString(), "a.png");
    EXPECT_EQ(connector["encoding"].toString(), "png");
    // The file name takes the place of the embedded picture, while the stated size stays.
    EXPECT_FALSE(connector.contains("dataBase64"));
    EXPECT_EQ(connector["width"].toInt(), 8);

    const QJsonArray original = endFacesOf(fixture::threeFaceReply());
    const QJsonArray faces = endFacesOf(doc);
    // Positions 0 and 2 are the tested faces; the one between them is ignored.
    for (int i : {0, 2})
        EXPECT_EQ(faces[i].toObject()["images"].toObject()["lowMag"],
                  original[i].toObject()["images"].toObject()["lowMag"]);
}

TEST_F(ResultJson, OwnLowMagImagesAreNamedInTurnWithoutTheirOverlays)
{
    // Different names mean that each tested face has its own low magnification picture.
    const QJsonObject doc = build({"a.png", "b.png"});
    const QJsonArray faces = endFacesOf(doc);
    EXPECT_EQ(image(faces[0].toObject(), "lowMag", "fiberImage")["image"].toString(), "a.png");
    // Low magnification names are handed out in turn to the tested faces, so the third face takes
    // the second name. The high magnification lists go by position instead, where the same face
    // takes the third.
    EXPECT_EQ(image(faces[2].toObject(), "lowMag", "fiberImage")["image"].toString(), "b.png");
    for (int i : {0, 2}) {
        const QJsonObject low = faces[i].toObject()["images"].toObject()["lowMag"].toObject();
        EXPECT_FALSE(low.contains("overlaysImage"));
        EXPECT_FALSE(low["fiberImage"].toObject().contains("dataBase64"));
        EXPECT_EQ(low["fiberImage"].toObject()["width"].toInt(), 640);
    }
    // The connector image keeps its picture.
    EXPECT_TRUE(doc["result"].toObject()["data"].toObject()["connectorImage"].toObject()
                    .contains("dataBase64"));
}

TEST_F(ResultJson, EndFacesTakeTheNamesFiledForTheirPlace)
{
    const QJsonObject doc = build({"a.png", "b.png"});
    const QJsonArray faces = endFacesOf(doc);
    const QJsonArray original = endFacesOf(fixture::threeFaceReply());

    // The ignored end face between the two is left as it came ...
    EXPECT_EQ(faces[1], original[1]);
    // ... and the third one gets the names filed for position 3.
    const QJsonObject third = faces[2].toObject();
    EXPECT_EQ(image(third, "highMag", "fiberImage")["image"].toString(), "hi-3.png");
    EXPECT_EQ(image(third, "highMag", "overlaysImage")["image"].toString(), "ov-3.png");

    const QJsonObject first = faces[0].toObject();
    const QJsonObject fibre = image(first, "highMag", "fiberImage");
    EXPECT_EQ(fibre["image"].toString(), "hi-1.png");
    EXPECT_EQ(fibre["encoding"].toString(), "png");
    EXPECT_EQ(fibre["width"].toInt(), 1280);
    EXPECT_FALSE(fibre.contains("dataBase64"));
    const QJsonObject overlay = image(first, "highMag", "overlaysImage");
    EXPECT_EQ(overlay["image"].toString(), "ov-1.png");
    // The overlay size is replaced by a fixed text. QJsonValue compares types too, so the number
    // 513 would not match.
    EXPECT_EQ(overlay["width"], QJsonValue("513"));
    EXPECT_EQ(overlay["height"], QJsonValue("513"));
}

TEST_F(ResultJson, EncodingFollowsTheSavedFileAndShortListsGiveEmptyNames)
{
    // One low magnification name, one fibre name and no overlay names, for two tested faces. A
    // single name is not taken as shared, so the first face gets it, and the upper-case suffix
    // must come out as "jpeg".
    const QJsonObject doc = build({"low.JPEG"}, false, {"hi-1.jpeg"}, {});
    const QJsonArray faces = endFacesOf(doc);
    const QJsonObject first = faces[0].toObject();
    EXPECT_EQ(image(first, "highMag", "fiberImage")["encoding"].toString(), "jpeg");
    EXPECT_EQ(image(first, "lowMag", "fiberImage")["encoding"].toString(), "jpeg");
    EXPECT_EQ(image(first, "highMag", "overlaysImage")["image"].toString(), "");
    const QJsonObject third = faces[2].toObject();
    EXPECT_EQ(image(third, "highMag", "fiberImage")["image"].toString(), "");
    EXPECT_EQ(image(third, "lowMag", "fiberImage")["image"].toString(), "");
    // The embedded picture is dropped even when there is no file name to put in its place.
    EXPECT_FALSE(image(third, "highMag", "fiberImage").contains("dataBase64"));
}

TEST_F(ResultJson, DetailsAreServedOnlyWhenAskedAndNeverTheFeatureMap)
{
    for (bool details : {false, true}) {
        const QJsonArray faces = endFacesOf(build({"a.png", "b.png"}, details));
        for (int i : {0, 2}) {
            const QJsonObject face = faces[i].toObject();
            EXPECT_EQ(face.contains("inspectionDetails"), details) << i;
            if (details) {
                const QJsonObject d = face["inspectionDetails"].toObject();
                // The map is left out even when details are asked for, while the defects and
                // scratches keep their fixture counts of two and one.
                EXPECT_FALSE(d.contains("featureMap"));
                EXPECT_EQ(d["defects"].toArray().size(), 2);
                EXPECT_EQ(d["scratches"].toArray().size(), 1);
            }
        }
    }
}

TEST_F(ResultJson, ReportIsAlwaysNamedAndTheOutputRepeats)
{
    const QByteArray once = api.buildResultJson({"a.png", "b.png"}, kFibres, kOverlays, "", true);
    // The built text is not only returned but also becomes the served one.
    EXPECT_EQ(api.read(&RavlinAPI::resultJson), once);
    // Repeating the call works because it starts from the original text; starting from the first
    // output would find pictures already replaced by names.
    const QByteArray twice = api.buildResultJson({"a.png", "b.png"}, kFibres, kOverlays, "", true);
    EXPECT_EQ(once, twice);
    EXPECT_TRUE(parse(once)["result"].toObject().contains("report"));
    // An empty path must give an empty text. A missing key would compare as undefined and fail
    // here.
    EXPECT_EQ(parse(once)["result"].toObject()["report"], QJsonValue(""));
    EXPECT_TRUE(once.startsWith("{\n    \"result\": {\n"));

    // Built from the text as received, not from the rewritten one.
    const QJsonObject other = build({"x.png", "x.png"});
    EXPECT_EQ(image(endFacesOf(other)[0].toObject(), "highMag", "fiberImage")["image"].toString(),
              "hi-1.png");
    // The earlier builds removed this overlay from their output, so finding its picture again
    // shows that the original was left unchanged.
    EXPECT_TRUE(image(endFacesOf(other)[0].toObject(), "lowMag", "overlaysImage").contains("dataBase64"));

    // An error text in place of the result still gives "data" and "report".
    api.write(&RavlinAPI::resultJsonOriginal, QByteArray("Test failed"));
    // With text that is not JSON the result is built from nothing: no end faces, but a report and
    // a named connector image.
    const QJsonObject bare = build({"c.png", "c.png"});
    EXPECT_EQ(bare.keys(), QStringList{"result"});
    const QJsonObject result = bare["result"].toObject();
    EXPECT_EQ(result["report"].toString(), "/reports/t1.pdf");
    EXPECT_EQ(result["data"].toObject()["endfaces"].toArray().size(), 0);
    EXPECT_EQ(result["data"].toObject()["connectorImage"].toObject()["image"].toString(), "c.png");
}

TEST(ResultFile, MissingFileKeepsTheTextsAndASavedFileAnnouncesItsInfo)
{
    RavlinAPI api;
    api.write(&RavlinAPI::resultJson, QByteArray("served"));
    api.write(&RavlinAPI::resultJsonOriginal, QByteArray("original"));
    // A file that cannot be found must fail before either stored text is touched.
    EXPECT_FALSE(api.loadResultFile(QDir::current().filePath("no-such-result.json")));
    EXPECT_EQ(api.read(&RavlinAPI::resultJson), "served");
    EXPECT_EQ(api.read(&RavlinAPI::resultJsonOriginal), "original");

    // A file written as the main window writes it: the reply with its "info".
    api.processResult(fixture::toBytes(fixture::threeFaceReply()));
    api.setResultInfo({"Acme", "T-7", "PN-1", "SN-2", "Fibre 3", "Bench 4", "cleaned twice"});
    const QByteArray saved = api.read(&RavlinAPI::resultJson);
    QFile file("saved-result.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(saved);
    // Closing flushes the bytes, so the reader below finds the whole text in the file.
    file.close();

    // A second model, so that nothing decoded while writing the file can pass for something read
    // from it.
    RavlinAPI reader;
    fixture::SignalLog log(reader);
    // The caller raises this flag before loading and lowers it afterwards; the log has to be
    // connected before the load too, since the signals come during it.
    reader.write(&RavlinAPI::loadingSavedResult, true);
    EXPECT_TRUE(reader.loadResultFile("saved-result.json"));
    reader.write(&RavlinAPI::loadingSavedResult, false);
    EXPECT_EQ(reader.read(&RavlinAPI::resultJsonOriginal), saved);
    // The end faces are announced first, in order, and the seven texts follow in the order
    // setResultInfo takes them.
    EXPECT_EQ(log.lines, (QStringList{"endFace 1 fail", "endFace 2 ignored", "endFace 3 pass",
                                      "dutInfo Acme|T-7|PN-1|SN-2|Fibre 3|Bench 4|cleaned twice"}));

    // A saved file that is not a test result.
    QFile other("not-a-result.json");
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // Valid JSON that reports success but has no "data", so being parseable is not enough to be
    // accepted.
    other.write(R"({"success": true, "result": {"status": "pass"}})");
    other.close();
    EXPECT_FALSE(reader.loadResultFile("not-a-result.json"));
    // The refused file still clears the three end faces loaded before, unlike the missing file
    // above, which changed nothing that is checked.
    EXPECT_EQ(reader.read(&RavlinAPI::endFaceCount), 0);
}

} // namespace
