// The reply decoders: the members each sets, the defaults of missing keys and
// bodies that are not JSON, the signals each emits, and the readers of the
// last result.
#include "InstrumentFixture.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace {

QString b(bool v) { return v ? "1" : "0"; }

// One row of the decoder table: a reply, the function that decodes it, and the member texts and
// signal lines expected after the full reply and after an empty one.
struct DecoderCase {
    const char* name;
    // A pointer to member lets one loop call decoders of the same signature; a decoder with other
    // parameters cannot have a row here.
    void (RavlinAPI::*decode)(QByteArray);
    const char* fullReply;
    // The members the decoder writes, as one text.
    QString (*members)(const RavlinAPI&);
    // Joining the members into one text makes a mismatch show all of them at once.
    QString fullMembers;
    QStringList fullSignals;
    QString emptyMembers;   // after "{}" and after a body that is not JSON
    // Often not empty: a decoder that announces its members does so for defaults too, such as "tip
    // " with no part number.
    QStringList emptySignals;
};

// The empty body is decoded by the same object after the full one, so the empty texts prove that
// old values are overwritten, not merely unset. A list entry without an index counts as 0, hence
// "4,0" for the connectors. The pan range moves one step inward and drops the fraction: -100 and
// 5000.7 give -99 and 4999, and missing keys, read as 0, give 1 and -1. Rows that start with a
// flag show the success member first; it becomes 0 when the key is missing.
const DecoderCase kDecoders[] = {
    {"asset", &RavlinAPI::decodeAssetInfo,
     R"({"success":true,"result":{"model":"RV-2","serialNo":"S17","swVersion":"4.1"}})",
     [](const RavlinAPI& a) { return QStringList{b(a.success), a.model, a.serialNo, a.swVersion}.join('|'); },
     "1|RV-2|S17|4.1", {"asset RV-2 S17 4.1"}, "0|||", {"asset   "}},
    {"selectedConnector", &RavlinAPI::decodeSelectedConnector,
     R"({"success":true,"result":{"name":"LC","index":4}})",
     [](const RavlinAPI& a) { return QStringList{b(a.success), a.selectedConnectorName, QString::number(a.selectedConnectorIndex)}.join('|'); },
     "1|LC|4", {"selectedConnector LC"}, "0||0", {"selectedConnector "}},
    {"connectors", &RavlinAPI::decodeConnectors,
     R"({"success":true,"result":[{"name":"LC","index":4},{"name":"SC"}]})",
     [](const RavlinAPI& a) { return QStringList{b(a.success), a.connectorNames.join(','), a.connectorIndices.join(',')}.join('|'); },
     "1|LC,SC|4,0", {"connectors LC,SC 4,0"}, "0||", {"connectors  "}},
    {"profiles", &RavlinAPI::decodeProfiles,
     R"({"success":true,"result":[{"name":"IEC-UPC","index":2},{"name":"IEC-APC","index":3}]})",
     [](const RavlinAPI& a) { return QStringList{b(a.success), a.profileNames.join(','), a.profileIndices.join(',')}.join('|'); },
     "1|IEC-UPC,IEC-APC|2,3", {"profiles IEC-UPC,IEC-APC 2,3"}, "0||", {"profiles  "}},
    {"selectedProfile", &RavlinAPI::decodeSelectedProfile,
     R"({"success":true,"result":{"name":"IEC-UPC","index":2}})",
     [](const RavlinAPI& a) { return QStringList{b(a.success), a.selectedProfileName, QString::number(a.selectedProfileIndex)}.join('|'); },
     "1|IEC-UPC|2", {"selectedProfile IEC-UPC"}, "0||0", {"selectedProfile "}},
    {"tip", &RavlinAPI::decodeTip, R"({"success":true,"result":{"partNumber":"TIP-LC-M"}})",
     [](const RavlinAPI& a) { return QStringList{b(a.success), a.partNumber}.join('|'); },
     "1|TIP-LC-M", {"tip TIP-LC-M"}, "0|", {"tip "}},
    {"panRange", &RavlinAPI::decodePanRange,
     R"({"success":true,"result":{"min":{"steps":-100},"max":{"steps":5000.7}}})",
     [](const RavlinAPI& a) { return QStringList{b(a.success), QString::number(a.panMinimum), QString::number(a.panMaximum)}.join('|'); },
     "1|-99|4999", {"panRange -99 4999"}, "0|1|-1", {"panRange 1 -1"}},
    {"panPosition", &RavlinAPI::decodePanPosition, R"({"success":true,"result":{"steps":1234.5}})",
     [](const RavlinAPI& a) { return QStringList{b(a.success), QString::number(a.panPosition)}.join('|'); },
     "1|1234.5", {}, "0|0", {}},
    {"focusPosition", &RavlinAPI::decodeFocusPosition, R"({"success":true,"result":{"steps":777}})",
     [](const RavlinAPI& a) { return QStringList{b(a.success), QString::number(a.focusPosition)}.join('|'); },
     "1|777", {}, "0|0", {}},
    {"state", &RavlinAPI::decodeState,
     R"({"success":true,"result":{"state":"testing","busyCode":"autoFocusing","hasAppError":true,"isTipAttached":true}})",
     [](const RavlinAPI& a) { return QStringList{b(a.success), a.state, a.busyCode, b(a.hasAppError), b(a.isTipAttached), a.errorCode}.join('|'); },
     // A failed reply keeps the last state and reads only the error code.
     "1|testing|autoFocusing|1|1|", {}, "0|testing|autoFocusing|1|1|", {}},
    {"status", &RavlinAPI::decodeStatus, R"({"success":true,"result":{"hasCrashLog":true}})",
     [](const RavlinAPI& a) { return QStringList{b(a.success), b(a.hasCrashLog)}.join('|'); },
     "1|1", {}, "0|0", {}},
    {"appError", &RavlinAPI::decodeAppError, R"({"success":true,"result":"Lamp failure"})",
     [](const RavlinAPI& a) { return QStringList{b(a.success), a.appErrorText}.join('|'); },
     "1|Lamp failure", {"error Lamp failure"}, "0|", {"error "}},
    {"firmwareStatus", &RavlinAPI::decodeFirmwareStatus, R"({"progress":42})",
     [](const RavlinAPI& a) { return QString::number(a.firmwareProgress); },
     "42", {"progress 42"}, "0", {"progress 0"}},
    {"firmwareUpgrade", &RavlinAPI::decodeFirmwareUpgrade, R"({"availableVersion":"5.0.2"})",
     [](const RavlinAPI& a) { return a.availableVersion; }, "5.0.2", {}, "", {}},
    {"fileList", &RavlinAPI::decodeFileList,
     R"({"subDirs":[{"files":[{"fileUri":"/d/a.log"},{"fileUri":"/d/b.log"}]},{"files":[{"fileUri":"/e/c.tgz"}]}]})",
     [](const RavlinAPI& a) { return a.fileUris.join(','); }, "/d/a.log,/d/b.log,/e/c.tgz", {}, "", {}},
    {"diagnostics", &RavlinAPI::decodeDiagnostics, R"({"success":true})",
     [](const RavlinAPI& a) { return b(a.success); }, "1", {}, "0", {}},
    {"success", &RavlinAPI::decodeSuccess, R"({"success":false,"errorCode":"MOTOR_STALL"})",
     [](const RavlinAPI& a) { return QStringList{b(a.success), a.errorCode}.join('|'); },
     "0|MOTOR_STALL", {}, "0|", {}},
};

