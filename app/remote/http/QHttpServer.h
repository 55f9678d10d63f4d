#pragma once
// A small HTTP/1.1 server over the toolkit's TCP server and the http-parser
// library: every request reaches the user with its response writer through
// newRequest().

#include "HttpTypes.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTimer;
class QHttpConnection;
class QHttpRequest;
class QHttpResponse;

class QHttpServer : public QObject
{
    Q_OBJECT
public:
    explicit QHttpServer(QObject* parent = nullptr);
    ~QHttpServer() override;

    // Listens on any address (IPv4 and IPv6) on the port.
    bool listen(quint16 port);
    // The port listened on (0 before listen); useful with port 0.
    quint16 serverPort() const;

    // The reason phrases by status code, shared by all servers.
    static QHash<int, QString>& statusCodes();

    // Largest request body accepted; a longer one is answered with 413 and
    // its connection closed.
    static constexpr qint64 maxBodySize = 8 * 1024 * 1024;
    // Open connections at most. One more takes the place of the connection
    // that has waited longest for its request, when that one has waited a
    // second; else it is answered with 503 and closed at once, while the
    // others keep being served.
    static constexpr int maxConnections = 100;
    static constexpr int displaceAfterMs = 1000;
    // Body bytes of unfinished requests held for all connections together;
    // a request that would take more is answered with 503 and its
    // connection closed.
    static constexpr qint64 maxPendingBodyBytes = 32 * 1024 * 1024;
    // A connection must deliver its whole request within this time of its
    // opening (or of its previous answer), and take its answer within this
    // time of the answer's end; else it is closed. A request that has
    // arrived and waits for its answer has no limit here.
    static constexpr int requestTimeoutMs = 10000;
    // Connections that may wait for their accept.
    static constexpr int listenBacklog = 1024;

    int connectionCount() const { return m_connections.size(); }
    qint64 pendingBodyBytes() const { return m_pendingBodyBytes; }
    // Takes bytes of the shared body allowance; false when they do not fit.
    bool reserveBody(qint64 bytes);
    void releaseBody(qint64 bytes);

signals:
    void newRequest(QHttpRequest* request, QHttpResponse* response);

private slots:
    void newConnection();
    void readFresh();

private:
    QTcpServer* m_tcpServer = nullptr;
    QList<QHttpConnection*> m_connections;
    // Accepted and not yet read, in the order they came.
    QList<QPointer<QHttpConnection>> m_fresh;
    QTimer* m_sweep = nullptr;  // looks at the connections' time-outs
    qint64 m_pendingBodyBytes = 0;
};
