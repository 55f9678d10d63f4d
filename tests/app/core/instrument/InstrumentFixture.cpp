/*
 * Builds instrument replies as Qt JSON objects, from picture bytes up to a whole reply, so that
 * tests can check decoded values against known inputs. Pictures become Base64 text, are wrapped in
 * image objects and placed in end faces; the end faces go into a result, the result into a reply,
 * and toBytes turns that into text. The builders share no state, so equal arguments give equal
 * objects. SignalLog works in the other direction: it connects to a RavlinAPI and writes down what
 * that object emits, in the order of emission.
 */
#include "InstrumentFixture.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

namespace fixture {

QString pngBase64(int grey)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(qRgb(grey, grey, grey));
    // Only the corner is red, so a test that samples pixel (4, 4) reads back exactly the grey
    // level passed in; PNG is lossless.
    image.setPixel(0, 0, qRgb(255, 0, 0));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format has to be named because a buffer has no file suffix to take it from.
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

QByteArray overlaySvg()
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\" viewBox=\"0 0 8 8\">"
           "<circle cx=\"4\" cy=\"4\" r=\"3\" fill=\"none\" stroke=\"red\"/>"
           "<line x1=\"0\" y1=\"0\" x2=\"8\" y2=\"8\" stroke=\"lime\"/></svg>";
}

QString runLengthBase64(const std::vector<std::array<int, 3>>& records)
{
    QByteArray bytes;
    for (const auto& r : records) {
        bytes.append(char(r[0]));
        bytes.append(char(r[1]));
        // The count takes two bytes, low byte first: 300 is written as 44, 1. With the two values
        // a record is four bytes long, and a count above 65535 would lose its upper bits.
        bytes.append(char(r[2] & 0xff));
        bytes.append(char((r[2] >> 8) & 0xff));
    }
    return QString::fromLatin1(bytes.toBase64());
}

QString featureMapBase64()
{
    // The counts must add up to the pixels of the map: 100 + 100 + 56 = 256 = 16 x 16. Change the
    // width or height in testedEndFace and these have to change too.
    return runLengthBase64({{1, 0, 100}, {2, 0, 100}, {0, 0, 56}});
}

QJsonObject imageObject(const QString& base64, const QString& encoding, int width, int height)
{
    // The size is what the reply claims, not a measurement: the end faces state 1280 x 960 for a
    // picture of 8 x 8.
    return {{"dataBase64", base64}, {"encoding", encoding}, {"width", width}, {"height", height}};
}

QJsonObject testedEndFace(const QString& status, int grey, double outerDiameter)
{
    const QString svg = QString::fromLatin1(overlaySvg().toBase64());
    // Low magnification is ten grey levels brighter, so a test can tell which picture it was
    // given: grey 60 gives 60 for highMag and 70 for lowMag.
    const QJsonObject images{
        {"highMag", QJsonObject{{"fiberImage", imageObject(pngBase64(grey), "png", 1280, 960)},
                                {"overlaysImage", imageObject(svg, "svg", 1280, 960)}}},
        {"lowMag", QJsonObject{{"fiberImage", imageObject(pngBase64(grey + 10), "png", 640, 480)},
                               {"overlaysImage", imageObject(svg, "svg", 640, 480)}}}};
    // Any status other than exactly "pass" makes the first zone fail on scratches and the second
    // on defects, so a reader that mixes up the zones or the two flags is noticed.
    const QJsonArray zones{
        QJsonObject{{"name", "Core"}, {"innerDiameterUM", 0}, {"outerDiameterUM", 25},
                    {"passesAll", status == "pass"}, {"passesDefects", true},
                    {"passesScratches", status == "pass"}},
        QJsonObject{{"name", "Cladding"}, {"innerDiameterUM", 25},
                    {"outerDiameterUM", outerDiameter}, {"passesAll", true},
                    {"passesDefects", status == "pass"}, {"passesScratches", true}}};
    const QJsonArray defects{
        QJsonObject{{"kind", "dirt"}, {"label", 3}, {"passes", true}, {"diameterUM", 4.5},
                    {"areaUM2", 15.9}, {"minRadiusUM", 10}, {"maxRadiusUM", 14.5},
                    {"xCentroidUM", -3.25}, {"yCentroidUM", 12}},
        QJsonObject{{"kind", "pit"}, {"label", 1234567}, {"passes", false}, {"diameterUM", 2},
                    {"areaUM2", 3.1}, {"minRadiusUM", 30}, {"maxRadiusUM", 31},
                    {"xCentroidUM", 20}, {"yCentroidUM", -5}}};
    // Here "passes" is the text "true", while the defects above carry a boolean.
    const QJsonArray scratches{
        QJsonObject{{"passes", "true"}, {"polarity", "light"}, {"minRadiusUM", 5},
                    {"maxRadiusUM", 40}, {"x1UM", -10}, {"y1UM", 2}, {"x2UM", 30}, {"y2UM", 8},
                    {"widthUM", 1.5}, {"lengthUM", 40.4}, {"quality", 7},
                    {"intersectsCore", true}, {"zones", "A,B"}}};
    const QJsonObject details{
        {"defects", defects}, {"scratches", scratches}, {"claddingDiamUM", 124.8},
        {"featureMap", QJsonObject{{"dataBase64", featureMapBase64()}, {"width", 16},
                                   {"height", 16}, {"umPerPixel", 0.45},
                                   {"fiberCenterXPix", 7.5}, {"fiberCenterYPix", 8.25}}}};
    return {{"status", status},
            {"images", images},
            {"overallEvaluationResult",
             QJsonObject{{"passesAll", status == "pass"}, {"passesCoreSaturation", true},
                         {"passesEpoxyRingGap", status == "pass"}, {"zones", zones}}},
            {"inspectionDetails", details},
            {"columnPos", 2},
            {"rowPos", 1},
            {"focusQuality", 87}};
}

