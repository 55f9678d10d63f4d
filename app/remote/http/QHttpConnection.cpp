#include "QHttpConnection.h"

#include "QHttpRequest.h"
#include "QHttpResponse.h"
#include "QHttpServer.h"

#include <http_parser.h>

#include <QDebug>
#include <QHostAddress>
#include <QTcpSocket>

QHttpConnection::QHttpConnection(QTcpSocket* socket, QObject* parent)
    : QObject(parent), m_socket(socket), m_parser(new http_parser), m_parserSettings(new http_parser_settings)
{
    http_parser_init(m_parser.get(), HTTP_REQUEST);
    m_parser->data = this;
    http_parser_settings_init(m_parserSettings.get());
    m_parserSettings->on_message_begin = onMessageBegin;
    m_parserSettings->on_url = onUrl;
    m_parserSettings->on_header_field = onHeaderField;
    m_parserSettings->on_header_value = onHeaderValue;
    m_parserSettings->on_headers_complete = onHeadersComplete;
    m_parserSettings->on_body = onBody;
    m_parserSettings->on_message_complete = onMessageComplete;

    m_socket->setParent(nullptr);
    connect(m_socket, &QTcpSocket::readyRead, this, &QHttpConnection::parseRequest);
    connect(m_socket, &QTcpSocket::disconnected, this, &QHttpConnection::socketDisconnected);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &QHttpConnection::updateWriteCount);
}

QHttpConnection::~QHttpConnection()
{
    delete m_socket;
    m_socket = nullptr;
}

void QHttpConnection::socketDisconnected()
{
    deleteLater();
    invalidateRequest();
}

void QHttpConnection::invalidateRequest()
{
    if (m_request && !m_request->successful())
        emit m_request->end();
    m_request = nullptr;
}

void QHttpConnection::updateWriteCount(qint64 count)
{
    m_transmitPos += count;
    if (m_transmitPos == m_transmitLen) {
        m_transmitLen = 0;
        m_transmitPos = 0;
        emit allBytesWritten();
    }
}

void QHttpConnection::refuse(int status)
{
    // A request the server cannot take: answered once, then the connection
    // closes; nothing more is parsed.
    m_refused = true;
    const QString phrase = QHttpServer::statusCodes().value(status);
    write(QString("HTTP/1.1 %1 %2\r\nConnection: close\r\nContent-Length: 0\r\n\r\n")
              .arg(status)
              .arg(phrase)
              .toLatin1());
    invalidateRequest();
    if (m_socket)
        m_socket->disconnectFromHost();
}

void QHttpConnection::parseRequest()
{
    while (m_socket && m_socket->bytesAvailable() > 0)
        feed(m_socket->readAll());
}

void QHttpConnection::feed(const QByteArray& bytes)
{
    if (m_refused)
        return;
    http_parser_execute(m_parser.get(), m_parserSettings.get(), bytes.constData(), size_t(bytes.size()));
    if (m_refused)
        return;
    if (HTTP_PARSER_ERRNO(m_parser.get()) != HPE_OK)
        refuse(400);
}

void QHttpConnection::write(const QByteArray& data)
{
    if (!m_socket)
        return;
    m_socket->write(data);
    m_transmitLen += data.size();
}

void QHttpConnection::flush()
{
    if (m_socket)
        m_socket->flush();
}

void QHttpConnection::waitForBytesWritten()
{
    if (m_socket)
        m_socket->waitForBytesWritten(30000);
}

void QHttpConnection::responseDone()
{
    auto* response = qobject_cast<QHttpResponse*>(QObject::sender());
    if (response && response->m_last && m_socket)
        m_socket->disconnectFromHost();
}

void QHttpConnection::storeHeaderPair()
{
    if (!m_currentHeaderField.isEmpty() && !m_currentHeaderValue.isEmpty()) {
        m_currentHeaders[m_currentHeaderField.toLower()] = m_currentHeaderValue;
        m_currentHeaderField.clear();
        m_currentHeaderValue.clear();
    }
}

int QHttpConnection::onMessageBegin(http_parser* parser)
{
    auto* self = static_cast<QHttpConnection*>(parser->data);
    self->m_currentHeaders.clear();
    self->m_currentUrl.clear();
    self->m_currentUrl.reserve(128);
    self->m_bodyReceived = 0;
    self->m_request = new QHttpRequest(self);
    connect(self->m_request, &QObject::destroyed, self, &QHttpConnection::invalidateRequest);
    return 0;
}

