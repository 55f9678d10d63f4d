#include "InstrumentApi.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace zh::sim::instrument {

namespace {

// A grey picture with a darker disc of radius (pixels) in its middle; a
// quarter of the width and height when radius is 0.
QString pngBase64(int width, int height, int grey, double radius = 0)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(grey, grey, grey));
    QPainter painter(&picture);
    painter.setBrush(QColor(grey / 2, grey / 2, grey / 2));
    painter.drawEllipse(QPointF(width / 2.0, height / 2.0), radius > 0 ? radius : width / 4.0,
                        radius > 0 ? radius : height / 4.0);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

QString overlayBase64(int width, int height)
{
    const QByteArray svg = QStringLiteral(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
        "<circle cx=\"%3\" cy=\"%4\" r=\"%5\" fill=\"none\" stroke=\"#00ff00\"/>"
        "<line x1=\"2\" y1=\"2\" x2=\"%6\" y2=\"%7\" stroke=\"#ff0000\"/></svg>")
        .arg(width).arg(height).arg(width / 2).arg(height / 2).arg(width / 3)
        .arg(width - 2).arg(height - 2).toUtf8();
    return QString::fromLatin1(svg.toBase64());
}

QJsonObject image(const QString& base64, const QString& encoding, int width, int height)
{
    return {{"width", width}, {"height", height}, {"encoding", encoding}, {"dataBase64", base64}};
}

// The end face as a real instrument measures it: a 96 x 96 picture at 2 um
// per pixel with the fibre in its middle (a 125 um cladding), the zones A
// (to 25 um) and B (25 to 120 um) around it, one defect at (31, -4) um from
// the centre, in zone B, and one scratch in zone B.
constexpr int kSide = 96;
constexpr double kUmPerPixel = 2.0;
constexpr double kCentre = kSide / 2.0;
constexpr double kDefectXUm = 31.0, kDefectYUm = -4.0;

// The label grid (two bytes per pixel, their sum the label): 1 (background)
// everywhere but the defect's 2 x 2 pixels, which carry label 2 (defect 0),
// as run-length records (value byte 0, value byte 1, count).
QJsonObject featureMap()
{
    const int defectColumn = int(kCentre + kDefectXUm / kUmPerPixel);
    const int defectRow = int(kCentre + kDefectYUm / kUmPerPixel);
    QList<int> labels;
    for (int row = 0; row < kSide; ++row)
        for (int column = 0; column < kSide; ++column) {
            const bool defect = column >= defectColumn && column < defectColumn + 2 && row >= defectRow - 1
                                && row < defectRow + 1;
            labels << (defect ? 2 : 1);
        }
    QByteArray runs;
    for (int i = 0; i < labels.size();) {
        int n = 1;
        while (i + n < labels.size() && labels.at(i + n) == labels.at(i) && n < 0xffff)
            ++n;
        runs += char(1);
        runs += char(labels.at(i) - 1);
        runs += char(n & 0xff);
        runs += char(n >> 8);
        i += n;
    }
    return {{"dataBase64", QString::fromLatin1(runs.toBase64())}, {"width", kSide}, {"height", kSide},
            {"umPerPixel", kUmPerPixel}, {"fiberCenterXPix", kCentre}, {"fiberCenterYPix", kCentre}};
}

QJsonObject endFace(const QString& status, int column, int grey)
{
    // An end face the instrument did not inspect carries its place only.
    if (status == "ignored")
        return {{"status", status}, {"columnPos", column}, {"rowPos", 0}};
    const QJsonObject set = {
        {"fiberImage", image(pngBase64(kSide, kSide, grey, 125.0 / 2 / kUmPerPixel), "png", kSide, kSide)},
        {"overlaysImage", image(overlayBase64(kSide, kSide), "svg", kSide, kSide)}};
    const QJsonArray zones = {
        QJsonObject{{"name", "A"}, {"innerDiameterUM", 0}, {"outerDiameterUM", 25},
                    {"passesAll", true}, {"passesDefects", true}, {"passesScratches", true}},
        QJsonObject{{"name", "B"}, {"innerDiameterUM", 25}, {"outerDiameterUM", 120},
                    {"passesAll", status == "pass"}, {"passesDefects", status == "pass"},
                    {"passesScratches", true}}};
    const QJsonArray defects = {QJsonObject{
        {"passes", status == "pass"}, {"label", 1}, {"kind", "dirt"}, {"diameterUM", 3.5},
        {"areaUM2", 9.6}, {"minRadiusUM", 30.0}, {"maxRadiusUM", 33.5},
        {"xCentroidUM", kDefectXUm}, {"yCentroidUM", kDefectYUm}}};
    const QJsonArray scratches = {QJsonObject{
        {"passes", "true"}, {"polarity", "light"}, {"minRadiusUM", 20.6}, {"maxRadiusUM", 40.2},
        {"x1UM", -40.0}, {"y1UM", 4.0}, {"x2UM", -18.0}, {"y2UM", 10.0}, {"widthUM", 0.8},
        {"lengthUM", 22.8}, {"quality", 70}, {"intersectsCore", false}, {"zones", "B"}}};
    return {{"status", status},
            {"images", QJsonObject{{"highMag", set}, {"lowMag", set}}},
            {"overallEvaluationResult",
             QJsonObject{{"passesAll", status == "pass"}, {"passesCoreSaturation", true},
                         {"passesEpoxyRingGap", true}, {"zones", zones}}},
            {"inspectionDetails", QJsonObject{{"defects", defects}, {"scratches", scratches},
                                              {"featureMap", featureMap()}, {"claddingDiamUM", 125.0}}},
            {"columnPos", column}, {"rowPos", 0}, {"focusQuality", 82}};
}

} // namespace

QByteArray InstrumentApi::builtInResult()
{
    return resultWith({"pass", "fail"}, true);
}

QByteArray InstrumentApi::resultWith(const QStringList& statuses, bool connectorImage)
{
    QJsonArray faces;
    for (int i = 0; i < statuses.size(); ++i)
        faces.append(endFace(statuses.at(i), i, 180 - 20 * (i % 5)));
    QJsonObject data = {{"endfaces", faces}};
    if (connectorImage)
        data.insert("connectorImage", image(pngBase64(64, 32, 90), "png", 64, 32));
    const QJsonObject result = {
        {"status", statuses.contains("fail") ? "fail" : "pass"}, {"comment", "simulated"},
        {"geoLocation", QJsonObject{{"latitude", 47.5}, {"longitude", 8.7}}}, {"data", data}};
    return QJsonDocument(QJsonObject{{"success", true}, {"result", result}}).toJson(QJsonDocument::Compact);
}

} // namespace zh::sim::instrument
