#include "QHttpConnection.h"

#include "QHttpRequest.h"
#include "QHttpResponse.h"
#include "QHttpServer.h"

#include "TcpSocket.h"

#include <http_parser.h>

#include <QDebug>
#include <QHostAddress>
#include <QTcpSocket>

namespace {

// Bytes other than blank lines after a message.
bool bytesFollow(const QByteArray& bytes, int offset)
{
    for (int i = offset; i < bytes.size(); ++i)
        if (bytes.at(i) != '\r' && bytes.at(i) != '\n' && bytes.at(i) != ' ')
            return true;
    return false;
}

bool carriesBody(int method)
{
    return method == HttpMethods::HTTP_PUT || method == HttpMethods::HTTP_POST || method == HttpMethods::HTTP_PATCH;
}

} // namespace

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

    m_server = qobject_cast<QHttpServer*>(parent);
    startDeadline();
    m_receivingSince.start();

    m_socket->setParent(nullptr);
    connect(m_socket, &QTcpSocket::readyRead, this, &QHttpConnection::parseRequest);
    connect(m_socket, &QTcpSocket::disconnected, this, &QHttpConnection::socketDisconnected);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &QHttpConnection::updateWriteCount);
}

QHttpConnection::~QHttpConnection()
{
    releaseReservation();
    if (m_request && !m_requestHandedOut) {
        QHttpRequest* request = m_request;
        m_request = nullptr;
        delete request;
    }
    delete m_socket;
    m_socket = nullptr;
}

void QHttpConnection::socketDisconnected()
{
    m_deadlineSet = false;
    releaseReservation();
    deleteLater();
    invalidateRequest();
}

void QHttpConnection::invalidateRequest()
{
    QHttpRequest* request = m_request;
    m_request = nullptr;
    if (!request)
        return;
    if (!m_requestHandedOut) {
        // Nobody took this request: it goes here.
        disconnect(request, nullptr, this, nullptr);
        delete request;
        return;
    }
    if (!request->successful())
        emit request->end();
}

void QHttpConnection::requestDestroyed(QObject* request)
{
    // Only the current request is forgotten: an earlier one may go later.
    if (request == m_request)
        m_request = nullptr;
}

void QHttpConnection::releaseReservation()
{
    if (m_bodyReserved > 0 && m_server)
        m_server->releaseBody(m_bodyReserved);
    m_bodyReserved = 0;
}

void QHttpConnection::timedOut()
{
    if (m_phase == Phase::Answering)
        return;
    if (m_phase == Phase::Receiving) {
        // What arrived while this thread was busy counts: a complete
        // request waits for its answer.
        parseRequest();
        if (m_phase != Phase::Receiving)
            return;
    }
    // An idle or trickling peer, or one that does not take its answer.
    close();
}

void QHttpConnection::startDeadline()
{
    m_deadline.start();
    m_deadlineSet = true;
}

void QHttpConnection::checkDeadline()
{
    if (m_deadlineSet && m_deadline.elapsed() >= QHttpServer::requestTimeoutMs) {
        m_deadlineSet = false;
        timedOut();
    }
}

qint64 QHttpConnection::waitingForRequestMs() const
{
    return m_phase == Phase::Receiving && !m_refused ? m_receivingSince.elapsed() : -1;
}

void QHttpConnection::close()
{
    m_deadlineSet = false;
    m_refused = true;
    m_phase = Phase::Closing;
    releaseReservation();
    invalidateRequest();
    if (m_socket) {
        // An answer the peer did not take goes with it.
        zh::platform::setResetOnClose(int(m_socket->socketDescriptor()));
        m_socket->abort();
    }
    deleteLater();
}

void QHttpConnection::updateWriteCount(qint64 count)
{
    m_transmitPos += count;
    // A peer that takes its answer, however slowly, keeps its time.
    if (m_phase == Phase::Closing && m_deadlineSet)
        startDeadline();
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
    m_phase = Phase::Closing;
    releaseReservation();
    const QString phrase = QHttpServer::statusCodes().value(status);
    write(QString("HTTP/1.1 %1 %2\r\nConnection: close\r\nContent-Length: 0\r\n\r\n")
              .arg(status)
              .arg(phrase)
              .toLatin1());
    invalidateRequest();
    if (m_socket) {
        m_socket->disconnectFromHost();
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            startDeadline();
    }
}

void QHttpConnection::readArrived()
{
    if (!m_socket || m_refused || m_phase != Phase::Receiving || m_socket->bytesAvailable() > 0)
        return;
    // What waits is read here at once, past the socket's own buffer (which
    // is empty); what comes later reaches parseRequest from the event loop.
    const int fd = int(m_socket->socketDescriptor());
    char buffer[16384];
    for (;;) {
        const long n = zh::platform::receiveWithoutWaiting(fd, buffer, sizeof buffer);
        if (n <= 0)
            return;  // nothing (more) now, the end or a fault: the socket sees those itself
        feed(QByteArray(buffer, int(n)));
        if (!m_socket || m_refused || m_phase != Phase::Receiving || size_t(n) < sizeof buffer)
            return;
    }
}

void QHttpConnection::parseRequest()
{
    // After the last answer, what the peer still sends is read and dropped.
    while (m_socket && m_socket->bytesAvailable() > 0)
        feed(m_socket->readAll());
}

