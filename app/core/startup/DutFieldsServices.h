#pragma once
// What the reports read of the main window: the texts of its
// device-under-test fields and of its notes editor. The main window
// implements it beside MainWindowServices; the getters are called on the GUI
// thread only (the report worker takes copies when a request is posted).

#include <QString>

class DutFieldsServices {
public:
    virtual ~DutFieldsServices() = default;

    virtual QString getCustomer() const = 0;
    virtual QString getTesterID() const = 0;
    virtual QString getPartNumber() const = 0;
    virtual QString getSerialNumber() const = 0;
    virtual QString getConnectorFiberPort() const = 0;
    virtual QString getStation() const = 0;
    // The plain text of the notes editor.
    virtual QString getNotes() const = 0;
};
