#pragma once
// Serves the live image again as a motion-JPEG stream: every 33 ms each
// connected client gets the latest image as one part.

#include <QImage>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>

#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;

// The latest image, handed from the GUI thread to the server's thread.
class LatestImage
{
public:
    void set(const QImage& image)
    {
        QMutexLocker lock(&m_lock);
        m_image = image;
    }
    QImage get() const
    {
        QMutexLocker lock(&m_lock);
        return m_image;
    }

private:
    mutable QMutex m_lock;
    QImage m_image;
};

class StreamServer : public QObject
{
    Q_OBJECT
public:
    explicit StreamServer(std::shared_ptr<LatestImage> latest, quint16 port, QObject* parent = nullptr);
    ~StreamServer() override;

    // Clients at most. One more takes the place of the client that has taken
    // nothing for longest, when that one has taken nothing for a second;
    // else it is closed at once and the others keep their stream.
    static constexpr int maxClients = 32;
    static constexpr int displaceAfterMs = 1000;
    // The system's send buffer of each client: a client that stops reading
    // is seen stalled within a few frames.
    static constexpr int sendBufferBytes = 64 * 1024;
    // A client that has not taken its last part for this long is dropped.
    static constexpr int stallTimeoutMs = 10000;
    // Stream headers are written again only while a client holds less than
    // this of unsent bytes.
    static constexpr qint64 maxUnsentBytes = 256 * 1024;

    // The stream port: 8086, or $ZH_STREAM_PORT.
    static quint16 defaultPort();
    quint16 serverPort() const;
    int clientCount() const { return m_clients.size(); }

public slots:
    void slotNewConnection();
    void slotReadyRead();
    void slotDisconnected();
    void streamData();

private:
    // Off the list, and what it holds unsent dropped with it.
    void dropClient(QTcpSocket* client);

    std::shared_ptr<LatestImage> m_latest;
    QTcpServer* m_server = nullptr;
    QList<QTcpSocket*> m_clients;
    // When each client that has not yet sent anything was accepted.
    QHash<QTcpSocket*, QElapsedTimer> m_silentSince;
    // When each client last took bytes (or held none unsent).
    QHash<QTcpSocket*, QElapsedTimer> m_lastProgress;
    QTimer* m_timer = nullptr;
};
