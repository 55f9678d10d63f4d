#pragma once
// The stage's set-up files: the calibration "talcal.json" as read (or its
// defaults) with the chassis it belongs to, and the adapter file of the
// chosen fibre type.

#include "StageCalibration.h"

#include <QString>

class StageSetup
{
public:
    // Reads the file over the calibration held (see StageCalibration::read);
    // the chassis numbers follow a file that was read and are kept
    // otherwise.
    StageCalibration::ReadResult readCalibration(const QString& path)
    {
        const auto result = m_calibration.read(path);
        if (result == StageCalibration::ReadResult::Read) {
            m_chassisSerialNumber = m_calibration.chassisSerialNumber;
            m_chassisPartNumber = m_calibration.chassisPartNumber;
        }
        return result;
    }
    const StageCalibration& calibration() const { return m_calibration; }
    // The chassis of the last calibration read (the window's
    // `chassisSerialNumber` and `chassisPartNumber`).
    QString& chassisSerialNumber() { return m_chassisSerialNumber; }
    QString& chassisPartNumber() { return m_chassisPartNumber; }

    // "MPOAdapter.json" for a multi-fibre connector, "SimplexAdapter.json"
    // otherwise; the window's `adapterFileName`.
    const QString& selectAdapter(bool multiFibre)
    {
        m_adapterFileName = multiFibre ? "MPOAdapter.json" : "SimplexAdapter.json";
        return m_adapterFileName;
    }
    QString& adapterFileName() { return m_adapterFileName; }

private:
    StageCalibration m_calibration;
    QString m_chassisSerialNumber;
    QString m_chassisPartNumber;
    QString m_adapterFileName;
};
