/*
 * Serves an endless multipart JPEG stream over plain TCP sockets. Each new connection joins the
 * client list; what it sends is logged and answered with the multipart header, while a timer
 * encodes one picture per tick and writes the same bytes to all clients. Only the request log is
 * guarded by the mutex.
 */
#include "InstrumentStream.h"

#include "InstrumentPicture.h"

#include <QBuffer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace zh::sim::instrument {

InstrumentStream::InstrumentStream(QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this)), m_timer(new QTimer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &InstrumentStream::onConnection);
    connect(m_timer, &QTimer::timeout, this, &InstrumentStream::tick);
}

InstrumentStream::~InstrumentStream() = default;

bool InstrumentStream::listen(quint16 port)
{
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return false;
    // Started only once the port is bound; 33 ms per tick gives about 30 pictures a second.
    m_timer->start(33);
    return true;
}

quint16 InstrumentStream::port() const { return m_server->serverPort(); }

void InstrumentStream::setPicture(const QImage& picture) { m_picture = picture; }

QStringList InstrumentStream::requests() const
{
    QMutexLocker lock(&m_lock);
    return m_requests;
}

void InstrumentStream::onConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        ++m_accepted;
        m_clients.append(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            const QByteArray bytes = socket->readAll();
            {
                QMutexLocker lock(&m_lock);
                m_requests << QString::fromLatin1(bytes);
            }
            socket->write("HTTP/1.0 200 OK\r\nContent-Type: multipart/x-mixed-replace;boundary=frame\r\n\r\n");
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // The socket leaves the list first, so tick() cannot write to it later; deleteLater
            // because it is still emitting this signal.
            m_clients.removeAll(socket);
            socket->deleteLater();
        });
    }
}

void InstrumentStream::tick()
{
    if (m_stopped || m_clients.isEmpty())
        return;
    const QImage picture = m_picture.isNull() ? endFacePicture(640, 480, m_framesSent) : m_picture;
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    const QByteArray part = "--frame\r\nContent-Type: image/jpeg\r\nContent-Length: "
                            + QByteArray::number(jpeg.size()) + "\r\n\r\n" + jpeg + "\r\n";
    for (QTcpSocket* c : m_clients)
        c->write(part);
    // Counts pictures, not writes: two clients still raise it by one. The new value is the number
    // drawn into the next built-in picture.
    ++m_framesSent;
}

} // namespace zh::sim::instrument
