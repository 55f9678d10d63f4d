#pragma once
// Names of files the program builds from what an operator typed, a request
// or an instrument reply, and listings of the program's settings folders.

#include <QString>
#include <QStringList>

namespace zh::files {

// The longest component safeFileNameComponent returns.
constexpr int kMaxNameComponent = 64;

// text reduced to something that can stand as one part of a file name in
// any folder: path separators ("/", "\"), drive colons and control
// characters become "_", a ".." sequence becomes "_" (so the component
// never leads out of its folder), and the result is cut to
// kMaxNameComponent characters. Empty text gives an empty component; the
// caller decides what an empty part means for its name.
QString safeFileNameComponent(const QString& text);

// The names (last path component) of the regular files of folder that match
// one of nameFilters (all files when empty), sorted by name without regard
// to case, as a listing on the operator's systems gives them (names equal
// but for case by their exact text). Empty when the folder is missing.
QStringList listFilesByName(const QString& folder, const QStringList& nameFilters = {});

} // namespace zh::files
