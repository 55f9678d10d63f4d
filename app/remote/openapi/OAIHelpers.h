#pragma once
// Conversions between JSON values and the field types of the request
// bodies. Each reader returns whether the value was usable; an unusable
// value leaves the target as it was.

#include <QByteArray>
#include <QJsonValue>
#include <QString>

namespace OpenAPI {

// Missing, null, array and object values are unusable; other values give
// their whole number (0 for a fraction, a boolean or a string).
bool fromJsonValue(qint32& value, const QJsonValue& json);
// Missing, null, array and object values are unusable; a number is
// rounded, decimal digits in a string give their number, a boolean 1 or 0,
// other text 0.
bool fromJsonValue(qint64& value, const QJsonValue& json);
// Missing, null, array and object values are unusable; a boolean gives
// "true" or "false", a number its %g form with 6 significant digits.
bool fromJsonValue(QString& value, const QJsonValue& json);

QJsonValue toJsonValue(qint32 value);
QJsonValue toJsonValue(qint64 value);
QJsonValue toJsonValue(const QString& value);
// Bytes go as a string of their Base64 form.
QJsonValue toJsonValue(const QByteArray& value);

} // namespace OpenAPI
