/*
 * Turns values into text for the report pages: placeholder filling, HTML escaping, number
 * formatting and picture embedding, each without shared state.
 */
#include "ReportText.h"

#include <QBuffer>
#include <QImage>

namespace ReportText {

QString fill(const QString& templateText, const Values& values)
{
    static const QString open = QStringLiteral("{%");
    QString out;
    out.reserve(templateText.size());
    int pos = 0;
    for (int at = templateText.indexOf(open); at >= 0; at = templateText.indexOf(open, pos)) {
        out += templateText.midRef(pos, at - pos);
        const QPair<QString, QString>* match = nullptr;
        for (const auto& value : values) {
            if (templateText.midRef(at, value.first.size()) == value.first) {
                match = &value;
                break;
            }
        }
        // An unknown opening gives up only its brace and the search resumes one character later,
        // so "{%{%Name%}" still has its inner placeholder replaced.
        if (match) {
            out += match->second;
            pos = at + match->first.size();
        } else {
            out += QLatin1Char('{');
            pos = at + 1;
        }
    }
    out += templateText.midRef(pos);
    return out;
}

QString escaped(const QString& text)
{
    // The ampersands are escaped first; replacing the apostrophe earlier would have its own "&"
    // escaped again.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString number(double value)
{
    return QString::number(value, 'g', 6);
}

// The picture is decoded and encoded anew, so the result is PNG whatever format the file has.
QString pngBase64(const QString& path)
{
    QImage image;
    if (path.isEmpty() || !image.load(path))
        return QString();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return QString();
    return QString::fromLatin1(bytes.toBase64());
}

}  // namespace ReportText
