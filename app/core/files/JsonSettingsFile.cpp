#include "JsonSettingsFile.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace zh::files {

namespace {

std::function<bool(const QString&, const QByteArray&)>& writerSeam()
{
    static std::function<bool(const QString&, const QByteArray&)> writer;
    return writer;
}

bool saveWhole(const QString& path, const QByteArray& bytes)
{
    if (QFileInfo(path).isDir())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "cannot write" << path << file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        qWarning() << "cannot write" << path << file.errorString();
        return false;
    }
    if (!file.commit()) {
        qWarning() << "cannot write" << path << file.errorString();
        return false;
    }
    return true;
}

} // namespace

QJsonObject readJsonObject(const QString& path, bool* opened)
{
    QFile file(path);
    // A folder opens on some systems but holds no document.
    const bool ok = !QFileInfo(path).isDir() && file.open(QIODevice::ReadOnly);
    if (opened)
        *opened = ok;
    if (!ok)
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

SettingsFileState readSettingsFile(const QString& path, QJsonObject* root)
{
    if (!QFileInfo::exists(path))
        return SettingsFileState::Missing;
    bool opened = false;
    *root = readJsonObject(path, &opened);
    return opened ? SettingsFileState::Read : SettingsFileState::Unreadable;
}

bool writeFileWhole(const QString& path, const QByteArray& bytes)
{
    if (writerSeam())
        return writerSeam()(path, bytes);
    return saveWhole(path, bytes);
}

bool writeJsonObject(const QString& path, const QJsonObject& root)
{
    return writeFileWhole(path, QJsonDocument(root).toJson(QJsonDocument::Indented));
}

void setFileWriter(std::function<bool(const QString&, const QByteArray&)> writer)
{
    writerSeam() = std::move(writer);
}

} // namespace zh::files
