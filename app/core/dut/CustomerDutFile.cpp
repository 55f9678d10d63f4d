#include "CustomerDutFile.h"

#include "JsonSettingsFile.h"

#include <QFile>
#include <QFileInfo>

namespace {
constexpr int kLineFields = 6;
}

bool CustomerDutFields::read(const QString& path)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    QString* lines[kLineFields] = {&customer, &testerId, &partNumber, &serialNumber,
                                   &connectorFiberPort, &station};
    int start = 0;
    for (QString* field : lines) {
        if (start > bytes.size()) {
            field->clear();
            continue;
        }
        int end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        *field = QString::fromLatin1(bytes.mid(start, end - start));
        start = end + 1;
    }
    notes = start < bytes.size() ? QString::fromLatin1(bytes.mid(start)) : QString();
    return true;
}

bool CustomerDutFields::write(const QString& path) const
{
    QByteArray bytes;
    for (const QString* field : {&customer, &testerId, &partNumber, &serialNumber,
                                 &connectorFiberPort, &station}) {
        bytes += field->toLatin1();
        bytes += '\n';
    }
    bytes += notes.toLatin1();
    return zh::files::writeFileWhole(path, bytes);
}

bool CustomerDutFields::operator==(const CustomerDutFields& other) const
{
    return customer == other.customer && testerId == other.testerId &&
           partNumber == other.partNumber && serialNumber == other.serialNumber &&
           connectorFiberPort == other.connectorFiberPort && station == other.station &&
           notes == other.notes;
}
