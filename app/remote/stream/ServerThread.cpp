#include "ServerThread.h"

ServerThread::ServerThread() = default;

ServerThread::~ServerThread()
{
    delete m_server;
}

void ServerThread::slotResultReady(double, QPixmap frame)
{
    m_latest->set(frame.toImage());
}

void ServerThread::run()
{
    m_server = new StreamServer(m_latest, port);
    listeningPort = m_server->serverPort();
    exec();
    // The server's objects belong to this thread: they go before it ends.
    delete m_server;
    m_server = nullptr;
}
