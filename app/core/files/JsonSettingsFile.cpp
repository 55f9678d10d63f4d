/*
 * Reads a JSON settings file into an object and writes one back, telling an absent file from one
 * that does not open.
 */
#include "JsonSettingsFile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace zh::files {

QJsonObject readJsonObject(const QString& path, bool* opened)
{
    QFile file(path);
    // A folder opens on some systems but holds no document.
    const bool ok = !QFileInfo(path).isDir() && file.open(QIODevice::ReadOnly);
    if (opened)
        *opened = ok;
    if (!ok)
        return QJsonObject();
    // Broken JSON gives a null document, whose object() is empty, while *opened is already true.
    return QJsonDocument::fromJson(file.readAll()).object();
}

SettingsFileState readSettingsFile(const QString& path, QJsonObject* root)
{
    // For a missing file *root keeps what the caller had in it.
    if (!QFileInfo::exists(path))
        return SettingsFileState::Missing;
    bool opened = false;
    *root = readJsonObject(path, &opened);
    return opened ? SettingsFileState::Read : SettingsFileState::Unreadable;
}

bool writeJsonObject(const QString& path, const QJsonObject& root)
{
    return writeFileWhole(path, QJsonDocument(root).toJson(QJsonDocument::Indented));
}

} // namespace zh::files
