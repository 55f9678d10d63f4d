/*
 * Maps the parser's method names to enum values and back through Qt's meta-object.
 */
#include "HttpTypes.h"

#include <QMetaEnum>

int HttpMethods::fromParserName(const char* parserName)
{
    if (!parserName)
        return -1;
    QByteArray key = "HTTP_" + QByteArray(parserName);
    // No enumerator can hold a hyphen: "M-SEARCH" becomes HTTP_MSEARCH, 20.
    key.replace("-", "");
    bool ok = false;
    const int value = QMetaEnum::fromType<HttpMethod>().keyToValue(key.constData(), &ok);
    return ok ? value : -1;
}

QByteArray HttpMethods::name(int method)
{
    return QByteArray(QMetaEnum::fromType<HttpMethod>().valueToKey(method));
}
