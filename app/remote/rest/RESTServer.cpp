/*
 * Hands each incoming request to the first listener whose prefix starts its path, through a new
 * RESTRequest, and answers 404 itself when none matches. releaseSemaphore() reaches the first
 * added listener alone, while shutdown() reaches them all.
 */
#include "RESTServer.h"

#include "QHttpRequest.h"
#include "QHttpResponse.h"
#include "RESTRequest.h"
#include "RESTRequestListener.h"

RESTServer::RESTServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QHttpServer::newRequest, this, &RESTServer::newRequest);
}

RESTServer::~RESTServer() = default;

bool RESTServer::addListener(RESTRequestListener* listener)
{
    m_listeners.append(listener);
    return true;
}

bool RESTServer::listen(quint16 port) { return m_server.listen(port); }

void RESTServer::releaseSemaphore(const QString& errorText)
{
    if (!m_listeners.isEmpty())
        m_listeners.first()->releaseSemaphore(errorText);
}

void RESTServer::shutdown()
{
    for (RESTRequestListener* listener : m_listeners)
        listener->shutdown();
}

void RESTServer::newRequest(QHttpRequest* request, QHttpResponse* response)
{
    const QString path = request->path();
    // First match wins, in the order of the addListener() calls: a listener with the prefix "/"
    // takes "/a/b" even if one added later has "/a".
    for (RESTRequestListener* listener : m_listeners) {
        if (path.startsWith(listener->prefix())) {
            new RESTRequest(request, response, listener, this);
            return;
        }
    }
    response->writeHead(404);
    response->end("Service not avalible!");
    // Nobody takes this request: it goes once its body has arrived.
    connect(request, &QHttpRequest::end, request, &QObject::deleteLater);
}
