#pragma once
// One accepted connection: parses its requests and carries their responses.

#include "HttpTypes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <memory>

class QTcpSocket;
class QHttpServer;
class QHttpRequest;
class QHttpResponse;
struct http_parser;
struct http_parser_settings;

class QHttpConnection : public QObject
{
    Q_OBJECT
public:
    QHttpConnection(QTcpSocket* socket, QObject* parent = nullptr);
    ~QHttpConnection() override;

    // Parses bytes as if they had arrived on the socket.
    void feed(const QByteArray& bytes);

    // How long this connection has waited for (the rest of) a request; -1
    // while a request waits for its answer or after the last answer.
    qint64 waitingForRequestMs() const;
    // Closes at once (the server makes room for a new connection).
    void close();
    // Closes when the time of the current phase has run out (the server
    // asks every connection in turn).
    void checkDeadline();
    // Reads a request that has arrived already and not been read yet.
    void readArrived();

    // For the response.
    // last: the connection's final bytes follow (they leave together).
    void write(const QByteArray& data, bool last = false);
    void flush();
    void waitForBytesWritten();

signals:
    void newRequest(QHttpRequest* request, QHttpResponse* response);
    void allBytesWritten();

private slots:
    void parseRequest();
    void responseDone();
    void socketDisconnected();
    void invalidateRequest();
    void requestDestroyed(QObject* request);
    void updateWriteCount(qint64 count);

private:
    static int onMessageBegin(http_parser* parser);
    static int onUrl(http_parser* parser, const char* at, size_t length);
    static int onHeaderField(http_parser* parser, const char* at, size_t length);
    static int onHeaderValue(http_parser* parser, const char* at, size_t length);
    static int onHeadersComplete(http_parser* parser);
    static int onBody(http_parser* parser, const char* at, size_t length);
    static int onMessageComplete(http_parser* parser);

    // Receiving: a request is due (its time runs). Answering: a complete
    // request waits for its answer (no time limit). Closing: the last answer
    // is ended and leaves (its time runs).
    enum class Phase { Receiving, Answering, Closing };

    void refuse(int status);
    void storeHeaderPair();
    void timedOut();
    void startDeadline();
    void releaseReservation();
    // The message the parser paused at is complete: hand it on.
    void completeMessage(bool bytesFollow);

    QTcpSocket* m_socket;
    std::unique_ptr<http_parser> m_parser;
    std::unique_ptr<http_parser_settings> m_parserSettings;
    QHttpRequest* m_request = nullptr;
    QByteArray m_currentUrl;
    HeaderHash m_currentHeaders;
    QString m_currentHeaderField;
    QString m_currentHeaderValue;
    qint64 m_transmitLen = 0;
    qint64 m_transmitPos = 0;
    qint64 m_bodyReceived = 0;
    qint64 m_bodyReserved = 0;  // taken of the server's shared allowance
    bool m_refused = false;
    bool m_requestHandedOut = false;
    bool m_messageComplete = false;
    bool m_lengthless = false;  // a PUT or POST without length or chunks
    bool m_corked = false;
    Phase m_phase = Phase::Receiving;
    QPointer<QHttpServer> m_server;
    QElapsedTimer m_deadline;  // since the current phase's time started
    bool m_deadlineSet = false;
    QElapsedTimer m_receivingSince;
};
