#pragma once
// What the REST endpoints read of the program besides the instrument model
// (the test state word, the device-under-test fields, the last test result)
// and the commands they pass on. Everything runs on the thread of
// guiObject() (the GUI thread): the endpoints call the getters there and
// wait for the answer, and their command signals reach the commands there,
// queued, with guiObject() as the context.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QObject;

// The outcome of the last remote test as GET test/result serves it.
struct RestTestResult {
    // The last test ended with this error (no result to serve).
    bool failed = false;
    QString error;
    // Otherwise the stored result rewritten with the saved file names.
    QByteArray result;
};

class RestListenerHost
{
public:
    virtual ~RestListenerHost() = default;
    virtual QObject* guiObject() = 0;
    // "disconnected", "testing", "tip", "error", "tested" or "idle".
    virtual QString testState() = 0;
    // Customer, tester id, part number, serial number, connector/fibre/port,
    // station, notes.
    virtual QStringList testInfo() = 0;
    virtual RestTestResult testResult() = 0;

    // The commands, under the names of the main window's slots that carry
    // them out.
    virtual void slotStartTest() = 0;
    virtual void slotProfileChanged(int row) = 0;
    virtual void slotConnectorChanged(int row) = 0;
    virtual void slotTestInfo(QStringList fields) = 0;
    virtual void slotTestClear() = 0;
    virtual void slotPanSliderPosition(int steps) = 0;
    virtual void slotFocusSliderPosition(int steps) = 0;
    virtual void slotDoAutoFocus() = 0;
};
