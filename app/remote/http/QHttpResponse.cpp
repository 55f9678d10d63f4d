/*
 * Turns one answer into bytes and passes them to its connection. Headers are collected first;
 * writeHead() then makes the head from them, settles whether the connection can stay open, and
 * holds the head until send() puts it before the first bytes that leave. Headers set after that no
 * longer reach the peer. end(), or the loss of the connection, marks the response finished, emits
 * done() and schedules its deletion; on done() the connection either closes or waits for its next
 * request.
 */
#include "QHttpResponse.h"

#include "QHttpConnection.h"
#include "QHttpServer.h"

#include <QDateTime>
#include <QDebug>
#include <QLocale>

#include <utility>

// Has no parent: it goes by its own deleteLater(), after end() or once the connection is
// destroyed.
QHttpResponse::QHttpResponse(QHttpConnection* connection) : m_connection(connection)
{
    connect(m_connection, &QHttpConnection::allBytesWritten, this, &QHttpResponse::allBytesWritten);
}

QHttpResponse::~QHttpResponse() = default;

QString QHttpResponse::dateText()
{
    // Made again once a second, not for every answer.
    thread_local qint64 second = -1;
    // One copy for each thread, so the cached text needs no lock.
    thread_local QString text;
    const qint64 now = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (now != second) {
        second = now;
        // The C locale keeps day and month names English whatever the system's language.
        text = QLocale::c().toString(QDateTime::fromSecsSinceEpoch(now, Qt::UTC), "ddd, dd MMM yyyy hh:mm:ss") +
               " GMT";
    }
    return text;
}

void QHttpResponse::setHeader(const QString& field, const QString& value)
{
    if (m_finished) {
        qWarning() << "QHttpResponse::setHeader() Cannot set headers after response has finished.";
        return;
    }
    m_headers[field] = value;
}

void QHttpResponse::writeHeader(QByteArray& head, const char* field, const QString& value)
{
    head += field;
    head += ": ";
    head += value.toLatin1();
    head += "\r\n";
}

void QHttpResponse::writeHeaders(QByteArray& head)
{
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it) {
        const QString& name = it.key();
        const QString& value = it.value();
        if (name.compare("connection", Qt::CaseInsensitive) == 0) {
            m_sentConnectionHeader = true;
            // Any value but "close" counts as a wish to keep the connection.
            if (value.compare("close", Qt::CaseInsensitive) == 0)
                m_last = true;
            else
                m_keepAlive = true;
        } else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            m_sentTransferEncodingHeader = true;
            if (value.compare("chunked", Qt::CaseInsensitive) == 0)
                m_useChunkedEncoding = true;
        } else if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            m_sentContentLengthHeader = true;
        } else if (name.compare("date", Qt::CaseInsensitive) == 0) {
            m_sentDate = true;
        }
        writeHeader(head, name.toLatin1().constData(), value);
    }

    if (!m_sentConnectionHeader) {
        // With "Content-Length: 5" an HTTP/1.1 answer gets keep-alive; an HTTP/1.0 request has
        // cleared m_keepAlive, so the same answer gets close.
        if (m_keepAlive && (m_sentContentLengthHeader || m_useChunkedEncoding)) {
            writeHeader(head, "Connection", "keep-alive");
        } else {
            m_last = true;
            writeHeader(head, "Connection", "close");
        }
    }
    // With neither header only the end of the connection can mark the end of the body, so this
    // answer must be the last.
    if (!m_sentContentLengthHeader && !m_sentTransferEncodingHeader) {
        if (m_useChunkedEncoding)
            writeHeader(head, "Transfer-Encoding", "chunked");
        else
            m_last = true;
    }
    if (!m_sentDate)
        writeHeader(head, "Date", dateText());
}

void QHttpResponse::writeHead(int statusCode)
{
    if (m_finished) {
        qWarning() << "QHttpResponse::writeHead() Cannot write headers after response has finished.";
        return;
    }
    if (m_headerWritten) {
        qWarning() << "QHttpResponse::writeHead() Already called once for this response.";
        return;
    }
    if (!m_connection)
        return;
    auto& table = QHttpServer::statusCodes();
    auto phrase = table.find(statusCode);
    // A code missing from the table, such as 299, is added with an empty phrase, and the status
    // line ends after the code and a space.
    if (phrase == table.end())
        phrase = table.insert(statusCode, QString());
    // The head waits for the first body bytes, the end or a flush, and
    // leaves with them in one piece.
    QByteArray head;
    head.reserve(256);
    head += "HTTP/1.1 ";
    head += QByteArray::number(statusCode);
    head += ' ';
    head += phrase->toLatin1();
    head += "\r\n";
    writeHeaders(head);
    head += "\r\n";
    m_head = head;
    m_headerWritten = true;
}

void QHttpResponse::send(const QByteArray& data, bool last)
{
    if (!m_connection)
        return;
    if (m_head.isEmpty()) {
        m_connection->write(data, last);
        return;
    }
    // The held head is emptied before the write: the write can emit allBytesWritten at once, and a
    // slot that sends more must not send the head again.
    QByteArray bytes = std::exchange(m_head, QByteArray());
    bytes += data;
    m_connection->write(bytes, last);
}

void QHttpResponse::write(const QByteArray& data)
{
    if (m_finished) {
        qWarning() << "QHttpResponse::write() Cannot write body after response has finished.";
        return;
    }
    if (!m_headerWritten) {
        qWarning() << "QHttpResponse::write() You must call writeHead() before writing body data.";
        return;
    }
    send(data, false);
}

void QHttpResponse::flush()
{
    // Sends a held head on its own; when none is held, the connection ignores the empty write.
    send(QByteArray(), false);
    if (m_connection)
        m_connection->flush();
}

void QHttpResponse::waitForBytesWritten()
{
    send(QByteArray(), false);
    if (m_connection)
        m_connection->waitForBytesWritten();
}

void QHttpResponse::end(const QByteArray& data)
{
    if (m_finished) {
        qWarning() << "QHttpResponse::end() Cannot write end after response has finished.";
        return;
    }
    if (data.size() > 0 && !m_headerWritten)
        qWarning() << "QHttpResponse::write() You must call writeHead() before writing body data.";
    else if (m_headerWritten)
        send(data, m_last);
    // Set before done() is emitted, so that a slot which writes again is turned away.
    m_finished = true;
    emit done();
    deleteLater();
}

void QHttpResponse::connectionClosed()
{
    // The connection is being destroyed: it hears nothing more from this
    // response, and this response never touches it again.
    QObject::disconnect(this, nullptr, m_connection, nullptr);
    // destroyed() comes from the QObject destructor, when the QHttpConnection part is already
    // gone; even a call that only sends would be invalid.
    m_connection = nullptr;
    m_finished = true;
    // Others who listen still learn that this response is over, though end() was not called.
    emit done();
    deleteLater();
}
