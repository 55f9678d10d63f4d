#pragma once
// The preferences of the settings window that outlive a run, as they stand
// in "setting.conf" in the settings folder: eleven Latin-1 lines in a fixed
// order, no keys, each ended by a line feed but the last. The settings
// window moves them between this record and its controls; nothing else
// reads the file.

#include <QString>
#include <optional>

struct ApplicationSettings
{
    bool perFiberReport = false;          // 1: "Per Fiber" (else "All Fibers")
    bool htmlReport = false;              // 2: report file type HTML (else PDF); read and not used
    int templateIndex = 0;                // 3: position in the template list
    QString logoPath;                     // 4: full path of the report logo
    bool defectOverlay = false;           // 5
    bool generateReports = true;          // 6
    bool clearImagesOnExit = true;        // 7
    bool includeInspectionDetails = false;// 8
    QString crosshairColor = "#ffffff";   // 9: "#rrggbb" (kept as written when read)
    QString roiColor = "#000000";         // 10
    int fontSizeIndex = 1;                // 11: 0 "Small", 1 "Medium", 2 "Large"
};

namespace SettingsFile {

// g_settingsDir + "setting.conf".
QString path();

// The record of a file. A line beyond the end of the file reads as empty: a
// switch is on only when its line begins with "true", an index is the line
// as a decimal number (white space around it ignored, 0 when it is none),
// texts are taken as they stand. nullopt when the file cannot be opened.
std::optional<ApplicationSettings> read(const QString& fileName);

// Writes the file whole (a temporary file renamed over the old one), so a
// failed write leaves the previous file. False when it could not be written.
bool write(const QString& fileName, const ApplicationSettings& settings);

} // namespace SettingsFile
