#include "StreamServer.h"

#include "Environment.h"
#include "TcpSocket.h"

#include <QBuffer>
#include <QDebug>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

quint16 StreamServer::defaultPort()
{
    return quint16(zh::platform::portFromEnv("ZH_STREAM_PORT", 8086, true)); // 0: a free port
}

StreamServer::StreamServer(std::shared_ptr<LatestImage> latest, quint16 port, QObject* parent)
    : QObject(parent), m_latest(std::move(latest))
{
    qDebug() << "streamserver started ...";
    m_server = new QTcpServer;
    if (!m_server->listen(QHostAddress::Any, port))
        qWarning().noquote() << QString("image stream server cannot listen on port %1").arg(port);
    connect(m_server, &QTcpServer::newConnection, this, &StreamServer::slotNewConnection);
    m_timer = new QTimer;
    connect(m_timer, &QTimer::timeout, this, &StreamServer::streamData);
    m_timer->start(33);
}

StreamServer::~StreamServer()
{
    delete m_timer;
    // Taken off the list first: an abort reports the disconnect at once.
    const QList<QTcpSocket*> clients = m_clients;
    m_clients.clear();
    for (QTcpSocket* c : clients) {
        disconnect(c, nullptr, this, nullptr);
        c->abort();
        delete c;
    }
    delete m_server;
}

quint16 StreamServer::serverPort() const { return m_server->isListening() ? m_server->serverPort() : 0; }

void StreamServer::slotNewConnection()
{
    qDebug() << "slotNewConnection";
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        qDebug() << "socketDescriptor" << socket->socketDescriptor();
        if (m_clients.size() >= maxClients) {
            QTcpSocket* stalled = nullptr;
            qint64 longest = displaceAfterMs;
            for (QTcpSocket* client : qAsConst(m_clients)) {
                const qint64 idle = m_lastProgress.value(client).elapsed();
                if (client->bytesToWrite() > 0 && idle > longest) {
                    stalled = client;
                    longest = idle;
                }
            }
            if (!stalled) {
                qDebug() << "stream clients at their limit: connection closed";
                socket->abort();
                socket->deleteLater();
                continue;
            }
            qDebug() << "stream clients at their limit: a stalled one makes room";
            dropClient(stalled);
        }
        socket->setParent(nullptr);
        socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, sendBufferBytes);
        m_clients.append(socket);
        m_silentSince[socket].start();
        m_lastProgress[socket].start();
        connect(socket, &QTcpSocket::readyRead, this, &StreamServer::slotReadyRead);
        connect(socket, &QTcpSocket::disconnected, this, &StreamServer::slotDisconnected);
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { m_lastProgress[socket].restart(); });
    }
}

void StreamServer::slotReadyRead()
{
    qDebug() << "slotReadyRead";
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        return;
    socket->readAll();
    m_silentSince.remove(socket);
    // A client that sends and never reads cannot pile headers up.
    if (socket->bytesToWrite() >= maxUnsentBytes)
        return;
    socket->write("HTTP/1.0 200 OK\r\n"
                  "Server: GlintraxAPEX image stream\r\n"
                  "Cache-Control: no-cache\r\n"
                  "Cache-Control: private\r\n"
                  "Content-Type: multipart/x-mixed-replace;boundary=--boundary\r\n\r\n");
}

void StreamServer::slotDisconnected()
{
    qDebug() << "StreamServer slotDisconnected";
    auto* socket = qobject_cast<QTcpSocket*>(sender());
    if (!socket)
        return;
    socket->abort();
    m_clients.removeAll(socket);
    m_silentSince.remove(socket);
    m_lastProgress.remove(socket);
    socket->deleteLater();
}

void StreamServer::streamData()
{
    if (m_clients.isEmpty())
        return;
    const QImage image = m_latest ? m_latest->get() : QImage();
    QList<QTcpSocket*> stalled;
    QByteArray jpeg;
    bool encoded = false;
    // A copy: a write may report a disconnect, which takes the client off
    // the list at once.
    const QList<QTcpSocket*> clients = m_clients;
    for (QTcpSocket* client : clients) {
        if (!m_clients.contains(client))
            continue;
        // A client still holding unsent bytes of its last part gets no new
        // one (it is given the newest image once it has taken that) and
        // costs nothing meanwhile; one that takes nothing for the stall time
        // is dropped.
        if (client->bytesToWrite() > 0) {
            if (m_lastProgress.value(client).elapsed() > stallTimeoutMs)
                stalled << client;
            continue;
        }
        m_lastProgress[client].restart();
        // A client that asks for the stream does so as soon as it has
        // connected: its header must come before its first part. A client
        // that sends nothing gets parts from its second tick on.
        const auto silent = m_silentSince.constFind(client);
        if (silent != m_silentSince.cend() && silent->elapsed() < 100)
            continue;
        // Encoded once a tick for all the clients that get a part: the
        // bytes are the same for each.
        if (!encoded) {
            encoded = true;
            if (!image.isNull()) {
                QBuffer buffer(&jpeg);
                buffer.open(QIODevice::WriteOnly);
                image.save(&buffer, "JPEG");
            }
        }
        client->write("--boundary\r\nContent-Type: image/jpeg\r\nContent-Length: "
                      + QByteArray::number(jpeg.size()) + "\r\n\r\n");
        client->write(jpeg);
        client->flush();
    }
    for (QTcpSocket* client : stalled) {
        qDebug() << "stream client takes no parts: dropped";
        dropClient(client);
    }
}

void StreamServer::dropClient(QTcpSocket* client)
{
    m_clients.removeAll(client);
    m_silentSince.remove(client);
    m_lastProgress.remove(client);
    disconnect(client, nullptr, this, nullptr);
    zh::platform::setResetOnClose(int(client->socketDescriptor()));
    client->abort();
    client->deleteLater();
}
