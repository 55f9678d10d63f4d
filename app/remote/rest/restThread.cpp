/*
 * Builds the server and its endpoint object inside run(), so that both belong to the REST thread,
 * then listens and enters the event loop. The GUI thread reaches the server through an atomic
 * pointer that stays null until the listener has been added.
 */
#include "restThread.h"

#include "RESTRequestListener.h"
#include "RESTServer.h"

#include "Environment.h"

#include <QDebug>

quint16 restThread::defaultPort()
{
    return quint16(zh::platform::portFromEnv("ZH_REST_PORT", 8081, true)); // 0: a free port
}

restThread::restThread(QObject* parent) : QThread(parent) {}

restThread::~restThread()
{
    delete m_server.loadAcquire();
}

void restThread::releaseSemaphore(const QString& errorText)
{
    if (RESTServer* server = m_server.loadAcquire())
        server->releaseSemaphore(errorText);
}

void restThread::shutdown()
{
    // The flag goes up before the pointer is read: run() looks at it after storing the pointer and
    // passes on a shutdown that found no server here.
    m_stopping.storeRelease(1);
    if (RESTServer* server = m_server.loadAcquire())
        server->shutdown();
}

void restThread::run()
{
    auto* server = new RESTServer;
    if (listenerFactory)
        if (RESTRequestListener* listener = listenerFactory())
            server->addListener(listener);
    m_server.storeRelease(server);
    // A shutdown asked for before the server existed reaches it now.
    if (m_stopping.loadAcquire())
        server->shutdown();
    if (server->listen(port)) {
        listeningPort = server->serverPort();
        qInfo().noquote() << QString("REST interface listening on port %1").arg(server->serverPort());
    } else {
        qWarning().noquote() << QString("REST interface cannot listen on port %1").arg(port);
    }
    exec();
}
