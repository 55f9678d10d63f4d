#pragma once
// The writer of one response: headers, status line, body and end. The
// response decides keep-alive from the headers its user sets, and deletes
// itself after it has finished.

#include "HttpTypes.h"

#include <QByteArray>
#include <QObject>

class QHttpConnection;

class QHttpResponse : public QObject
{
    Q_OBJECT
public:
    explicit QHttpResponse(QHttpConnection* connection);
    ~QHttpResponse() override;

    bool isFinished() const { return m_finished; }
    bool closesConnection() const { return m_last; }

public slots:
    void setHeader(const QString& field, const QString& value);
    void writeHead(int statusCode);
    void write(const QByteArray& data);
    void flush();
    void waitForBytesWritten();
    void end(const QByteArray& data = QByteArray());

signals:
    void allBytesWritten();
    void done();

private slots:
    void connectionClosed();

private:
    friend class QHttpConnection;
    static void writeHeader(QByteArray& head, const char* field, const QString& value);
    void writeHeaders(QByteArray& head);
    // The current time as the "Date" header gives it (RFC 1123, GMT).
    static QString dateText();
    // The held head and data to the connection; last: the connection's
    // final bytes.
    void send(const QByteArray& data, bool last);

    QHttpConnection* m_connection;
    HeaderHash m_headers;
    QByteArray m_head;  // written and not yet sent
    bool m_headerWritten = false;
    bool m_sentConnectionHeader = false;
    bool m_sentContentLengthHeader = false;
    bool m_sentTransferEncodingHeader = false;
    bool m_sentDate = false;
    bool m_keepAlive = true;
    bool m_last = false;
    bool m_useChunkedEncoding = false;
    bool m_finished = false;
};
