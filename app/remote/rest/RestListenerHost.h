#pragma once
// What the REST endpoints read of the program besides the instrument model:
// the test state word, the device-under-test fields and the last test
// result. The getters run on the thread of guiObject() (the GUI thread): the
// endpoints call them there and wait for the answer. guiObject() is also the
// receiver of the endpoints' command signals (connected by slot name).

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
};
