#pragma once
// The client of the companion instrument's motion-JPEG stream: reconnects
// every 5 s while the instrument is unreachable, cuts the newest complete
// JPEG out of the bytes and reports it with the frame rate.

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>

class QTcpSocket;
class QTimer;

class StreamThread : public QObject
{
    Q_OBJECT
public:
    StreamThread();
    ~StreamThread() override;

    QString host;
    QMutex mutex;

    // The instrument's stream port: 8086, or $ZH_INSTRUMENT_STREAM_PORT.
    static quint16 defaultPort();
    quint16 port = defaultPort();
    // Whether the host answers; the system's ping by default, tests replace it.
    std::function<bool(const QString& host)> reachable;
    // The receive buffer never grows past this; beyond it, it is emptied.
    static constexpr int maxBuffer = 8 * 1024 * 1024;
    int bufferedBytes() const { return m_buffer.size(); }

    // The frame rate text of a rate: truncated to a whole number.
    static QString rateText(double rate) { return QString::number(int(rate)); }

signals:
    void sigResultReady(double rate, QPixmap frame);
    void sigDisplayError(QString state);

public:
    // Takes bytes as if they had arrived on the socket (the cut of frames).
    void receive(const QByteArray& bytes);
    // Stops the timer and closes the socket, on the client's thread.
    void shutdown();
    bool hasSocket() const { return m_socket != nullptr; }

public slots:
    void startStream();
    void ConnectToHost();
    void slotConnected();
    void tcpReady();
    void slotDisconnected();
    void displayError(QAbstractSocket::SocketError error);

private:

    QTcpSocket* m_socket = nullptr;
    QByteArray m_buffer;
    QTimer* m_timer = nullptr;
};
