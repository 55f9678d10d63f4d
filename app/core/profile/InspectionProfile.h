#pragma once
// The inspection profile file: one JSON document per profile in the profiles
// folder, named by its file name. It holds the two scratch switches, the four
// detection sensitivities and the zones with their diameters, colours and
// fail limits. The profile editor reads it and the main window writes the
// editor's state back into it; both go through this one module so that they
// never disagree on the format.
//
// Layout of a file (all diameters in micrometres):
//   { "analysis": { "scratches": { "findScratches": 0|1, "findDarkScratches": 0|1 },
//                   "sensitivity": { "claddingChip", "claddingDirt",
//                                    "ferruleDirt", "scratches" } },
//     "highMag": { "Zone": [ zone, ... ] } }
// Other keys of the root, of "analysis" and of its two objects are kept by
// the writer; "highMag" is replaced whole.

#include "InspectionZone.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

// One zone object of "highMag"/"Zone".
class ProfileZone
{
public:
    // Starts from the zone defaults and always takes "name",
    // "outerDiameterColor", "innerDiameter", "outerDiameter",
    // "Defects"/"Individual"/"failCount" and "Scratches"/"failMoreThan":
    // a missing key gives an empty name, an invalid colour, a diameter of 0
    // or a limit of 0 (so does a limit that is not a whole number). Anything
    // but an object reads as an empty object.
    static InspectionZone fromJson(const QJsonValue& value);
    // The zone's name, colour (#rrggbb), diameters and the two fail limits,
    // with the fixed members the format carries beside them.
    static QJsonObject toJson(const InspectionZone& zone);
};

class InspectionProfile
{
public:
    // What a read found at the path.
    enum class Origin {
        Missing,    // no file: one zone with the zone defaults
        Unreadable, // a file (or folder) that does not open: nothing read
        File        // read; a file that is not JSON reads as an empty object
    };

    // Reads the profile at path. The flags say which parts the file carries;
    // the editor changes only those.
    static InspectionProfile read(const QString& path);

    // Writes the profile into the file at path, starting from the file's
    // present content (an empty root when it is missing, unreadable or not
    // a JSON object): sets both switches (1 or 0) and the four sensitivities
    // (rounded to one decimal), replaces "highMag" by {"Zone": [...]} and
    // keeps every other member. The document is written indented through a
    // temporary file that replaces the old one; a file that already holds
    // exactly that document is not written again. False, and nothing
    // written, when path names a folder or the file cannot be written.
    bool write(const QString& path) const;

    Origin origin = Origin::File;
    // "analysis"/"scratches" present: each switch is on exactly when its
    // number is 1.
    bool hasScratchSwitches = false;
    bool findScratches = false;
    bool findDarkScratches = false;
    // "analysis"/"sensitivity" present: the four values as the file holds
    // them (0 when missing or not a number), each 0.1 to 1.0.
    bool hasSensitivities = false;
    double chipSensitivity = 0.0;
    double dirtSensitivity = 0.0;
    double ferruleSensitivity = 0.0;
    double scratchSensitivity = 0.0;
    // The zones, innermost first.
    QList<InspectionZone> zones;
};
