#pragma once
// The REST routing layer: an HTTP server, the endpoint objects by path
// prefix, and one RESTRequest per request that calls the endpoint slot named
// after the request's method and path.

#include "QHttpServer.h"

#include <QList>
#include <QObject>

class QHttpRequest;
class QHttpResponse;
class RESTRequestListener;

class RESTServer : public QObject
{
    Q_OBJECT
public:
    explicit RESTServer(QObject* parent = nullptr);
    ~RESTServer() override;

    bool addListener(RESTRequestListener* listener);
    bool listen(quint16 port);
    quint16 serverPort() const { return m_server.serverPort(); }
    // Releases a waiting test run of the first listener (see
    // RESTRequestListener::releaseSemaphore).
    void releaseSemaphore(const QString& errorText = QString());
    // Every listener stops waiting (see RESTRequestListener::shutdown).
    void shutdown();

public slots:
    void newRequest(QHttpRequest* request, QHttpResponse* response);

private:
    QHttpServer m_server;
    QList<RESTRequestListener*> m_listeners;
};
