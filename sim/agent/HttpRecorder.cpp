/*
 * Reads HTTP requests from local TCP connections, records them and writes back what the handler
 * returns. Each socket has its own buffer in m_pending, which grows with every read until it holds
 * a whole request; that request is then cut off, stored, announced by signal and answered, in this
 * order. The mutex guards only the list of recorded requests.
 */
#include "HttpRecorder.h"

#include <QHostAddress>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>

namespace zh::sim::agent {

namespace {
// Requests larger than this close the connection.
constexpr int kMaxRequestBytes = 16 * 1024 * 1024;
} // namespace

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

HttpRecorder::HttpRecorder(QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpRecorder::onConnection);
}

HttpRecorder::~HttpRecorder() = default;

bool HttpRecorder::listen(quint16 port)
{
    return m_server->listen(QHostAddress::LocalHost, port);
}

quint16 HttpRecorder::port() const
{
    return m_server->serverPort();
}

QList<RecordedRequest> HttpRecorder::requests() const
{
    QMutexLocker lock(&m_lock);
    return m_requests;
}

void HttpRecorder::clearRequests()
{
    QMutexLocker lock(&m_lock);
    m_requests.clear();
}

void HttpRecorder::onConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_pending.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        // Runs inside a signal of the socket, so the socket is deleted later by the event loop and
        // not here.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
    }
}

void HttpRecorder::onReadable(QTcpSocket* socket)
{
    QByteArray& buffer = m_pending[socket];
    buffer += socket->readAll();
    if (buffer.size() > kMaxRequestBytes) {
        // abort() can emit disconnected at once, which removes this buffer from m_pending; the
        // reference must not be touched afterwards, hence the return after each abort.
        socket->abort();
        return;
    }
    // One read may bring several requests; each pass handles one, until the rest is incomplete.
    for (;;) {
        const int headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Splitting at the line feed leaves a carriage return on each line, which the trimming
        // below takes off.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        if (requestLine.size() < 3) {
            socket->abort();
            return;
        }
        RecordedRequest request;
        request.method = requestLine.at(0);
        request.target = requestLine.at(1);
        for (int i = 1; i < lines.size(); ++i) {
            const int colon = lines.at(i).indexOf(':');
            // Lines without a name before the colon are ignored, and a repeated header keeps its
            // last value.
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(), lines.at(i).mid(colon + 1).trimmed());
        }
        bool ok = true;
        const QByteArray lengthText = request.header("content-length");
        // Without the header the body counts as empty; text that is not a number clears ok and
        // drops the connection.
        const int length = lengthText.isEmpty() ? 0 : lengthText.toInt(&ok);
        if (!ok || length < 0 || length > kMaxRequestBytes) {
            socket->abort();
            return;
        }
        // With a head of 60 bytes and a length of 10, 74 bytes are needed. Until then the buffer
        // stays whole and the head is parsed again on the next read.
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        buffer.remove(0, headEnd + 4 + length);
        {
            // Let go before the signal and the handler, which may call requests() and would
            // otherwise block on this same lock.
            QMutexLocker lock(&m_lock);
            m_requests.append(request);
        }
        emit requestReceived(request);
        // The request is already recorded and announced; only the reply is left out.
        if (m_silent)
            continue;
        const RecordedReply reply = m_handler ? m_handler(request) : RecordedReply{};
        if (reply.closeConnection) {
            socket->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        out += "Content-Type: " + reply.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n\r\n";
        out += reply.body;
        socket->write(out);
    }
}

} // namespace zh::sim::agent
