/*
 * Turns a request description into a network request, and its reply into the public result
 * members. sendRequest settles the layout first, builds the query string or body from it, lets a
 * preset body replace that body and picks the manager call by verb. The reply arrives later in
 * on_manager_finished, which fills the members and emits the signal. All requests of one worker
 * share those members, so each reply carries its own verb and URL as properties.
 */
#include "HttpRequestWorker.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QUrl>

namespace {

const char* const kMethodProperty = "zhRequestMethod";
const char* const kUrlProperty = "zhRequestUrl";

// key=value pairs in key order, joined by "&", both percent-encoded with
// only the unreserved characters of RFC 3986 left as they are.
QByteArray formPairs(const QMap<QString, QString>& variables)
{
    // With a = "x" and b = "1 2" this gives a=x&b=1%202; an empty map gives an empty array.
    QByteArray pairs;
    for (auto it = variables.cbegin(); it != variables.cend(); ++it) {
        if (!pairs.isEmpty())
            pairs += '&';
        pairs += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(it.value());
    }
    return pairs;
}

bool isAsciiAlphaNumeric(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

} // namespace

HttpRequestWorker::HttpRequestWorker(QObject* parent)
    : QObject(parent), manager(new QNetworkAccessManager(this))
{
    manager->setTransferTimeout(DefaultTimeoutMs);
    connect(manager, &QNetworkAccessManager::finished, this, &HttpRequestWorker::on_manager_finished);
}

void HttpRequestWorker::setTimeout(int milliseconds)
{
    manager->setTransferTimeout(milliseconds);
}

QString HttpRequestWorker::encodeAttribute(const QString& name, const QString& value)
{
    const QByteArray bytes = value.toUtf8();
    QByteArray plain;
    bool extended = false;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Control bytes, slashes, backslashes and bytes from 127 up are dropped from the plain
        // form and call for the extended one. A quote is only escaped and does not.
        if (c < 32 || c == '/' || c == '\\' || c >= 127) {
            extended = true;
        } else if (c == '"') {
            plain += "\\\"";
        } else {
            plain += ch;
        }
    }
    // The value a/b leaves "ab" as the plain form and a%2Fb as the coded one, so both forms are
    // sent.
    if (plain.isEmpty() || extended) {
        QByteArray coded;
        for (const char ch : bytes) {
            const auto c = static_cast<unsigned char>(ch);
            // The padding keeps two hex digits for each coded byte: 9 becomes %09.
            if (isAsciiAlphaNumeric(c))
                coded += ch;
            else
                coded += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
        }
        // One arg() call fills all places in a single pass. Chained calls would take the "%2" of a
        // coded "%2F" for a place marker.
        return QStringLiteral("%1=\"%2\"; %1*=utf-8''%3")
            .arg(name, QString::fromLatin1(plain), QString::fromLatin1(coded));
    }
    return QStringLiteral("%1=\"%2\"").arg(name, QString::fromLatin1(plain));
}