TEST(ReplyDecoders, EachReplySetsItsMembersAndMissingKeysGiveDefaults)
{
    for (const DecoderCase& c : kDecoders) {
        // One body is valid JSON without keys, the other is not JSON at all; both must end in the
        // same defaults.
        for (const QByteArray& empty : {QByteArray("{}"), QByteArray("<html>gateway</html>")}) {
            SCOPED_TRACE(std::string(c.name) + " then " + empty.toStdString());
            // A new model for each body, so the second round does not depend on what the first
            // left behind.
            RavlinAPI api;
            fixture::SignalLog log(api);
            (api.*c.decode)(c.fullReply);
            EXPECT_EQ(c.members(api), c.fullMembers);
            EXPECT_EQ(log.lines, c.fullSignals);
            // Cleared so that the next comparison sees only the signals of the empty body.
            log.lines.clear();
            (api.*c.decode)(empty);
            EXPECT_EQ(c.members(api), c.emptyMembers);
            EXPECT_EQ(log.lines, c.emptySignals);
        }
    }
}

TEST(ReplyDecoders, ModelStartsWithTheInstrumentDefaults)
{
    const RavlinAPI api;
    EXPECT_EQ(api.state, "live");
    EXPECT_EQ(api.busyCode, "none");
    // A new model counts as successful, whereas a reply without the success key turns the flag
    // off.
    EXPECT_TRUE(api.success);
    EXPECT_EQ(api.panMinimum, 0);
    // These limits hold until a pan range is decoded; any such reply replaces them, even one
    // without limits, which gives 1 and -1.
    EXPECT_EQ(api.panMaximum, 300000);
    EXPECT_EQ(api.focusMinimum, 10);
    EXPECT_EQ(api.focusMaximum, 270000);
    EXPECT_EQ(api.endFaceCount, 0);
    EXPECT_TRUE(api.endFaces.empty());
    EXPECT_TRUE(api.connectorImage.isNull());
    EXPECT_FALSE(api.loadingSavedResult);
}

