#pragma once
// The JSON body of the requests to the companion instrument and to the
// local agent: fourteen optional fields, each with a set flag (written
// when on) and a valid flag (the last read gave a usable value). A sender
// calls reset(), sets the one or two fields of its request and writes the
// object; the values stay across reset(), the flags do not.

#include "OAIObject.h"

#include <QImage>
#include <QString>

namespace OpenAPI {

class OAICassette : public OAIObject
{
public:
    OAICassette();
    ~OAICassette() override;

    // Fields set, in field order; "location": "0" goes with "timeValue",
    // and "index" holds layoutIndex when both index fields are set.
    QJsonObject writeJsonObject() const override;
    // writeJsonObject() as indented JSON text (four blanks, a line break at
    // the end; "{\n}\n" when nothing is set).
    QString writeJsonText() const override;
    void readJsonText(const QString& json) override;
    void readJsonObject(const QJsonObject& json) override;
    bool anyFieldSet() const override;
    bool allFieldsValid() const override;

    // Turns the set and valid flags of every field off; values stay.
    void reset();

    qint64 getBusy() const { return m_busy.value; }
    void setBusy(qint64 busy);
    bool is_busy_Set() const { return m_busy.set; }
    bool is_busy_Valid() const { return m_busy.valid; }

    qint64 getTest() const { return m_test.value; }
    bool is_test_Set() const { return m_test.set; }
    bool is_test_Valid() const { return m_test.valid; }

    qint64 getError() const { return m_error.value; }
    bool is_error_Set() const { return m_error.set; }
    bool is_error_Valid() const { return m_error.valid; }

    QString getMessage() const { return m_message.value; }
    bool is_message_Set() const { return m_message.set; }
    bool is_message_Valid() const { return m_message.valid; }

    qint64 getAutoexposure() const { return m_autoexposure.value; }
    bool is_autoexposure_Set() const { return m_autoexposure.set; }
    bool is_autoexposure_Valid() const { return m_autoexposure.valid; }

    qint64 getExposure() const { return m_exposure.value; }
    void setExposure(qint64 exposure);
    bool is_exposure_Set() const { return m_exposure.set; }
    bool is_exposure_Valid() const { return m_exposure.valid; }

    qint64 getGain() const { return m_gain.value; }
    void setGain(qint64 gain);
    bool is_gain_Set() const { return m_gain.set; }
    bool is_gain_Valid() const { return m_gain.valid; }

    QString getName() const { return m_name.value; }
    void setName(const QString& name);
    bool is_name_Set() const { return m_name.set; }
    bool is_name_Valid() const { return m_name.valid; }

    QImage getImage() const { return m_image.value; }
    bool is_image_Set() const { return m_image.set; }
    bool is_image_Valid() const { return m_image.valid; }

    QString getVersion() const { return m_version.value; }
    void setVersion(const QString& version);
    bool is_version_Set() const { return m_version.set; }
    bool is_version_Valid() const { return m_version.valid; }

    qint32 getSteps() const { return m_steps.value; }
    void setSteps(qint32 steps);
    bool is_steps_Set() const { return m_steps.set; }
    bool is_steps_Valid() const { return m_steps.valid; }

    QString getTimeValue() const { return m_timeValue.value; }
    void setTimeValue(const QString& timeValue);
    bool is_timeValue_Set() const { return m_timeValue.set; }
    bool is_timeValue_Valid() const { return m_timeValue.valid; }

    qint32 getIndex() const { return m_index.value; }
    void setIndex(qint32 index);
    bool is_index_Set() const { return m_index.set; }
    bool is_index_Valid() const { return m_index.valid; }

    qint32 getLayoutIndex() const { return m_layoutIndex.value; }
    void setLayoutIndex(qint32 layoutIndex);
    bool is_layoutIndex_Set() const { return m_layoutIndex.set; }
    bool is_layoutIndex_Valid() const { return m_layoutIndex.valid; }

private:
    template <typename T>
    struct Field {
        T value{};
        bool set = false;
        bool valid = false;
    };

    Field<qint64> m_busy;
    Field<qint64> m_test;
    Field<qint64> m_error;
    Field<QString> m_message;
    Field<qint64> m_autoexposure;
    Field<qint64> m_exposure;
    Field<qint64> m_gain;
    Field<QString> m_name;
    Field<QImage> m_image;
    Field<QString> m_version;
    Field<qint32> m_steps;
    Field<QString> m_timeValue;
    Field<qint32> m_index;
    Field<qint32> m_layoutIndex;
};

} // namespace OpenAPI
