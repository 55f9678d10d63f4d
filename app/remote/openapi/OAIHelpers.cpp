/*
 * Converts single JSON values for the model fields, the overload being chosen by the C++ type. The
 * readers share one check that runs before the assignment, so a refused value cannot disturb the
 * target.
 */
#include "OAIHelpers.h"

#include <QVariant>

namespace OpenAPI {

namespace {
bool unusable(const QJsonValue& json)
{
    return json.isUndefined() || json.isNull() || json.isArray() || json.isObject();
}
} // namespace

bool fromJsonValue(qint32& value, const QJsonValue& json)
{
    if (unusable(json))
        return false;
    // Stricter than the 64-bit reader, though still reported as usable: 2.5 and "7" give 0 here,
    // but 3 and 7 there.
    value = json.toInt();
    return true;
}

bool fromJsonValue(qint64& value, const QJsonValue& json)
{
    if (unusable(json))
        return false;
    value = json.toVariant().toLongLong();
    return true;
}

bool fromJsonValue(QString& value, const QJsonValue& json)
{
    if (unusable(json))
        return false;
    // Strings pass unchanged, while six digits shorten long numbers: 1234567 becomes
    // "1.23457e+06".
    if (json.isString())
        value = json.toString();
    else if (json.isBool())
        value = json.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    else
        value = QString::number(json.toDouble(), 'g', 6);
    return true;
}

QJsonValue toJsonValue(qint32 value)
{
    return QJsonValue(value);
}

QJsonValue toJsonValue(qint64 value)
{
    return QJsonValue(value);
}

QJsonValue toJsonValue(const QString& value)
{
    return QJsonValue(value);
}

QJsonValue toJsonValue(const QByteArray& value)
{
    return QJsonValue(QString::fromLatin1(value.toBase64()));
}

} // namespace OpenAPI
