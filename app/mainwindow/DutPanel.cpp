#include "DutPanel.h"

#include <QLineEdit>
#include <QTextEdit>

CustomerDutFields DutPanel::fields() const
{
    CustomerDutFields fields;
    const auto& order = CustomerDutFields::fieldOrder();
    for (int i = 0; i < kLineFields; ++i)
        if (const QLineEdit* edit = m_lineFields[size_t(i)])
            fields.*order[size_t(i)] = edit->text();
    if (m_notes)
        fields.notes = m_notes->toPlainText();
    return fields;
}

void DutPanel::setFields(const CustomerDutFields& fields)
{
    const auto& order = CustomerDutFields::fieldOrder();
    for (int i = 0; i < kLineFields; ++i)
        if (QLineEdit* edit = m_lineFields[size_t(i)])
            edit->setText(fields.*order[size_t(i)]);
    if (m_notes)
        m_notes->setPlainText(fields.notes);
}

bool DutPanel::loadFields(const QString& path)
{
    CustomerDutFields fields;
    if (!fields.read(path))
        return false;
    setFields(fields);
    return true;
}

bool DutPanel::saveFields(const QString& path) const
{
    return fields().write(path);
}
