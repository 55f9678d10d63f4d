#pragma once
// The thread of the REST API: creates the routing server and its endpoint
// object on its own thread and listens on the REST port.

#include <QAtomicInteger>
#include <QThread>

#include <functional>

class RESTServer;
class RESTRequestListener;

class restThread : public QThread
{
    Q_OBJECT
public:
    explicit restThread(QObject* parent = nullptr);
    ~restThread() override;

    // Called from the GUI thread: releases a waiting test run.
    void releaseSemaphore();

    // The REST port: 8081, or $ZH_REST_PORT.
    static quint16 defaultPort();
    // Makes the endpoint object on the REST thread; set before start().
    std::function<RESTRequestListener*()> listenerFactory;
    // The port given to listen (defaultPort() unless set before start()).
    quint16 port = defaultPort();
    // The port the server listens on, 0 while it does not (set on the thread).
    QAtomicInteger<quint16> listeningPort{0};

protected:
    void run() override;

private:
    RESTServer* m_server = nullptr;
};
