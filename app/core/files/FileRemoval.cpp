/*
 * Deletes files through a replaceable function held in one static, and empty folders directly,
 * which no replacement reaches.
 */
#include "FileRemoval.h"

#include <QDir>
#include <QFile>

namespace zh::files {

namespace {
std::function<bool(const QString&)>& remover()
{
    static std::function<bool(const QString&)> instance;
    return instance;
}
} // namespace

bool removeFile(const QString& path)
{
    if (remover())
        return remover()(path);
    return QFile::remove(path);
}

bool removeEmptyFolder(const QString& path)
{
    // rmdir refuses a folder that still holds entries.
    return QDir().rmdir(path);
}

void setFileRemover(std::function<bool(const QString&)> replacement)
{
    remover() = std::move(replacement);
}

} // namespace zh::files
