#pragma once
// A small HTTP/1.1 server on 127.0.0.1 that records every request it
// receives (method, target, headers, body) and answers each through a
// handler, 200 with an empty body unless the handler says otherwise. In
// silent mode it accepts connections and reads requests but never answers.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace zh::sim::agent {

struct RecordedRequest {
    QByteArray method;
    QByteArray target;                 // path and query as sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
};

struct RecordedReply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    bool closeConnection = false; // drop the connection instead of answering
};

class HttpRecorder : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<RecordedReply(const RecordedRequest&)>;

    explicit HttpRecorder(QObject* parent = nullptr);
    ~HttpRecorder() override;

    // Listens on 127.0.0.1 (0 takes a free port); false when it cannot.
    bool listen(quint16 port);
    quint16 port() const;

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    void setSilent(bool silent) { m_silent = silent; }

    QList<RecordedRequest> requests() const;
    void clearRequests();

signals:
    void requestReceived(const zh::sim::agent::RecordedRequest& request);

private:
    void onConnection();
    void onReadable(QTcpSocket* socket);

    QTcpServer* m_server;
    Handler m_handler;
    bool m_silent = false;
    QMap<QTcpSocket*, QByteArray> m_pending;
    mutable QMutex m_lock;
    QList<RecordedRequest> m_requests;
};

// The reason phrase of a status code the recorder sends.
QByteArray reasonPhrase(int status);

} // namespace zh::sim::agent
