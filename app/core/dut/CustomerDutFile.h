#pragma once
// "customerDUT.settings": the operator's seven device-under-test fields,
// kept from one run of the program to the next. Plain Latin-1 text: lines 1
// to 6 hold customer, tester ID, part number, serial number,
// connector/fibre/port and station, each ended by a line feed; everything
// after the sixth line feed is the notes text as it stands (its own line
// feeds included, nothing added after it).
//
// The same seven texts are what the DUT panel shows, what the companion
// instrument's test information sets, and what the reports and the image
// metadata carry: this is the one record of them.

#include <QString>
#include <QStringList>

#include <array>

class DutFieldsServices;

struct CustomerDutFields {
    QString customer;
    QString testerId;
    QString partNumber;
    QString serialNumber;
    QString connectorFiberPort;
    QString station;
    QString notes;

    // False (fields untouched) when the file does not open. A short file
    // fills the fields it holds; the others become empty.
    bool read(const QString& path);
    // Writes the whole file through a temporary file renamed into place;
    // false, with the old file kept, when it cannot be written.
    bool write(const QString& path) const;

    bool operator==(const CustomerDutFields& other) const;

    // The seven fields in the order of the file's lines, of the panel's
    // rows and of the instrument's test information.
    static constexpr int kFieldCount = 7;
    using Field = QString CustomerDutFields::*;
    static const std::array<Field, kFieldCount>& fieldOrder();

    // The texts in field order; from a list, a missing entry is empty and
    // entries after the seventh are ignored.
    QStringList toList() const;
    static CustomerDutFields fromList(const QStringList& texts);
    // What a source of the device-under-test texts holds; empty texts for a
    // null source.
    static CustomerDutFields from(const DutFieldsServices* fields);
};
