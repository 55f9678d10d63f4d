#pragma once
// Text helpers of the reports: filling a template's {%Name%} placeholders,
// escaping inserted values, number texts and image sources.

#include <QList>
#include <QPair>
#include <QString>

namespace ReportText {

// Each placeholder name (with its braces, "{%Name%}") and its value.
using Values = QList<QPair<QString, QString>>;

// One pass over the template: every occurrence of a listed placeholder is
// replaced by its value (case-sensitive), everything else is copied as it
// stands. Inserted values are not searched again.
QString fill(const QString& templateText, const Values& values);

// Text made safe inside HTML text and quoted attributes.
QString escaped(const QString& text);

// General format, 6 significant digits, no trailing zeros (0, 25, 62.5).
QString number(double value);

// The picture file as PNG in Base64; empty when it does not load.
QString pngBase64(const QString& path);

}  // namespace ReportText
