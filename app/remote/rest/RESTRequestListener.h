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
    // Releases a waiting test run; the endpoints that wait override it.
    virtual void releaseSemaphore() {}

private:
    QString m_prefix;
};
