#pragma once
// The simulated instrument's motion-JPEG stream on 127.0.0.1: every client
// that connects gets a multipart stream of JPEG pictures about 30 times a
// second; the stream can be stopped and resumed (clients stay connected),
// and every request line received is logged.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace zh::sim::instrument {

class InstrumentStream : public QObject
{
    Q_OBJECT
public:
    explicit InstrumentStream(QObject* parent = nullptr);
    ~InstrumentStream() override;

    // Listens on 127.0.0.1 (0 takes a free port); false when it cannot.
    bool listen(quint16 port);
    quint16 port() const;

    void setStopped(bool stopped) { m_stopped = stopped; }
    // The picture sent; a null picture sends the simulator's end face.
    void setPicture(const QImage& picture);
    int connectionsAccepted() const { return m_accepted; }
    QStringList requests() const;
    int framesSent() const { return m_framesSent; }

private slots:
    void onConnection();
    void tick();

private:
    QTcpServer* m_server;
    QTimer* m_timer;
    QList<QTcpSocket*> m_clients;
    QImage m_picture;
    bool m_stopped = false;
    int m_accepted = 0;
    int m_framesSent = 0;
    mutable QMutex m_lock;
    QStringList m_requests;
};

} // namespace zh::sim::instrument
