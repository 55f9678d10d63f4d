/*
 * Picks the content type that matches a body layout and fills the small value types a caller hands
 * to the request worker.
 */
#include "HttpRequestParams.h"

QByteArray httpRequestContentType(HttpRequestLayout layout, const QByteArray& boundary)
{
    switch (layout) {
    case HttpRequestLayout::UrlEncoded:
        return "application/x-www-form-urlencoded";
    case HttpRequestLayout::Multipart:
        return "multipart/form-data; boundary=" + boundary;
    case HttpRequestLayout::Address:
    case HttpRequestLayout::NotSet:
        break;
    }
    // Address puts nothing in the body, so whatever a caller presets there is announced as JSON;
    // NotSet gets the same.
    return "application/json";
}

HttpRequestParams::HttpRequestParams(const QString& url_, const QString& method_)
    : url(url_), method(method_)
{
}

void HttpRequestParams::addFile(const QString& variableName, const QString& localFileName,
                                const QString& requestFileName, const QString& mimeType)
{
    files.append(HttpRequestFile{variableName, localFileName, requestFileName, mimeType});
}
