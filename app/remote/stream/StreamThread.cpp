/*
 * Keeps a connection to the instrument's stream and turns its bytes into pixmaps. A 5 s timer
 * drives ConnectToHost() until slotConnected() stops it and sends the request; slotDisconnected()
 * starts it again. Arriving bytes go through tcpReady() to receive(), which cuts out a frame and
 * emits it. The rate counters are shared by all instances.
 */
#include "StreamThread.h"

#include "Ping.h"

#include "Environment.h"

#include <QDebug>
#include <QImage>
#include <QImageReader>
#include <QTcpSocket>
#include <QTimer>

namespace {
// The frame rate is measured over windows of just over one second, for the
// whole program.
QElapsedTimer g_rateClock;
int g_frameCount = 0;
double g_lastRate = 0;

const QByteArray kStreamRequest("GET /?action=stream\r\n\r\n");
} // namespace

quint16 StreamThread::defaultPort()
{
    return quint16(zh::platform::portFromEnv("ZH_INSTRUMENT_STREAM_PORT", 8086, false));
}

StreamThread::StreamThread()
{
    // Replaceable before the stream starts; an empty function means that no connection is ever
    // tried.
    reachable = [](const QString& h) {
        return zh::platform::pingHost(h.toStdString()) == zh::platform::PingResult::Answered;
    };
}

StreamThread::~StreamThread()
{
    shutdown();
}

void StreamThread::startStream()
{
    qDebug() << "startStream";
    m_timer = new QTimer(this);
    m_timer->setInterval(5000);
    connect(m_timer, &QTimer::timeout, this, &StreamThread::ConnectToHost);
    m_socket = new QTcpSocket;
    connect(m_socket, &QTcpSocket::connected, this, &StreamThread::slotConnected);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &StreamThread::displayError);
    connect(m_socket, &QTcpSocket::disconnected, this, &StreamThread::slotDisconnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &StreamThread::tcpReady);
    // The first attempt comes only after one full interval, 5 s from here.
    m_timer->start();
}

void StreamThread::ConnectToHost()
{
    qDebug() << "ConnectToHost() ping" << host;
    if (!reachable || !reachable(host))
        return;
    emit sigDisplayError("Reconnect");
    qDebug() << "socket state" << m_socket->state();
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        return;
    // Drops an attempt still pending from an earlier tick, since connectToHost() needs an
    // unconnected socket.
    m_socket->abort();
    qDebug() << "connectToHost" << host << port;
    m_socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void StreamThread::slotConnected()
{
    qDebug() << "connected ...";
    m_timer->stop();
    m_socket->write(kStreamRequest);
    m_socket->flush();
    g_rateClock.start();
    g_frameCount = 0;
}

void StreamThread::tcpReady()
{
    if (m_socket->bytesAvailable() == 0) {
        m_socket->write(kStreamRequest);
        m_socket->flush();
        return;
    }
    QByteArray bytes;
    while (m_socket->bytesAvailable() > 0)
        bytes.append(m_socket->readAll());
    receive(bytes);
}

void StreamThread::shutdown()
{
    if (m_timer)
        m_timer->stop();
    if (m_socket) {
        // Must come before close(): otherwise the disconnect would reach slotDisconnected(), which
        // starts the timer again.
        m_socket->disconnect(this);
        m_socket->close();
        delete m_socket;
        // The destructor calls shutdown() once more; the null pointer makes that second call skip
        // the socket.
        m_socket = nullptr;
    }
}

void StreamThread::receive(const QByteArray& bytes)
{
    m_buffer.append(bytes);
    // Both searches run from the back, so older frames in the buffer are skipped. With the last
    // start marker at 40 and the last end marker at 240, the frame is the 202 bytes from 40 to
    // 241, and 242 bytes leave the buffer.
    const int start = m_buffer.lastIndexOf("\xFF\xD8");
    const int end = m_buffer.lastIndexOf("\xFF\xD9");
    if (start < 0 || end < 0 || start > end) {
        // No complete frame yet: keep only what may still belong to one, and
        // never more than the bound.
        if (start > 0)
            m_buffer.remove(0, start);
        else if (start < 0 && m_buffer.size() > 1)
            m_buffer.remove(0, m_buffer.size() - 1); // a marker may straddle reads
        if (m_buffer.size() > maxBuffer)
            m_buffer.clear();
        return;
    }
    const QByteArray frame = m_buffer.mid(start, end + 2 - start);
    // Removed before decoding, so that a frame that fails to decode is not tried again with the
    // next bytes.
    m_buffer.remove(0, end + 2);
    QImage image;
    if (!image.loadFromData(frame, "JPEG")) {
        QStringList formats;
        for (const QByteArray& f : QImageReader::supportedImageFormats())
            formats << QString::fromLatin1(f);
        qDebug().noquote() << "error: bad data or JPEG is not supported. currently supported types are: "
                                  + QString("(%1)").arg(formats.join(", "));
        return;
    }
    ++g_frameCount;
    if (!g_rateClock.isValid())
        g_rateClock.start();
    // 26 frames in 1040 ms give 26 / 1.04 = 25 frames per second. Between windows each frame
    // carries the last window's rate, which is 0 until the first window has passed.
    const qint64 elapsed = g_rateClock.elapsed();
    if (elapsed > 1000) {
        g_lastRate = g_frameCount / (elapsed / 1000.0);
        g_rateClock.restart();
        g_frameCount = 0;
    }
    emit sigResultReady(g_lastRate, QPixmap::fromImage(image));
    m_buffer.clear();
}

void StreamThread::slotDisconnected()
{
    qDebug() << "slotDisconnected";
    emit sigDisplayError("Disconnect");
    if (m_timer)
        m_timer->start();
}

// Only logs. Retrying is left to the timer, which still runs after a failed attempt and is
// restarted by slotDisconnected() after a lost connection.
void StreamThread::displayError(QAbstractSocket::SocketError error)
{
    qDebug() << "displayError";
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        qDebug() << "The connection was refused by the peer. Make sure the fortune server is running, and check "
                    "that the host name and port settings are correct.";
        break;
    case QAbstractSocket::RemoteHostClosedError:
        break;
    case QAbstractSocket::HostNotFoundError:
        qDebug() << "The host was not found. Please check the host name and port settings.";
        break;
    default:
        qDebug().noquote() << QString("The following error occurred: %1.").arg(m_socket->errorString());
    }
}