TEST(ReplyDecoders, PanRangeKeepsOneStepInsideEachEnd)
{
    struct Case { double min, max; int wantMin, wantMax; };
    // One step is added or taken before the fraction is dropped: 0.5 becomes 1.5 and then 1, and
    // 300.9 becomes 299.9 and then 299. The -0.5 shows the order, as 0.5 ends as 0, while cutting
    // toward zero first would give 1. The 1e12 must stop at the largest int instead of
    // overflowing.
    for (const Case& c : {Case{0, 300, 1, 299}, Case{0.5, 300.9, 1, 299}, Case{-0.5, 1e12, 0, 2147483647}}) {
        RavlinAPI api;
        fixture::SignalLog log(api);
        api.decodePanRange(fixture::toBytes(
            {{"success", true},
             {"result", QJsonObject{{"min", QJsonObject{{"steps", c.min}}},
                                    {"max", QJsonObject{{"steps", c.max}}}}}}));
        EXPECT_EQ(api.read(&RavlinAPI::panMinimum), c.wantMin) << c.min;
        EXPECT_EQ(api.read(&RavlinAPI::panMaximum), c.wantMax) << c.max;
        // The signal has to carry the corrected limits, the same numbers as the members, and is
        // sent once.
        EXPECT_EQ(log.lines, QStringList{QString("panRange %1 %2").arg(c.wantMin).arg(c.wantMax)});
    }
}

TEST(ReplyDecoders, ShorterConnectorListReplacesTheLongerOne)
{
    RavlinAPI api;
    api.decodeConnectors(R"({"success":true,"result":[{"name":"LC","index":1},{"name":"SC","index":2}]})");
    // The second list is shorter on purpose: a decoder that wrote over the entries in place would
    // leave "SC" behind.
    api.decodeConnectors(R"({"success":true,"result":[{"name":"MPO","index":7}]})");
    EXPECT_EQ(api.connectorNames, QStringList{"MPO"});
    // Indices are kept as text, parallel to the names, so both lists must always have the same
    // length.
    EXPECT_EQ(api.connectorIndices, QStringList{"7"});
}

TEST(ReplyDecoders, FailedStateReplyLeavesTheResetStateAndTheErrorCode)
{
    RavlinAPI api;
    // Moves every member checked below away from its default, so that the reset has something to
    // undo.
    api.decodeState(R"({"success":true,"result":{"state":"testing","busyCode":"autoFocusing","hasAppError":true,"isTipAttached":true}})");
    // A failed reply does not touch the state, so the caller has to reset first; without this call
    // "testing" and both flags would survive the failure.
    api.resetState();
    api.decodeState(R"({"success":false,"errorCode":"SCPI_CONNECT_ERROR"})");
    EXPECT_FALSE(api.success);
    EXPECT_EQ(api.state, "live");
    EXPECT_EQ(api.busyCode, "none");
    EXPECT_FALSE(api.hasAppError);
    EXPECT_FALSE(api.isTipAttached);
    EXPECT_EQ(api.errorCode, "SCPI_CONNECT_ERROR");

    // The next good reply clears the error code through the reset.
    api.resetState();
    api.decodeState(R"({"success":true,"result":{"state":"tested","busyCode":"none"}})");
    EXPECT_EQ(api.errorCode, "");
    EXPECT_EQ(api.state, "tested");
}

