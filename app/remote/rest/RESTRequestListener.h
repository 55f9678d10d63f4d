#pragma once
// Base of the endpoint objects: the path prefix they serve. Subclasses
// declare one slot per route, named after the route key
// ("http_get_apex_mscope_v1_state"), each taking a RESTRequest*; "STAR" in a
// slot name matches any run of characters.

#include <QObject>
#include <QString>

class RESTRequestListener : public QObject
{
    Q_OBJECT
public:
    explicit RESTRequestListener(const QString& prefix, QObject* parent = nullptr)
        : QObject(parent), m_prefix(prefix)
    {
    }
    const QString& prefix() const { return m_prefix; }
    // Releases a waiting test run: with an empty errorText the test ended
    // with its result, else with that error. The endpoints that wait
    // override it; called from the GUI thread.
    virtual void releaseSemaphore(const QString& errorText = QString()) { Q_UNUSED(errorText); }
    // The program is closing: a handler that waits (for a test or for the
    // GUI thread) returns at once, and later ones wait for nothing. Called
    // from the GUI thread before it waits for the REST thread.
    virtual void shutdown() {}

private:
    QString m_prefix;
};
