#pragma once
// The stage calibration "talcal.json" of the config folder: the chassis
// serial and part number, and for each magnification the pan and scan
// centre of the fibre and the focus position, in millimetres of axis
// travel.
//
//   { "cal": { "chassis": { "sn": "..", "pn": "..",
//       "data": { "highMag": { "panningCenter": "35.1229",
//                              "scanningCenter": "3.00447", "AFCenter": "3.0" },
//                 "lowMag":  { ... } } } } }
//
// The centres are JSON strings holding a decimal number, read as 32-bit
// floats; a value that is no string, or no number, reads as 0.

#include "JsonSettingsFile.h"

#include <QString>

struct StageCalibration {
    QString chassisSerialNumber;
    QString chassisPartNumber;
    // Working centres (the adapter file and homing move them later) ...
    float panCenterHighMag = 35.1229f;
    float scanCenterHighMag = 3.00447f;
    float panCenterLowMag = 7.1995f;
    float scanCenterLowMag = 3.16386f;
    float focusPositionHighMag = 3.0f;
    float focusPositionLowMag = 2.0f;
    // ... and the calibrated ones: pan high, scan high, pan low, scan low.
    float calibratedCenters[4] = {35.1229f, 3.00447f, 7.1995f, 3.16386f};

    // Missing: the defaults; Unreadable: nothing changed; Read: applied.
    using ReadResult = zh::files::SettingsFileState;
    // Applies the file over the current values: the chassis numbers always
    // (empty when absent), each centre only when its key is there.
    ReadResult read(const QString& path);

    // The pan distance between the low- and the high-magnification view:
    // calibrated high minus calibrated low pan centre, in single precision.
    double distance2xTo10x() const;
};
