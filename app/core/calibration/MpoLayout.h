#pragma once
// A multi-fibre (MPO) connector layout file of the config folder: rows,
// columns, fibre spacing, guide-pin distance and pin-hole diameter.
//
//   { "MPO_DUT": { "Type": "12/12F", "rows": 1, "columns": 12,
//                  "Pins": { "PinHoleDiameterUM": 700, "PinDistanceMM": 4.6 },
//                  "Fibers": { "hSpacingUM": 0, "vSpacingUM": 250 } } }
//
// Every key is applied when a file is read: a missing key gives an empty
// type or 0, and an integer key holding a fraction reads as 0.

#include "JsonSettingsFile.h"

#include <QString>
#include <QStringList>

struct MpoLayout {
    QString type = "12/12F";
    int rows = 1;
    int columns = 12;
    double pinDiameterUM = 700.0;
    double pinDistanceMM = 4.6;
    float fiberHSpacingUM = 0.0f;
    float fiberVSpacingUM = 250.0f;

    // Missing: the defaults; Unreadable: nothing changed; Read: applied.
    using ReadResult = zh::files::SettingsFileState;
    ReadResult read(const QString& path);

    // The layout files of configFolder: names containing "mpo" (lower case)
    // and ending in ".json" (lower case), sorted by name without regard to
    // case.
    static QStringList list(const QString& configFolder);
};
