/*
 * Loads the stage calibration and derives the pan distance between the two magnifications from it.
 * read passes each magnification's object to applyMagnification, which stores a centre twice: as
 * the working value and as the calibrated one. The distance uses the calibrated copy, so later
 * moves of the working centres do not alter it.
 */
#include "StageCalibration.h"

#include "JsonSettingsFile.h"

#include <QJsonObject>

namespace {

float centre(const QJsonValue& value)
{
    // A bare JSON number is refused as well: 35.1 gives 0, while " 35.1 " in quotes gives 35.1.
    if (!value.isString())
        return 0.0f;
    bool ok = false;
    const float number = value.toString().trimmed().toFloat(&ok);
    return ok ? number : 0.0f;
}

// Applies one magnification's keys; pan and scan point at the working
// centres, calibrated at the pair in calibratedCenters.
void applyMagnification(const QJsonObject& values, float* pan, float* scan, float* focus,
                        float* calibrated)
{
    // A key that is present but unreadable still counts: it sets the working and the calibrated
    // centre to 0. Only an absent key keeps both.
    if (values.contains("panningCenter")) {
        *pan = centre(values.value("panningCenter"));
        calibrated[0] = *pan;
    }
    if (values.contains("scanningCenter")) {
        *scan = centre(values.value("scanningCenter"));
        calibrated[1] = *scan;
    }
    // The focus position has no calibrated copy.
    if (values.contains("AFCenter"))
        *focus = centre(values.value("AFCenter"));
}

} // namespace

StageCalibration::ReadResult StageCalibration::read(const QString& path)
{
    QJsonObject root;
    const ReadResult state = zh::files::readSettingsFile(path, &root);
    if (state == ReadResult::Missing)
        *this = StageCalibration();
    if (state != ReadResult::Read)
        return state;

    // Any missing level reads as an empty object, which leaves both chassis numbers empty and the
    // centres unchanged.
    const QJsonObject chassis = root.value("cal").toObject().value("chassis").toObject();
    chassisSerialNumber = chassis.value("sn").toString();
    chassisPartNumber = chassis.value("pn").toString();
    if (chassis.contains("data")) {
        const QJsonObject data = chassis.value("data").toObject();
        // The pointer passed last selects the pair: slots 0 and 1 for high magnification, 2 and 3
        // for low. distance2xTo10x relies on pan being first in each pair.
        if (data.contains("highMag"))
            applyMagnification(data.value("highMag").toObject(), &panCenterHighMag,
                               &scanCenterHighMag, &focusPositionHighMag, &calibratedCenters[0]);
        if (data.contains("lowMag"))
            applyMagnification(data.value("lowMag").toObject(), &panCenterLowMag,
                               &scanCenterLowMag, &focusPositionLowMag, &calibratedCenters[2]);
    }
    return ReadResult::Read;
}

double StageCalibration::distance2xTo10x() const
{
    // Subtracted as float and widened afterwards, so the result keeps single-precision rounding.
    // The defaults give 35.1229 - 7.1995, about 27.9234.
    const float distance = calibratedCenters[0] - calibratedCenters[2];
    return double(distance);
}
