#pragma once
// The base of the JSON request bodies: holds one JSON object and writes
// and reads it whole. Models with fields of their own override all of it.

#include <QJsonObject>
#include <QString>

namespace OpenAPI {

class OAIObject
{
public:
    virtual ~OAIObject() = default;

    virtual QJsonObject writeJsonObject() const;
    // Compact JSON text of writeJsonObject().
    virtual QString writeJsonText() const;
    // Parses UTF-8 JSON text; anything but an object keeps an empty one.
    virtual void readJsonText(const QString& json);
    virtual void readJsonObject(const QJsonObject& json);
    virtual bool anyFieldSet() const;
    virtual bool allFieldsValid() const;

private:
    QJsonObject m_object;
};

} // namespace OpenAPI
