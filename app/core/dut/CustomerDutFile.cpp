/*
 * Loads and saves seven operator texts as a small Latin-1 file and converts them to and from a
 * string list or a live source. One table of member pointers fixes the order, and reading,
 * writing, comparing and the list conversions walk it, so a position means the same field in each.
 * The copy from a live source assigns the fields by name instead.
 */
#include "CustomerDutFile.h"

#include "DutFieldsServices.h"
#include "JsonSettingsFile.h"

#include <QFile>
#include <QFileInfo>

namespace {
// The fields that take one line each; the notes come last.
constexpr int kLineFields = CustomerDutFields::kFieldCount - 1;
}

const std::array<CustomerDutFields::Field, CustomerDutFields::kFieldCount>& CustomerDutFields::fieldOrder()
{
    static const std::array<Field, kFieldCount> order = {
        &CustomerDutFields::customer,     &CustomerDutFields::testerId,
        &CustomerDutFields::partNumber,   &CustomerDutFields::serialNumber,
        &CustomerDutFields::connectorFiberPort, &CustomerDutFields::station,
        &CustomerDutFields::notes};
    return order;
}

bool CustomerDutFields::read(const QString& path)
{
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    int start = 0;
    for (int i = 0; i < kLineFields; ++i) {
        QString* field = &(this->*fieldOrder()[size_t(i)]);
        // A last line without a line feed leaves start one past the size. With "A\nB" (3 bytes)
        // the second line ends at 3 and start becomes 4, so the remaining line fields are cleared.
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
    // No search for line feeds here: the rest is one text, and line feeds within the notes survive
    // a write and a read.
    notes = start < bytes.size() ? QString::fromLatin1(bytes.mid(start)) : QString();
    return true;
}

bool CustomerDutFields::write(const QString& path) const
{
    QByteArray bytes;
    for (int i = 0; i < kLineFields; ++i) {
        bytes += (this->*fieldOrder()[size_t(i)]).toLatin1();
        bytes += '\n';
    }
    bytes += notes.toLatin1();
    return zh::files::writeFileWhole(path, bytes);
}

bool CustomerDutFields::operator==(const CustomerDutFields& other) const
{
    return toList() == other.toList();
}

QStringList CustomerDutFields::toList() const
{
    QStringList texts;
    for (Field field : fieldOrder())
        texts << this->*field;
    return texts;
}

CustomerDutFields CustomerDutFields::fromList(const QStringList& texts)
{
    CustomerDutFields fields;
    // value() gives an empty string past the end of the list, so a short list needs no check.
    for (int i = 0; i < kFieldCount; ++i)
        fields.*fieldOrder()[size_t(i)] = texts.value(i);
    return fields;
}

CustomerDutFields CustomerDutFields::from(const DutFieldsServices* source)
{
    CustomerDutFields fields;
    if (!source)
        return fields;
    fields.customer = source->getCustomer();
    fields.testerId = source->getTesterID();
    fields.partNumber = source->getPartNumber();
    fields.serialNumber = source->getSerialNumber();
    fields.connectorFiberPort = source->getConnectorFiberPort();
    fields.station = source->getStation();
    fields.notes = source->getNotes();
    return fields;
}
