#pragma once
// A small HTTP/1.1 server over the toolkit's TCP server and the http-parser
// library: every request reaches the user with its response writer through
// newRequest().

#include "HttpTypes.h"

#include <QHash>
#include <QObject>

class QTcpServer;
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

signals:
    void newRequest(QHttpRequest* request, QHttpResponse* response);

private slots:
    void newConnection();

private:
    QTcpServer* m_tcpServer = nullptr;
};
