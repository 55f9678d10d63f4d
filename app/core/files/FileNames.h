#pragma once
// Names of files the program builds from what an operator typed, a request
// or an instrument reply, and listings of the program's settings folders.

#include <QString>
#include <QStringList>

#include <functional>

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

// A name that is not taken yet, for files written together under one stem:
// the stem itself when it is free, else the stem with "_2", "_3" ... after
// it, the first that is free (two sets of files made in the same second
// keep a name each).
QString freeStem(const QString& stem, const std::function<bool(const QString& stem)>& taken);

// The path of one file that is not on disk yet: the stem with its ending
// ("<stem>.png", else "<stem>_2.png" ...), by the rule of freeStem.
QString freeFileName(const QString& stem, const QString& ending);

// Whether a result file set of the stem (a path without its ending) is on
// disk: a file of the stem's folder named the stem followed by an ending
// (".xml", ".json", ".png", ".pdf" ...) or by "_fiber" and a fibre's number.
bool resultFilesExist(const QString& stem);

} // namespace zh::files
