/*
 * Joins two optional, cleaned name parts and a time stamp: a part cleaned to "A1" with no serial
 * gives "A1_" and fourteen digits.
 */
#include "TestBaseName.h"

#include "FileNames.h"

QString testBaseName(const QString& partNumber, const QString& serialNumber,
                     const QDateTime& when)
{
    QString name;
    const QString part = zh::files::safeFileNameComponent(partNumber);
    if (!part.isEmpty())
        name += part + "_";
    const QString serial = zh::files::safeFileNameComponent(serialNumber);
    if (!serial.isEmpty())
        name += serial + "_";
    return name + when.toString("yyyyMMddhhmmss");
}
