/*
 * Reads an adapter's JSON file and lays its values over those already in the struct. read deals
 * with the file and hands its bytes to apply, which walks the tree and passes each adapter's parts
 * to readFocus or readCenters. Keys that are absent leave their fields alone, so the result
 * depends on what the struct held before.
 */
#include "AdapterSettings.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A leaf: decimal text in a JSON string; anything else is 0.
float leaf(const QJsonValue& value)
{
    // toString gives an empty text for a JSON number, so an unquoted 3.5 reads as 0 while "3.5"
    // reads as 3.5.
    return value.toString().toFloat();
}

void readFocus(AdapterSettings& s, const QJsonObject& af)
{
    for (auto it = af.begin(); it != af.end(); ++it) {
        if (it.key() == QLatin1String("focusRef"))
            s.focusRef = leaf(it.value());
        else if (it.key() == QLatin1String("focusStart"))
            s.focusStart = leaf(it.value());
        else if (it.key() == QLatin1String("focusEnd"))
            s.focusEnd = leaf(it.value());
    }
    qDebug() << "focus:" << s.focusRef << s.focusStart << s.focusEnd;
}

// pan and scan refer to the fields of one magnification, so the same code serves both; label only
// marks the log line.
void readCenters(const QJsonObject& mag, float& pan, float& scan, const char* label)
{
    for (auto it = mag.begin(); it != mag.end(); ++it) {
        if (it.key() == QLatin1String("panningCenter"))
            pan = leaf(it.value());
        else if (it.key() == QLatin1String("scanningCenter"))
            scan = leaf(it.value());
    }
    qDebug() << label << pan << scan;
}

} // namespace

AdapterSettings::ReadResult AdapterSettings::read(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        *this = AdapterSettings();
        return ReadResult::Missing;
    }
    // Unlike a missing file, one that cannot be opened keeps the values of the previous read.
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::Unreadable;
    apply(file.readAll());
    return ReadResult::Read;
}

void AdapterSettings::apply(const QByteArray& json)
{
    // Malformed JSON gives an empty object here, so the loop below has nothing to visit and no
    // field changes.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    const QJsonObject settings = root.value(QLatin1String("AdapterSettings")).toObject();
    for (auto it = settings.begin(); it != settings.end(); ++it) {
        if (it.key() != QLatin1String("adapters") || !it.value().isArray())
            continue;
        const QJsonArray adapters = it.value().toArray();
        // All adapter objects write to the same fields: with focusEnd "3.5" in the first and "4.0"
        // in the second, 4.0 remains.
        for (const QJsonValue& element : adapters) {
            const QJsonObject adapter = element.toObject();
            for (auto part = adapter.begin(); part != adapter.end(); ++part) {
                if (part.key() == QLatin1String("AF"))
                    readFocus(*this, part.value().toObject());
                else if (part.key() == QLatin1String("highMag"))
                    readCenters(part.value().toObject(), panCenterHighMag, scanCenterHighMag, "highMag:");
                else if (part.key() == QLatin1String("lowMag"))
                    readCenters(part.value().toObject(), panCenterLowMag, scanCenterLowMag, "lowMag:");
            }
        }
    }
}
