#include "InstrumentApi.h"

#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace zh::sim::instrument {

namespace {

QString pngBase64(int width, int height, int grey)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(grey, grey, grey));
    QPainter painter(&picture);
    painter.setBrush(QColor(grey / 2, grey / 2, grey / 2));
    painter.drawEllipse(QPointF(width / 2.0, height / 2.0), width / 4.0, height / 4.0);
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

// 32 x 32 labels: the first half 1, the rest 0, as run-length records.
QJsonObject featureMap()
{
    QByteArray runs;
    for (const auto& run : {std::pair<int, int>{1, 512}, std::pair<int, int>{0, 512}}) {
        runs += char(run.first);
        runs += char(0);
        runs += char(run.second & 0xff);
        runs += char(run.second >> 8);
    }
    return {{"dataBase64", QString::fromLatin1(runs.toBase64())}, {"width", 32}, {"height", 32},
            {"umPerPixel", 0.5}, {"fiberCenterXPix", 16.0}, {"fiberCenterYPix", 16.0}};
}

QJsonObject endFace(const QString& status, int column, int grey)
{
    // An end face the instrument did not inspect carries its place only.
    if (status == "ignored")
        return {{"status", status}, {"columnPos", column}, {"rowPos", 0}};
    const QJsonObject set = {{"fiberImage", image(pngBase64(32, 32, grey), "png", 32, 32)},
                             {"overlaysImage", image(overlayBase64(32, 32), "svg", 32, 32)}};
    const QJsonArray zones = {
        QJsonObject{{"name", "A"}, {"innerDiameterUM", 0}, {"outerDiameterUM", 25},
                    {"passesAll", true}, {"passesDefects", true}, {"passesScratches", true}},
        QJsonObject{{"name", "B"}, {"innerDiameterUM", 25}, {"outerDiameterUM", 120},
                    {"passesAll", status == "pass"}, {"passesDefects", status == "pass"},
                    {"passesScratches", true}}};
    const QJsonArray defects = {QJsonObject{
        {"passes", status == "pass"}, {"label", 1}, {"kind", "dirt"}, {"diameterUM", 3.5},
        {"areaUM2", 9.6}, {"minRadiusUM", 30.0}, {"maxRadiusUM", 33.5},
        {"xCentroidUM", 31.0}, {"yCentroidUM", -4.0}}};
    const QJsonArray scratches = {QJsonObject{
        {"passes", "true"}, {"polarity", "light"}, {"minRadiusUM", 5.0}, {"maxRadiusUM", 20.0},
        {"x1UM", -10.0}, {"y1UM", 2.0}, {"x2UM", 12.0}, {"y2UM", 4.0}, {"widthUM", 0.8},
        {"lengthUM", 22.1}, {"quality", 70}, {"intersectsCore", false}, {"zones", "B"}}};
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
