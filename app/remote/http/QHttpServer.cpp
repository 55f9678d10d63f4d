/*
 * Accepts TCP connections up to a cap and passes their requests on through its own newRequest
 * signal. listen() opens the port and starts a timer that has the connections check their
 * deadlines. newConnection() wraps each socket it admits, displacing a long-waiting connection
 * when the list is full, and queues readFresh() to read early bytes in order of arrival. The
 * connections share one allowance for request bodies, which they take with reserveBody() and give
 * back with releaseBody().
 */
#include "QHttpServer.h"

#include "QHttpConnection.h"
#include "QHttpRequest.h"
#include "QHttpResponse.h"

#include "TcpSocket.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

// One table for all servers, filled by the constructor; writeHead() can add codes to it.
QHash<int, QString>& QHttpServer::statusCodes()
{
    static QHash<int, QString> table;
    return table;
}

QHttpServer::QHttpServer(QObject* parent) : QObject(parent)
{
    static const struct
    {
        int code;
        const char* phrase;
    } kPhrases[] = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {102, "Processing"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {203, "Non-Authoritative Information"},
        {204, "No Content"},
        {205, "Reset Content"},
        {206, "Partial Content"},
        {207, "Multi-Status"},
        {300, "Multiple Choices"},
        {301, "Moved Permanently"},
        {302, "Moved Temporarily"},
        {303, "See Other"},
        {304, "Not Modified"},
        {305, "Use Proxy"},
        {307, "Temporary Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {402, "Payment Required"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {405, "Method Not Allowed"},
        {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"},
        {408, "Request Time-out"},
        {409, "Conflict"},
        {410, "Gone"},
        {411, "Length Required"},
        {412, "Precondition Failed"},
        {413, "Request Entity Too Large"},
        {414, "Request-URI Too Large"},
        {415, "Unsupported Media Type"},
        {416, "Requested Range Not Satisfiable"},
        {417, "Expectation Failed"},
        {418, "I\"m a teapot"},
        {422, "Unprocessable Entity"},
        {423, "Locked"},
        {424, "Failed Dependency"},
        {425, "Unordered Collection"},
        {426, "Upgrade Required"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Time-out"},
        {505, "HTTP Version not supported"},
        {506, "Variant Also Negotiates"},
        {507, "Insufficient Storage"},
        {509, "Bandwidth Limit Exceeded"},
        {510, "Not Extended"},
    };
    for (const auto& p : kPhrases)
        statusCodes().insert(p.code, QString::fromLatin1(p.phrase));
}

QHttpServer::~QHttpServer() = default;

bool QHttpServer::listen(quint16 port)
{
    m_tcpServer = new QTcpServer(this);
    // With port 0 the system picks a free one, which serverPort() then tells. After a failure the
    // pointer is null again, so serverPort() gives 0.
    if (!m_tcpServer->listen(QHostAddress::Any, port)) {
        delete m_tcpServer;
        m_tcpServer = nullptr;
        return false;
    }
    // The toolkit queues 50 connections at most: a burst of more clients
    // would see their connects dropped and retried a second later.
    zh::platform::setListenBacklog(int(m_tcpServer->socketDescriptor()), listenBacklog);
    connect(m_tcpServer, &QTcpServer::newConnection, this, &QHttpServer::newConnection);
    m_sweep = new QTimer(this);
    connect(m_sweep, &QTimer::timeout, this, [this] {
        // A copy, since a check can close a connection and run slots that change the list; the
        // contains() test skips those that have left it meanwhile.
        const QList<QHttpConnection*> connections = m_connections;
        for (QHttpConnection* c : connections)
            if (m_connections.contains(c))
                c->checkDeadline();
    });
    // A deadline is therefore noticed up to about 250 ms after it has passed.
    m_sweep->start(250);
    return true;
}

quint16 QHttpServer::serverPort() const { return m_tcpServer ? m_tcpServer->serverPort() : 0; }

bool QHttpServer::reserveBody(qint64 bytes)
{
    // Compared by subtraction, so that a huge length cannot overflow the sum. With a limit of 100
    // and 70 taken, 30 still fits and 31 is refused, leaving the count unchanged.
    if (bytes < 0 || bytes > maxPendingBodyBytes - m_pendingBodyBytes)
        return false;
    m_pendingBodyBytes += bytes;
    return true;
}

void QHttpServer::releaseBody(qint64 bytes)
{
    m_pendingBodyBytes = qMax<qint64>(0, m_pendingBodyBytes - bytes);
}

void QHttpServer::newConnection()
{
    while (m_tcpServer && m_tcpServer->hasPendingConnections()) {
        QTcpSocket* socket = m_tcpServer->nextPendingConnection();
        if (m_connections.size() >= maxConnections) {
            QHttpConnection* idlest = nullptr;
            // Starting from the threshold leaves out those that have waited less. Were it 1000,
            // waits of 900, 1500 and 1200 would pick the 1500; on a tie the earlier connection in
            // the list is taken.
            qint64 longest = displaceAfterMs;
            for (QHttpConnection* c : qAsConst(m_connections)) {
                const qint64 waited = c->waitingForRequestMs();
                if (waited > longest) {
                    idlest = c;
                    longest = waited;
                }
            }
            if (!idlest) {
                // Over the cap: refused at once, without reading its request.
                socket->write("HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
                // abort() drops what Qt still buffers, so the answer must be pushed out first.
                socket->flush();
                socket->abort();
                socket->deleteLater();
                continue;
            }
            idlest->close();
            // close() only schedules the deletion. Taken off the list now, the connection no
            // longer counts against the cap; the removal on destroyed() then finds nothing.
            m_connections.removeAll(idlest);
        }
        // The server must be the parent: the connection finds the body allowance through it.
        auto* connection = new QHttpConnection(socket, this);
        m_connections.append(connection);
        // By then the pointer is only compared, not followed.
        connect(connection, &QObject::destroyed, this, [this, connection] { m_connections.removeAll(connection); });
        connect(connection, &QHttpConnection::newRequest, this, &QHttpServer::newRequest);
        // Requests are read in the order their connections came, at the
        // next turn of the event loop (the loop reports ready sockets in an
        // order of its own, so that a request that came early could wait
        // behind many that came later).
        if (m_fresh.isEmpty())
            QMetaObject::invokeMethod(this, &QHttpServer::readFresh, Qt::QueuedConnection);
        // Appended after the empty test, so three connections accepted in one turn queue a single
        // readFresh().
        m_fresh.append(connection);
    }
}

void QHttpServer::readFresh()
{
    // Emptied before reading, so that a connection accepted meanwhile starts a new batch with its
    // own call. An entry turns null if its connection was deleted before this turn.
    const QList<QPointer<QHttpConnection>> fresh = std::exchange(m_fresh, {});
    for (const QPointer<QHttpConnection>& connection : fresh)
        if (connection)
            connection->readArrived();
}
