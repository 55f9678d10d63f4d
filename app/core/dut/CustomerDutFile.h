#pragma once
// "customerDUT.settings": the operator's seven device-under-test fields,
// kept from one run of the program to the next. Plain Latin-1 text: lines 1
// to 6 hold customer, tester ID, part number, serial number,
// connector/fibre/port and station, each ended by a line feed; everything
// after the sixth line feed is the notes text as it stands (its own line
// feeds included, nothing added after it).

#include <QString>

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
};
