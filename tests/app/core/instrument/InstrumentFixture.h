#pragma once
// Replies of the companion instrument made in code: 8 x 8 PNG pictures, a
// two-element SVG overlay, a 16 x 16 run-length feature map and a test result
// of three end faces (fail, ignored, pass).

#include "RavlinAPI.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace fixture {

// An 8 x 8 PNG of one grey level, as Base64 text.
QString pngBase64(int grey);
// The overlay: a circle and a line.
QByteArray overlaySvg();
// Run-length records (value 0, value 1, count) as Base64 text.
QString runLengthBase64(const std::vector<std::array<int, 3>>& records);
// 16 x 16 pixels in three records: 100 of label 1, 100 of label 2, 56 of 0.
QString featureMapBase64();

QJsonObject imageObject(const QString& base64, const QString& encoding, int width, int height);
// A tested end face: two zones (the outer diameter of the second one is
// given as outerDiameter), two defects and one scratch.
QJsonObject testedEndFace(const QString& status, int grey, double outerDiameter = 125);
// An end face with the given status and the images of a tested one.
QJsonObject untestedEndFace(const QString& status);

// The "result" object: status "fail", the connector image and the end faces.
QJsonObject resultObject(const QJsonArray& endFaces);
// The whole reply of three end faces: fail, ignored, pass.
QJsonObject threeFaceReply();
QByteArray toBytes(const QJsonObject& object);

// Records every signal of the model as one line.
struct SignalLog {
    explicit SignalLog(RavlinAPI& api);
    QStringList lines;
    std::vector<RavlinAPI::EndFace*> endFaces;
};

} // namespace fixture
