#pragma once
// Shared types of the embedded HTTP server.

#include <QHash>
#include <QObject>
#include <QString>

using HeaderHash = QHash<QString, QString>;

// The request methods by the numbers the server's users know; the request
// parser's own numbers are mapped to these by name, since they differ
// between parser releases above 15.
class HttpMethods
{
    Q_GADGET
public:
    enum HttpMethod {
        HTTP_DELETE = 0,
        HTTP_GET = 1,
        HTTP_HEAD = 2,
        HTTP_POST = 3,
        HTTP_PUT = 4,
        HTTP_CONNECT = 5,
        HTTP_OPTIONS = 6,
        HTTP_TRACE = 7,
        HTTP_COPY = 8,
        HTTP_LOCK = 9,
        HTTP_MKCOL = 10,
        HTTP_MOVE = 11,
        HTTP_PROPFIND = 12,
        HTTP_PROPPATCH = 13,
        HTTP_SEARCH = 14,
        HTTP_UNLOCK = 15,
        HTTP_REPORT = 16,
        HTTP_MKACTIVITY = 17,
        HTTP_CHECKOUT = 18,
        HTTP_MERGE = 19,
        HTTP_MSEARCH = 20,
        HTTP_NOTIFY = 21,
        HTTP_SUBSCRIBE = 22,
        HTTP_UNSUBSCRIBE = 23,
        HTTP_PATCH = 24,
        HTTP_PURGE = 25,
    };
    Q_ENUM(HttpMethod)

    // The method the parser names by its text ("GET", "M-SEARCH" ...);
    // -1 for a method without a name here.
    static int fromParserName(const char* name);
    // "HTTP_GET" ...; empty for a value without a name.
    static QByteArray name(int method);
};
using HttpMethod = HttpMethods::HttpMethod;
Q_DECLARE_METATYPE(HttpMethods::HttpMethod)
