#pragma once
// One HTTP request as the request worker sends it: URL, verb, how the body
// is laid out, the form variables, the files of a multipart upload and a
// preset body (JSON, for example) that replaces whatever the layout builds.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// How the worker lays out the body of a request.
enum class HttpRequestLayout : int {
    NotSet = 0,     // chosen when sending: Address for GET and HEAD, UrlEncoded otherwise
    Address = 1,    // variables in the URL's query string
    UrlEncoded = 2, // variables as the key=value body of a form
    Multipart = 3,  // multipart/form-data with the variables and the file parts
};

// The content type that goes with a layout (the boundary only for Multipart).
QByteArray httpRequestContentType(HttpRequestLayout layout, const QByteArray& boundary = {});

// One file part of a multipart body.
struct HttpRequestFile {
    QString variableName;    // form field name of the part
    QString localFileName;   // the file whose bytes form the part
    QString requestFileName; // name announced in the part; the file's own name when empty
    QString mimeType;        // content type of the part; none when empty
};

struct HttpRequestParams {
    explicit HttpRequestParams(const QString& url = QString(), const QString& method = QStringLiteral("GET"));

    void addFile(const QString& variableName, const QString& localFileName,
                 const QString& requestFileName = QString(), const QString& mimeType = QString());

    QString url;
    QString method;
    HttpRequestLayout layout = HttpRequestLayout::NotSet;
    QMap<QString, QString> variables; // ordered by key
    QList<HttpRequestFile> files;
    QByteArray requestBody;
};