TEST(ReplyDecoders, FirmwareProgressIsAnnouncedWithoutSuccess)
{
    RavlinAPI api;
    fixture::SignalLog log(api);
    // The body has no success key, and the progress must be announced all the same.
    api.decodeFirmwareStatus(R"({"progress": 100})");
    EXPECT_EQ(log.lines, QStringList{"progress 100"});
    EXPECT_EQ(api.firmwareProgress, 100);
}

TEST(ReplyDecoders, ReadersOfTheLastResult)
{
    RavlinAPI api;
    QJsonObject reply = fixture::threeFaceReply();
    // The JSON getters return copies, so each level is taken out, changed and then put back from
    // the inside outwards; leaving out one assignment would lose the added face.
    QJsonObject result = reply["result"].toObject();
    QJsonObject data = result["data"].toObject();
    QJsonArray faces = data["endfaces"].toArray();
    // The fourth face differs from a failed one only in the case of its status, which is what the
    // check of index 3 relies on.
    faces.append(fixture::testedEndFace("FAIL", 80));
    data["endfaces"] = faces;
    result["data"] = data;
    reply["result"] = result;
    // The readers below would have nothing to read after a failed decode, so the test stops here
    // in that case.
    ASSERT_TRUE(api.processResult(fixture::toBytes(reply)));

    // Status "fail" exactly: not "FAIL", "ignored" or "pass".
    EXPECT_TRUE(api.isFiberFail(0));
    EXPECT_FALSE(api.isFiberFail(1));
    EXPECT_FALSE(api.isFiberFail(2));
    EXPECT_FALSE(api.isFiberFail(3));
    EXPECT_FALSE(api.isFiberFail(4));  // beyond the result
    EXPECT_FALSE(api.isFiberFail(-1));

    // For a failed face the fixture lets zone 0 fail on scratches only and zone 1 on defects, so
    // these three checks tell both the zone and the flag apart.
    EXPECT_TRUE(api.zonePassesDefects(0, 0));
    EXPECT_FALSE(api.zonePassesDefects(0, 1));
    EXPECT_FALSE(api.zonePassesScratches(0, 0));
    EXPECT_TRUE(api.zonePassesScratches(2, 0));
    // An absent zone counts as not passing, although the reply did contain zones for this face.
    EXPECT_FALSE(api.zonePassesDefects(1, 0));  // the ignored end face has no zones

    const QImage connector = api.getEndFaceImage(0, 2, 0);
    ASSERT_FALSE(connector.isNull());
    EXPECT_EQ(connector, api.connectorImage);
    // With 2 or 7 as second argument the connector image is returned and the other two arguments
    // do not matter: even end face 99 gives it.
    EXPECT_EQ(api.getEndFaceImage(99, 7, 5), connector);
    EXPECT_EQ(qGray(api.getEndFaceImage(0, 1, 0).pixel(4, 4)), 40);  // high mag fibre
    // The face was built with grey 60, and its low magnification picture is ten levels brighter.
    EXPECT_EQ(qGray(api.getEndFaceImage(2, 0, 0).pixel(4, 4)), 70);  // low mag fibre
    // The size is that of the decoded picture, not the 1280 x 960 stated in the reply.
    EXPECT_EQ(api.getEndFaceImage(0, 1, 1).size(), QSize(8, 8));    // the overlay drawn
    // The reply carries pictures for this face too; its status alone keeps them out.
    EXPECT_TRUE(api.getEndFaceImage(1, 1, 0).isNull());              // ignored
    EXPECT_TRUE(api.getEndFaceImage(0, 1, 2).isNull());              // third slot
}

} // namespace
