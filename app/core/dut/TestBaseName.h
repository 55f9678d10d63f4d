#pragma once
// The base name of a test's files: the part number and "_" when given, the
// serial number and "_" when given, then the local time as
// "yyyyMMddhhmmss". Both numbers are reduced to safe file-name components
// first, so a typed or requested "../x" never names a file outside its
// folder.

#include <QDateTime>
#include <QString>

QString testBaseName(const QString& partNumber, const QString& serialNumber,
                     const QDateTime& when);
