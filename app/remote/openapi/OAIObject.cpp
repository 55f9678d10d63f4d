/*
 * Keeps the last object read and hands it back unchanged; having no fields of its own, it reports
 * none as set and, with nothing to fail, all as valid.
 */
#include "OAIObject.h"

#include <QJsonDocument>

namespace OpenAPI {

QJsonObject OAIObject::writeJsonObject() const
{
    return m_object;
}

QString OAIObject::writeJsonText() const
{
    return QString::fromUtf8(QJsonDocument(m_object).toJson(QJsonDocument::Compact));
}

void OAIObject::readJsonText(const QString& json)
{
    m_object = QJsonDocument::fromJson(json.toUtf8()).object();
}

void OAIObject::readJsonObject(const QJsonObject& json)
{
    m_object = json;
}

bool OAIObject::anyFieldSet() const
{
    return false;
}

bool OAIObject::allFieldsValid() const
{
    return true;
}

} // namespace OpenAPI
