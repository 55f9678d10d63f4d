#pragma once
// Removing files and empty folders, with a seam: tests replace the removal
// of files to show what a file that cannot be removed does to its callers.

#include <QString>

#include <functional>

namespace zh::files {

// Removes the file (or symbolic link) at path; true when it is gone.
bool removeFile(const QString& path);
// Removes the empty folder at path; true when it is gone.
bool removeEmptyFolder(const QString& path);

// Replaces removeFile; an empty function restores the real removal.
void setFileRemover(std::function<bool(const QString&)> remover);

} // namespace zh::files
