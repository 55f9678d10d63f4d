/*
 * Moves the fields into a JSON object and back through small templates, which pick the
 * fromJsonValue or toJsonValue overload by the field's type. Writing goes by the set flags, which
 * both the setters and the reads turn on; the valid flags come from reads alone. One object can
 * serve request after request if reset() comes between them, since a flag left on would carry its
 * old value into the next body. The field list is spelled out in several methods, so a new field
 * has to join each of them.
 */
#include "OAICassette.h"

#include "OAIHelpers.h"

#include <QBuffer>
#include <QJsonDocument>

namespace OpenAPI {

namespace {

// A missing key reads as undefined, which turns both flags off and leaves the value: after
// {"busy": 5}, reading {} makes busy neither set nor valid, yet getBusy() still returns 5.
template <typename F>
void readField(F& field, const QJsonObject& json, const char* key)
{
    const QJsonValue member = json.value(QLatin1String(key));
    field.valid = fromJsonValue(field.value, member);
    field.set = !member.isNull() && !member.isUndefined() && field.valid;
}

template <typename F>
void writeField(const F& field, QJsonObject& json, const char* key)
{
    if (field.set)
        json.insert(QLatin1String(key), toJsonValue(field.value));
}

template <typename F>
void store(F& field, const decltype(F::value)& value)
{
    field.value = value;
    // The valid flag is not touched, so it still tells of the last read or reset().
    field.set = true;
}

} // namespace

OAICassette::OAICassette() = default;
OAICassette::~OAICassette() = default;

void OAICassette::reset()
{
    // Generic because the fields hold different types. Dropping the flags is enough, since writing
    // looks at set and not at the value.
    auto off = [](auto& field) { field.set = field.valid = false; };
    off(m_busy);
    off(m_test);
    off(m_error);
    off(m_message);
    off(m_autoexposure);
    off(m_exposure);
    off(m_gain);
    off(m_name);
    off(m_image);
    off(m_version);
    off(m_steps);
    off(m_timeValue);
    off(m_index);
    off(m_layoutIndex);
}

QJsonObject OAICassette::writeJsonObject() const
{
    QJsonObject json;
    writeField(m_busy, json, "busy");
    writeField(m_test, json, "test");
    writeField(m_error, json, "error");
    writeField(m_message, json, "message");
    writeField(m_autoexposure, json, "autoexposure");
    writeField(m_exposure, json, "exposure");
    writeField(m_gain, json, "gain");
    writeField(m_name, json, "name");
    if (m_image.set) {
        // Never set by the program; written as the Base64 text of its PNG form.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        m_image.value.save(&buffer, "PNG");
        json.insert(QStringLiteral("image"), toJsonValue(png));
    }
    writeField(m_version, json, "version");
    writeField(m_steps, json, "steps");
    if (m_timeValue.set) {
        json.insert(QStringLiteral("timeValue"), toJsonValue(m_timeValue.value));
        json.insert(QStringLiteral("location"), QStringLiteral("0"));
    }
    writeField(m_index, json, "index");
    // Same key as the line before, so this insert replaces that one: index 2 with layoutIndex 5
    // writes "index": 5.
    writeField(m_layoutIndex, json, "index");
    return json;
}

QString OAICassette::writeJsonText() const
{
    return QString::fromUtf8(QJsonDocument(writeJsonObject()).toJson(QJsonDocument::Indented));
}

void OAICassette::readJsonText(const QString& json)
{
    // Malformed text or a top-level array gives an empty object here, so the fields that are read
    // end up with both flags off.
    readJsonObject(QJsonDocument::fromJson(json.toUtf8()).object());
}

void OAICassette::readJsonObject(const QJsonObject& json)
{
    readField(m_busy, json, "busy");
    readField(m_test, json, "test");
    readField(m_error, json, "error");
    readField(m_message, json, "message");
    readField(m_autoexposure, json, "autoexposure");
    readField(m_exposure, json, "exposure");
    readField(m_gain, json, "gain");
    readField(m_name, json, "name");
    readField(m_version, json, "version");
    readField(m_steps, json, "steps");
    readField(m_timeValue, json, "timeValue");
    readField(m_index, json, "index");
    // The same number lands in both index fields, so writing the object again still gives one
    // "index" with that value.
    readField(m_layoutIndex, json, "index");
}

bool OAICassette::anyFieldSet() const
{
    return m_busy.set || m_test.set || m_error.set || m_message.set || m_autoexposure.set
        || m_exposure.set || m_gain.set || m_name.set || m_image.set || m_version.set
        || m_steps.set || m_timeValue.set || m_index.set || m_layoutIndex.set;
}

bool OAICassette::allFieldsValid() const
{
    return m_busy.valid && m_test.valid && m_error.valid && m_message.valid && m_autoexposure.valid
        && m_exposure.valid && m_gain.valid && m_name.valid && m_image.valid && m_version.valid
        && m_steps.valid && m_timeValue.valid && m_index.valid && m_layoutIndex.valid;
}

void OAICassette::setBusy(qint64 busy) { store(m_busy, busy); }
void OAICassette::setExposure(qint64 exposure) { store(m_exposure, exposure); }
void OAICassette::setGain(qint64 gain) { store(m_gain, gain); }
void OAICassette::setName(const QString& name) { store(m_name, name); }
void OAICassette::setVersion(const QString& version) { store(m_version, version); }
void OAICassette::setSteps(qint32 steps) { store(m_steps, steps); }
void OAICassette::setTimeValue(const QString& timeValue) { store(m_timeValue, timeValue); }
void OAICassette::setIndex(qint32 index) { store(m_index, index); }
void OAICassette::setLayoutIndex(qint32 layoutIndex) { store(m_layoutIndex, layoutIndex); }

} // namespace OpenAPI
