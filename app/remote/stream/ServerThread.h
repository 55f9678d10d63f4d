#pragma once
// The thread of the image stream server; its latest image is set from the
// GUI thread by each frame of the stream client.

#include "StreamServer.h"

#include <QAtomicInteger>
#include <QPixmap>
#include <QThread>

#include <memory>

class ServerThread : public QThread
{
    Q_OBJECT
public:
    ServerThread();
    ~ServerThread() override;

    // The port to serve on (StreamServer::defaultPort() unless set before start()).
    quint16 port = StreamServer::defaultPort();
    // The port listened on once the server runs (0 before, or when it cannot listen).
    QAtomicInteger<quint16> listeningPort{0};

public slots:
    void slotResultReady(double rate, QPixmap frame);

protected:
    void run() override;

private:
    std::shared_ptr<LatestImage> m_latest = std::make_shared<LatestImage>();
    StreamServer* m_server = nullptr;
};
