#pragma once
// Settings files in JSON are updated by read-modify-write: the writer
// starts from the file's present root object, replaces what it owns and
// writes the whole document back through a temporary file that is renamed
// into place, so a failed write leaves the old file as it was.

#include "WholeFile.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace zh::files {

// The root object of the JSON file at path: empty when the file is missing,
// does not open, does not parse or is no object. *opened (when given) tells
// whether the file could be read.
QJsonObject readJsonObject(const QString& path, bool* opened = nullptr);

// What reading a settings file found at its path.
enum class SettingsFileState {
    Missing,    // no file: the reader applies its defaults
    Unreadable, // the file (or a folder in its place) does not open: nothing changes
    Read        // *root holds the file's root object (empty when it is no JSON object)
};
SettingsFileState readSettingsFile(const QString& path, QJsonObject* root);

// root written indented (four spaces a level, keys sorted) by writeFileWhole.
bool writeJsonObject(const QString& path, const QJsonObject& root);

} // namespace zh::files
