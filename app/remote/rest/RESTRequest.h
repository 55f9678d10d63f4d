#pragma once
// One REST call from its headers to its reply: keeps the body, finds the
// endpoint slot of the route key once the body is whole, and sends the
// slot's result as JSON.

#include "QHttpRequest.h"
#include "QHttpResponse.h"
#include "RESTResult.h"

#include <QByteArray>
#include <QMetaMethod>
#include <QObject>
#include <QPointer>

class QHttpRequest;
class QHttpResponse;
class RESTRequestListener;

class RESTRequest : public QObject
{
    Q_OBJECT
public:
    RESTRequest(QHttpRequest* request, QHttpResponse* response, RESTRequestListener* listener,
                QObject* parent = nullptr);
    ~RESTRequest() override;

    QByteArray getBody() const;
    QHttpRequest* httpRequest() const { return m_request; }
    RESTResult& result() { return m_result; }

    // The key that names the endpoint slot: the method's name and the path
    // ("-" dropped, "/" and "." as "_"), lower case, the query left out.
    static QByteArray routeKey(const QByteArray& methodName, const QString& path);
    // The endpoint slot of listener class meta that serves the method
    // ("HTTP_GET" ...) and path: the first of the class's own slots taking a
    // RESTRequest* whose name ("STAR" as a wildcard) matches the whole
    // route key; an invalid method when none does (404).
    static QMetaMethod routeOf(const QMetaObject* meta, const QByteArray& methodName, const QString& path);

public slots:
    void finished();

private:
    QPointer<QHttpRequest> m_request;
    QPointer<QHttpResponse> m_response;
    RESTResult m_result;
    RESTRequestListener* m_listener;
    bool m_answered = false;
};
