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
    delete m_server;
}

void restThread::releaseSemaphore()
{
    if (m_server)
        m_server->releaseSemaphore();
}

void restThread::run()
{
    m_server = new RESTServer;
    if (listenerFactory)
        if (RESTRequestListener* listener = listenerFactory())
            m_server->addListener(listener);
    if (m_server->listen(port)) {
        listeningPort = m_server->serverPort();
        qInfo().noquote() << QString("REST interface listening on port %1").arg(m_server->serverPort());
    } else {
        qWarning().noquote() << QString("REST interface cannot listen on port %1").arg(port);
    }
    exec();
}