void HttpRequestWorker::sendRequest(HttpRequestParams& params)
{
    response.clear();
    errorText.clear();
    errorType = 0;
    QByteArray content;
    QByteArray boundary;
    // Taken before the query string is appended below, so the reply is reported under the URL the
    // caller passed.
    method = params.method;
    url = params.url;

    // Files can travel only as parts of a multipart body, so they override any layout the caller
    // chose.
    if (!params.files.isEmpty()) {
        params.layout = HttpRequestLayout::Multipart;
    } else if (params.layout == HttpRequestLayout::NotSet) {
        const bool addressed = params.method == QLatin1String("GET") || params.method == QLatin1String("HEAD");
        params.layout = addressed ? HttpRequestLayout::Address : HttpRequestLayout::UrlEncoded;
    }

    if ((params.layout == HttpRequestLayout::Address || params.layout == HttpRequestLayout::UrlEncoded)
        && !params.variables.isEmpty()) {
        const QByteArray pairs = formPairs(params.variables);
        if (params.layout == HttpRequestLayout::Address)
            params.url += QLatin1Char('?') + QString::fromLatin1(pairs);
        else
            content = pairs;
    }

    if (params.layout == HttpRequestLayout::Multipart) {
        // The seconds and a random number make it unlikely that the boundary also occurs inside a
        // part.
        boundary = "__-----------------------"
            + QByteArray::number(QDateTime::currentSecsSinceEpoch())
            + QByteArray::number(QRandomGenerator::global()->bounded(std::numeric_limits<int>::max()));
        for (auto it = params.variables.cbegin(); it != params.variables.cend(); ++it) {
            content += "--" + boundary + "\r\n";
            content += "Content-Disposition: form-data; " + encodeAttribute("name", it.key()).toLatin1() + "\r\n";
            content += "Content-Type: text/plain\r\n\r\n";
            content += it.value().toUtf8() + "\r\n";
        }
        for (HttpRequestFile& file : params.files) {
            // An entry without a name, or whose file is missing or cannot be read, is left out;
            // the request still goes out with the remaining parts.
            if (file.localFileName.isEmpty() || file.variableName.isEmpty())
                continue;
            const QFileInfo info(file.localFileName);
            if (!info.exists() || !info.isFile() || !info.isReadable())
                continue;
            QFile in(file.localFileName);
            if (!in.open(QIODevice::ReadOnly))
                continue;
            // file refers to the entry in params, so the caller sees the name that was filled in.
            if (file.requestFileName.isEmpty()) {
                file.requestFileName = info.fileName();
                if (file.requestFileName.isEmpty())
                    file.requestFileName = QStringLiteral("file");
            }
            content += "--" + boundary + "\r\n";
            content += QStringLiteral("Content-Disposition: form-data; %1; %2")
                           .arg(encodeAttribute("name", file.variableName),
                                encodeAttribute("fileName", file.requestFileName))
                           .toLatin1()
                + "\r\n";
            if (!file.mimeType.isEmpty())
                content += "Content-Type: " + file.mimeType.toLatin1() + "\r\n";
            content += "Content-Transfer-Encoding: binary\r\n\r\n";
            content += in.readAll() + "\r\n";
        }
        // The trailing "--" marks the end of the last part.
        content += "--" + boundary + "--";
    }

    if (!params.requestBody.isEmpty()) {
        qDebug() << "got a request body" << params.requestBody;
        content = params.requestBody;
    }

    QNetworkRequest request{QUrl(params.url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, httpRequestContentType(params.layout, boundary));

    // GET, HEAD and DELETE are sent without content, so a preset body has no effect on them. Verbs
    // are compared case-sensitively.
    QNetworkReply* reply = nullptr;
    const QString& verb = params.method;
    if (verb == QLatin1String("GET"))
        reply = manager->get(request);
    else if (verb == QLatin1String("POST"))
        reply = manager->post(request, content);
    else if (verb == QLatin1String("PUT"))
        reply = manager->put(request, content);
    else if (verb == QLatin1String("HEAD"))
        reply = manager->head(request);
    else if (verb == QLatin1String("DELETE"))
        reply = manager->deleteResource(request);
    else
        reply = manager->sendCustomRequest(request, verb.toLatin1(), content); // keeps its own copy
    // Another sendRequest may overwrite method and url before this reply finishes, so the reply
    // keeps its own pair for on_manager_finished.
    reply->setProperty(kMethodProperty, method);
    reply->setProperty(kUrlProperty, url);
}

void HttpRequestWorker::on_manager_finished(QNetworkReply* reply)
{
    errorType = reply->error();
    if (errorType != QNetworkReply::NoError) {
        errorText = reply->errorString();
        response.clear();
    } else {
        errorText.clear();
        response = reply->readAll();
    }
    // The reply is destroyed only once control is back in the event loop, so its properties can
    // still be read below.
    reply->deleteLater();
    method = reply->property(kMethodProperty).toString();
    url = reply->property(kUrlProperty).toString();
    // Comes last because a receiver may call sendRequest while handling the signal, which clears
    // response and the error members.
    emit on_execution_finished(this);
}