void QHttpConnection::feed(const QByteArray& bytes)
{
    // The parser pauses at the end of each message, which is handed on here,
    // outside its callbacks; then it goes on with the bytes after it.
    int offset = 0;
    while (!m_refused && m_phase != Phase::Closing && offset < bytes.size()) {
        offset += int(http_parser_execute(m_parser.get(), m_parserSettings.get(), bytes.constData() + offset,
                                          size_t(bytes.size() - offset)));
        if (m_refused)
            return;
        const http_errno error = HTTP_PARSER_ERRNO(m_parser.get());
        if (error == HPE_PAUSED) {
            http_parser_pause(m_parser.get(), 0);
            if (m_messageComplete) {
                m_messageComplete = false;
                completeMessage(bytesFollow(bytes, offset));
            }
            continue;
        }
        if (error != HPE_OK)
            refuse(400);
        return;
    }
}

void QHttpConnection::completeMessage(bool bytesFollow)
{
    QHttpRequest* request = m_request;
    releaseReservation();
    if (!request)
        return;
    // A PUT or POST that gives neither a length nor chunks has no body; bytes
    // right behind it are a body it did not announce: refused, not taken as
    // an empty body.
    if (m_lengthless && bytesFollow) {
        refuse(411);
        return;
    }
    // (An answer may have ended before the body did: then it stays closing.)
    if (m_phase == Phase::Receiving) {
        m_phase = Phase::Answering;
        m_deadlineSet = false;
    }
    request->m_success = true;
    emit request->end();
}

void QHttpConnection::write(const QByteArray& data, bool last)
{
    if (!m_socket || data.isEmpty())
        return;
    m_transmitLen += data.size();
    const int fd = int(m_socket->socketDescriptor());
    if (last && !m_corked) {
        // A last answer and the end of the connection leave in one segment.
        zh::platform::setCork(fd, true);
        m_corked = true;
    }
    // Handed to the system at once when nothing waits before it (an answer
    // the system takes whole costs no turn of the socket's own buffer); what
    // it does not take now waits in the socket and leaves in order.
    qint64 sent = 0;
    if (fd >= 0 && m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesToWrite() == 0)
        sent = qMax<qint64>(0, zh::platform::sendWithoutWaiting(fd, data.constData(), size_t(data.size())));
    if (sent < data.size())
        m_socket->write(data.constData() + sent, data.size() - sent);
    if (sent > 0)
        updateWriteCount(sent);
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
    if (!response)
        return;
    if (response->m_last) {
        m_phase = Phase::Closing;
        if (m_socket) {
            // Handed to the system at once, so that the connection can close
            // now instead of at a later turn of the event loop; the answer's
            // tail and the end of the connection then go in one segment.
            if (!m_corked) {
                zh::platform::setCork(int(m_socket->socketDescriptor()), true);
                m_corked = true;
            }
            m_socket->flush();
            m_socket->disconnectFromHost();
            // The answer must be taken within the time, too.
            if (m_socket->state() != QAbstractSocket::UnconnectedState)
                startDeadline();
        }
    } else if (m_phase == Phase::Answering) {
        m_phase = Phase::Receiving;
        startDeadline();
        m_receivingSince.start();
    }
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
    self->m_lengthless = false;
    self->m_requestHandedOut = false;
    self->m_request = new QHttpRequest(self);
    connect(self->m_request, &QObject::destroyed, self, &QHttpConnection::requestDestroyed);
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

    // A body longer than allowed, or more than the shared allowance holds,
    // is refused before a byte of it is taken.
    if (parser->flags & F_CONTENTLENGTH) {
        const quint64 length = parser->content_length;
        if (length > quint64(QHttpServer::maxBodySize)) {
            self->refuse(413);
            http_parser_pause(parser, 1);
            return 0;
        }
        if (length > 0 && self->m_server) {
            if (!self->m_server->reserveBody(qint64(length))) {
                self->refuse(503);
                http_parser_pause(parser, 1);
                return 0;
            }
            self->m_bodyReserved = qint64(length);
        }
    }
    self->m_lengthless = carriesBody(request->m_method) && !(parser->flags & (F_CHUNKED | F_CONTENTLENGTH));

    auto* response = new QHttpResponse(self);
    if (parser->http_major == 0 || parser->http_minor == 0)
        response->m_keepAlive = false;
    connect(self, &QObject::destroyed, response, &QHttpResponse::connectionClosed);
    connect(response, &QHttpResponse::done, self, &QHttpConnection::responseDone);

    self->m_requestHandedOut = true;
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
    // Chunks announce no total: the allowance grows as they come.
    if (self->m_bodyReceived > self->m_bodyReserved && self->m_server) {
        const qint64 more = self->m_bodyReceived - self->m_bodyReserved;
        if (!self->m_server->reserveBody(more)) {
            self->refuse(503);
            return 1;
        }
        self->m_bodyReserved += more;
    }
    if (self->m_request)
        emit self->m_request->data(QByteArray(at, int(length)));
    return 0;
}

int QHttpConnection::onMessageComplete(http_parser* parser)
{
    auto* self = static_cast<QHttpConnection*>(parser->data);
    self->m_messageComplete = true;
    http_parser_pause(parser, 1);
    return 0;
}