QJsonObject untestedEndFace(const QString& status)
{
    // The face keeps its images, zones and details, so a decoder that shows none of them must have
    // decided by the status.
    QJsonObject face = testedEndFace(status, 90);
    // An empty status stands for a reply without the key, which differs from a key holding empty
    // text.
    if (status.isEmpty())
        face.remove("status");
    return face;
}

QJsonObject resultObject(const QJsonArray& endFaces)
{
    return {{"status", "fail"},
            {"comment", "three fibres"},
            {"geoLocation", QJsonObject{{"latitude", 47.5}, {"longitude", 8.25}}},
            {"data", QJsonObject{{"connectorImage", imageObject(pngBase64(200), "png", 8, 8)},
                                 {"endfaces", endFaces}}}};
}

QJsonObject threeFaceReply()
{
    // Grey levels 40 and 60 mark the tested faces; the ignored one between them has 90.
    return {{"success", true},
            {"result", resultObject({testedEndFace("fail", 40), untestedEndFace("ignored"),
                                     testedEndFace("pass", 60)})}};
}

QByteArray toBytes(const QJsonObject& object)
{
    // QJsonObject keeps its keys sorted, so equal objects give equal bytes and tests may compare
    // whole texts.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The lambdas hold this object's address and have no receiver object, so they run directly on the
// emitting thread. The log must stay alive and in place for as long as the api can emit.
SignalLog::SignalLog(RavlinAPI& api)
{
    QObject::connect(&api, &RavlinAPI::sigEndFace, [this](RavlinAPI::EndFace* face, int n) {
        endFaces.push_back(face);
        // The status is copied into the line at once; the pointer kept above is not owned and does
        // not keep the record alive.
        lines << QString("endFace %1 %2").arg(n).arg(face->status);
    });
    QObject::connect(&api, &RavlinAPI::sigTipChanged,
                     [this](QString p) { lines << "tip " + p; });
    QObject::connect(&api, &RavlinAPI::sigProfiles, [this](QStringList n, QStringList i) {
        // Empty lists still leave both separators, so the line ends in two spaces, as the decoder
        // table expects.
        lines << "profiles " + n.join(',') + " " + i.join(',');
    });
    QObject::connect(&api, &RavlinAPI::sigSelectedProfile,
                     [this](QString n) { lines << "selectedProfile " + n; });
    QObject::connect(&api, &RavlinAPI::sigConnectors, [this](QStringList n, QStringList i) {
        lines << "connectors " + n.join(',') + " " + i.join(',');
    });
    QObject::connect(&api, &RavlinAPI::sigSelectedConnector,
                     [this](QString n) { lines << "selectedConnector " + n; });
    QObject::connect(&api, &RavlinAPI::sigSetPanRange,
                     [this](int a, int b) { lines << QString("panRange %1 %2").arg(a).arg(b); });
    QObject::connect(&api, &RavlinAPI::sigAssetInfo, [this](QString m, QString s, QString v) {
        lines << QString("asset %1 %2 %3").arg(m, s, v);
    });
    QObject::connect(&api, &RavlinAPI::sigErrorResult,
                     [this](QString t) { lines << "error " + t; });
    QObject::connect(&api, &RavlinAPI::sigFirmWareProgress,
                     [this](int p) { lines << QString("progress %1").arg(p); });
    QObject::connect(&api, &RavlinAPI::sigDUTInfo,
                     [this](QStringList t) { lines << "dutInfo " + t.join('|'); });
}

} // namespace fixture
