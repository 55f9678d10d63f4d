/*
 * Reads a connector layout from JSON and accepts it only when the simulator can show it. Missing
 * keys read as 0 or an empty object, so the range check after reading also catches incomplete
 * files.
 */
#include "ConnectorLayout.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace zh::sim {

bool readConnectorLayout(const std::string& path, FibreArray* array, std::string* error)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot read " + path;
        return false;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parse);
    const QJsonObject dut = doc.object().value("MPO_DUT").toObject();
    if (parse.error != QJsonParseError::NoError || dut.isEmpty()) {
        *error = path + " holds no \"MPO_DUT\" object";
        return false;
    }
    const QJsonObject fibres = dut.value("Fibers").toObject();
    const QJsonObject pins = dut.value("Pins").toObject();
    // Filled locally, so the caller's array stays unchanged when the check below fails.
    FibreArray a;
    a.rows = dut.value("rows").toInt();
    a.columns = dut.value("columns").toInt();
    a.pitchUm = fibres.value("vSpacingUM").toDouble();
    a.rowPitchUm = fibres.value("hSpacingUM").toDouble();
    a.pinDistanceMm = pins.value("PinDistanceMM").toDouble();
    a.pinHoleUm = pins.value("PinHoleDiameterUM").toDouble();
    // From the first to the last fibre centre: 12 columns at 250 um give 11 * 250 / 1000 = 2.75
    // mm, and the pins must be farther apart than that.
    const double rowLengthMm = (a.columns - 1) * a.pitchUm / 1000.0;
    if (a.rows < 1 || a.columns < 1 || a.rows * a.columns > 96 || !(a.pitchUm > 0) || a.rowPitchUm < 0 ||
        (a.rows > 1 && !(a.rowPitchUm > 0)) || !(a.pinHoleUm > 0) || !(a.pinDistanceMm > rowLengthMm) ||
        a.pinDistanceMm > 20) {
        *error = path + " describes no fibre array the simulator can show (rows, columns, spacing, pins)";
        return false;
    }
    *array = a;
    return true;
}

} // namespace zh::sim