int QHttpConnection::onUrl(http_parser* parser, const char* at, size_t length)
{
    auto* self = static_cast<QHttpConnection*>(parser->data);
    self->m_currentUrl.append(at, int(length));
    return 0;
}

int QHttpConnection::onHeaderField(http_parser* parser, const char* at, size_t length)
{
    auto* self = static_cast<QHttpConnection*>(parser->data);
    self->storeHeaderPair();
    self->m_currentHeaderField.append(QString::fromLatin1(at, int(length)));
    return 0;
}

int QHttpConnection::onHeaderValue(http_parser* parser, const char* at, size_t length)
{
    auto* self = static_cast<QHttpConnection*>(parser->data);
    self->m_currentHeaderValue.append(QString::fromLatin1(at, int(length)));
    return 0;
}

namespace {
QByteArray urlPart(const QByteArray& url, const http_parser_url& parts, int field)
{
    if (!(parts.field_set & (1 << field)))
        return QByteArray();
    return url.mid(parts.field_data[field].off, parts.field_data[field].len);
}

QUrl buildUrl(const QByteArray& raw, bool isConnect)
{
    http_parser_url parts;
    http_parser_url_init(&parts);
    QUrl url;
    if (http_parser_parse_url(raw.constData(), size_t(raw.size()), isConnect ? 1 : 0, &parts) != 0)
        return url;
    // Scheme, host and path literally: an escape stays as written.
    if (parts.field_set & (1 << UF_SCHEMA))
        url.setScheme(QString::fromLatin1(urlPart(raw, parts, UF_SCHEMA)));
    if (parts.field_set & (1 << UF_HOST))
        url.setHost(QString::fromLatin1(urlPart(raw, parts, UF_HOST)), QUrl::DecodedMode);
    if (parts.field_set & (1 << UF_PORT))
        url.setPort(parts.port);
    if (parts.field_set & (1 << UF_PATH))
        url.setPath(QString::fromLatin1(urlPart(raw, parts, UF_PATH)), QUrl::DecodedMode);
    if (parts.field_set & (1 << UF_QUERY))
        url.setQuery(QString::fromLatin1(urlPart(raw, parts, UF_QUERY)), QUrl::TolerantMode);
    if (parts.field_set & (1 << UF_FRAGMENT))
        url.setFragment(QString::fromLatin1(urlPart(raw, parts, UF_FRAGMENT)), QUrl::TolerantMode);
    if (parts.field_set & (1 << UF_USERINFO))
        url.setUserInfo(QString::fromLatin1(urlPart(raw, parts, UF_USERINFO)), QUrl::TolerantMode);
    return url;
}
} // namespace

int QHttpConnection::onHeadersComplete(http_parser* parser)
{
    auto* self = static_cast<QHttpConnection*>(parser->data);
    QHttpRequest* request = self->m_request;
    if (!request)
        return 0;
    request->m_method = HttpMethods::fromParserName(http_method_str(http_method(parser->method)));
    request->m_version = QString("%1.%2").arg(parser->http_major).arg(parser->http_minor);
    request->m_url = buildUrl(self->m_currentUrl, parser->method == HTTP_CONNECT);

    self->m_currentHeaders[self->m_currentHeaderField.toLower()] = self->m_currentHeaderValue;
    self->m_currentHeaderField.clear();
    self->m_currentHeaderValue.clear();
    request->m_headers = self->m_currentHeaders;

    request->m_remoteAddress = self->m_socket->peerAddress().toString();
    request->m_remotePort = self->m_socket->peerPort();

    auto* response = new QHttpResponse(self);
    if (parser->http_major == 0 || parser->http_minor == 0)
        response->m_keepAlive = false;
    connect(self, &QObject::destroyed, response, &QHttpResponse::connectionClosed);
    connect(response, &QHttpResponse::done, self, &QHttpConnection::responseDone);

    emit self->newRequest(request, response);
    return 0;
}

int QHttpConnection::onBody(http_parser* parser, const char* at, size_t length)
{
    auto* self = static_cast<QHttpConnection*>(parser->data);
    self->m_bodyReceived += qint64(length);
    if (self->m_bodyReceived > QHttpServer::maxBodySize) {
        self->refuse(413);
        return 1; // stop the parser
    }
    if (self->m_request)
        emit self->m_request->data(QByteArray(at, int(length)));
    return 0;
}

int QHttpConnection::onMessageComplete(http_parser* parser)
{
    auto* self = static_cast<QHttpConnection*>(parser->data);
    if (self->m_request) {
        self->m_request->m_success = true;
        emit self->m_request->end();
    }
    return 0;
}
