#include "QHttpResponse.h"

#include "QHttpConnection.h"
#include "QHttpServer.h"

#include <QDateTime>
#include <QDebug>
#include <QLocale>

QHttpResponse::QHttpResponse(QHttpConnection* connection) : m_connection(connection)
{
    connect(m_connection, &QHttpConnection::allBytesWritten, this, &QHttpResponse::allBytesWritten);
}

QHttpResponse::~QHttpResponse() = default;

QString QHttpResponse::dateText()
{
    // Made again once a second, not for every answer.
    thread_local qint64 second = -1;
    thread_local QString text;
    const qint64 now = QDateTime::currentMSecsSinceEpoch() / 1000;
    if (now != second) {
        second = now;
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

void QHttpResponse::writeHeader(const char* field, const QString& value)
{
    if (m_finished || !m_connection)
        return;
    QByteArray line(field);
    line += ": ";
    line += value.toLatin1();
    line += "\r\n";
    m_connection->write(line);
}

void QHttpResponse::writeHeaders()
{
    if (m_finished)
        return;
    for (auto it = m_headers.cbegin(); it != m_headers.cend(); ++it) {
        const QString& name = it.key();
        const QString& value = it.value();
        if (name.compare("connection", Qt::CaseInsensitive) == 0) {
            m_sentConnectionHeader = true;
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
        writeHeader(name.toLatin1().constData(), value);
    }

    if (!m_sentConnectionHeader) {
        if (m_keepAlive && (m_sentContentLengthHeader || m_useChunkedEncoding)) {
            writeHeader("Connection", "keep-alive");
        } else {
            m_last = true;
            writeHeader("Connection", "close");
        }
    }
    if (!m_sentContentLengthHeader && !m_sentTransferEncodingHeader) {
        if (m_useChunkedEncoding)
            writeHeader("Transfer-Encoding", "chunked");
        else
            m_last = true;
    }
    if (!m_sentDate)
        writeHeader("Date", dateText());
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
    if (!table.contains(statusCode))
        table.insert(statusCode, QString());
    m_connection->write(
        QString("HTTP/1.1 %1 %2\r\n").arg(statusCode).arg(table.value(statusCode)).toLatin1());
    writeHeaders();
    m_connection->write("\r\n");
    m_headerWritten = true;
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
    m_connection->write(data);
}

void QHttpResponse::flush()
{
    if (m_connection)
        m_connection->flush();
}

void QHttpResponse::waitForBytesWritten()
{
    if (m_connection)
        m_connection->waitForBytesWritten();
}

void QHttpResponse::end(const QByteArray& data)
{
    if (m_finished) {
        qWarning() << "QHttpResponse::end() Cannot write end after response has finished.";
        return;
    }
    if (data.size() > 0)
        write(data);
    m_finished = true;
    emit done();
    deleteLater();
}

void QHttpResponse::connectionClosed()
{
    // The connection is being destroyed: it hears nothing more from this
    // response, and this response never touches it again.
    QObject::disconnect(this, nullptr, m_connection, nullptr);
    m_connection = nullptr;
    m_finished = true;
    emit done();
    deleteLater();
}
