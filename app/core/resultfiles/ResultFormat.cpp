/*
 * Turns numbers, texts, ids and particle positions into the pieces a result file is built from,
 * and puts them into a template. Values that are not finite are replaced and logged on the way, so
 * the output keeps its syntax. Callers first make the value texts, escaping free text for the
 * target format, and then pass them to fill, which inserts them unchanged. Apart from the global
 * name lists and the log, the functions work on their arguments alone.
 */
#include "ResultFormat.h"

#include "Globals.h"

#include <QDebug>

#include <cmath>
#include <cstring>
#include <limits>

namespace ResultFormat {

namespace {

// Without this, QString::number would write nan or inf, which JSON has no number form for.
double finiteOrZero(double v)
{
    if (std::isfinite(v))
        return v;
    qWarning() << "result file: number" << v << "is not finite, written as 0";
    return 0.0;
}

// Truncation toward zero into the int range; not a number gives 0.
int truncated(float v)
{
    // Has to come before the range tests: every comparison with NaN is false, so it would reach
    // the cast, which is undefined for it.
    if (std::isnan(v)) {
        qWarning() << "result file: pixel position is not a number, written as 0";
        return 0;
    }
    // As a float the largest int rounds up to 2147483648, one too many for an int; with >= that
    // value is caught as well, and the cast below only sees values that fit.
    if (v >= static_cast<float>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<float>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

QString nameFrom(const QStringList& names, int code)
{
    if (code >= 0 && code < names.size())
        return names.at(code);
    return QStringLiteral("Unknown");
}

} // namespace

// Shifts one decimal at a time into the units place and remembers the last position with a digit
// other than zero. For 0.25 the first step gives 2.5, rounded to 3, so d is 1; the second gives 5,
// so d is 2; the rest are 0 and the result is 2.
int decimalsFor(double v)
{
    int d = 0;
    for (int i = 1; i <= 14; ++i) {
        v = std::fmod(v * 10.0, 10.0);
        // A remainder such as 9.9999 rounds to 10, which is a carry and not a digit; the second
        // fmod makes it 0.
        const double digit = std::fmod(std::round(v), 10.0);
        if (digit != 0.0 || std::isnan(digit))
            d = i;
    }
    return d;
}

QString integer(qint64 v)
{
    return QString::number(v);
}

QString unsignedNumber(quint32 v)
{
    return QString::number(v);
}

// QString::number always writes the C locale's digits and decimal point,
// whatever QLocale's default or the process locale is.
QString fixed(double v, int decimals)
{
    return QString::number(finiteOrZero(v), 'f', decimals);
}

// Trailing zeros are dropped, and large values switch to an exponent: 1234567 becomes 1.23457e+06.
QString significant6(double v)
{
    return QString::number(finiteOrZero(v), 'g', 6);
}

QString shortest(double v)
{
    // Must precede decimalsFor, which answers 14 for NaN or infinity and would give a zero with
    // fourteen decimals.
    v = finiteOrZero(v);
    return QString::number(v, 'f', decimalsFor(v));
}

// Works character by character, so the ampersands it inserts are not escaped again. The apostrophe
// stays as it is, so an attribute holding the result needs double quotes.
QString xmlEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default: out += c;
        }
    }
    return out;
}

QString jsonEscaped(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\b': out += QLatin1String("\\b"); break;
        case '\f': out += QLatin1String("\\f"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            // JSON forbids raw control characters in strings; those without a short form get four
            // hex digits, so 0x1f ends in 001f.
            if (u < 0x20)
                out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out;
}

QString fill(const QString& pattern, const QStringList& values)
{
    QString out;
    out.reserve(pattern.size() + 16 * values.size());
    const int n = pattern.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%') && i + 1 < n && pattern.at(i + 1).isDigit()) {
            int j = i + 1;
            int index = 0;
            // Takes all digits together, so that %12 is not read as %1 followed by a 2. The bound
            // ends the number once it reaches 1000, which keeps index from overflowing.
            while (j < n && pattern.at(j).isDigit() && index < 1000)
                index = index * 10 + pattern.at(j++).digitValue();
            // A number with no matching value is not replaced: the percent sign and its digits are
            // copied as ordinary characters.
            if (index >= 1 && index <= values.size()) {
                out += values.at(index - 1);
                // Stops on the last digit because the loop's own increment moves past it.
                i = j - 1;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString featureIdText(const char* id)
{
    return QString::fromLatin1(id, ZH_FEATURE_ID_LEN);
}

void setFeatureId(char* id, const QString& text)
{
    const QByteArray latin1 = text.toLatin1();
    const int n = qMin(latin1.size(), ZH_FEATURE_ID_LEN);
    // Blanks go in first so that a short text ends up padded; ids are compared over their full
    // length, so leftover bytes would break the match with a parent id.
    std::memset(id, ' ', ZH_FEATURE_ID_LEN);
    std::memcpy(id, latin1.constData(), static_cast<size_t>(n));
}

QString particleTypeName(int type)
{
    return nameFrom(g_particleTypeNames, type);
}

QString scratchPolarityName(int polarity)
{
    return nameFrom(g_scratchPolarityNames, polarity);
}

PixelCircle particleCircle(const ZH_Particle& particle, const QList<ZH_Cladding*>& claddings,
                           float nmPerPixel)
{
    const ZH_Cladding* parent = nullptr;
    for (const ZH_Cladding* c : claddings) {
        // Ids have no terminator, hence memcmp over the fixed length instead of a string compare.
        // Null entries in the list are skipped.
        if (c && std::memcmp(c->head.featureId, particle.head.parentId, ZH_FEATURE_ID_LEN) == 0) {
            parent = c;
            break;
        }
    }
    if (!parent)
        qWarning() << "result file: particle" << featureIdText(particle.head.featureId)
                   << "has no cladding" << featureIdText(particle.head.parentId)
                   << "in the list, written relative to pixel 0,0";

    const bool scaleUsable = std::isfinite(nmPerPixel) && nmPerPixel > 0.0f;
    if (!scaleUsable)
        qWarning() << "result file: scale" << nmPerPixel
                   << "nm per pixel is not usable, particle circle written without it";
    // Micrometres times 1000 are nanometres: 9 at 450 nm per pixel gives 20 pixels.
    const float dx = scaleUsable ? particle.XCentroidUM * 1000.0f / nmPerPixel : 0.0f;
    const float dy = scaleUsable ? particle.YCentroidUM * 1000.0f / nmPerPixel : 0.0f;
    const float diameterPix = scaleUsable ? particle.DiameterUM * 1000.0f / nmPerPixel : 0.0f;

    PixelCircle circle;
    // The centre is added before truncating, so both fractions count: 20.6 + 100.7 gives 121,
    // where truncating each first would give 120.
    circle.x = truncated(dx + (parent ? parent->centerX : 0.0f));
    circle.y = truncated(dy + (parent ? parent->centerY : 0.0f));
    circle.r = truncated(diameterPix * 0.5f);
    return circle;
}

} // namespace ResultFormat
