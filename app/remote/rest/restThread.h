#pragma once
// The thread of the REST API: creates the routing server and its endpoint
// object on its own thread and listens on the REST port.

#include <QAtomicInteger>
#include <QAtomicPointer>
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

    // Called from the GUI thread: releases a waiting test run, with its
    // result (empty errorText) or with that error.
    void releaseSemaphore(const QString& errorText = QString());
    // Called from the GUI thread before quit() and wait(): no handler waits
    // any longer, neither for a test nor for the GUI thread.
    void shutdown();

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
    // Set on the REST thread, read by the GUI thread's release calls.
    QAtomicPointer<RESTServer> m_server{nullptr};
    QAtomicInt m_stopping{0};
};
