/*
 * Converts records into ordered lists of texts, which ResultFormat::fill can place into numbered
 * template slots, and accepts the scale read back from a file. Position is the contract: the first
 * text belongs to %1, so inserting, removing or moving an entry shifts what later placeholders
 * receive. The caller passes the escape function of its format; it is applied to texts, while
 * number texts go in as they are.
 */
#include "ResultValues.h"

#include "ResultFormat.h"

#include <QDebug>

#include <cmath>

namespace ResultValues {

using namespace ResultFormat;

QStringList metadata(const ResultMetadata& m, Escape escape)
{
    return {escape(m.version),
            integer(m.microscopeType),
            escape(m.microscopeName),
            escape(m.imageName),
            escape(m.imagePath),
            integer(m.imageWidth),
            integer(m.imageHeight),
            escape(m.camera),
            escape(m.iec61300),
            escape(m.comments),
            integer(m.fiberType),
            escape(m.fiberName),
            fixed(m.nmPerPixel, 1),
            fixed(m.coreDiameterUM, 1),
            fixed(m.claddingDiameterUM, 1),
            fixed(m.maxZoneDiameterUM, 1)};
}

QStringList dutInfo(const QStringList& texts, Escape escape)
{
    QStringList values;
    // value(i) gives an empty string past the end of the list, so there are five results whatever
    // the length of texts; entries after the fifth are dropped.
    for (int i = 0; i < 5; ++i)
        values << escape(texts.value(i));
    return values;
}

namespace {
// Spelled out in lower case, the form that JSON requires for its boolean literals.
QString flag(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

// Diameters keep six significant digits, so 1234.5678 is written as 1234.57. The overall Passes
// comes after the two partial verdicts.
QStringList zone(const InspectionZone& z, Escape escape)
{
    return {escape(z.ZoneName),       significant6(z.InnerDiameterUM),
            significant6(z.OuterDiameterUM), flag(z.PassesDefects),
            flag(z.PassesScratches),  flag(z.Passes),
            escape(z.Color.name())};
}

QStringList cladding(const ZH_Cladding& c, Escape escape)
{
    return {escape(featureIdText(c.head.featureId)), shortest(c.centerX), shortest(c.centerY),
            shortest(c.diameterPix)};
}

QStringList particleHead(const ZH_Particle& p, const QList<ZH_Cladding*>& claddings,
                         float nmPerPixel, Escape escape)
{
    // The circle is computed afresh from the micrometre values for each call, and logs a warning
    // if the parent or a usable scale is missing.
    const PixelCircle circle = particleCircle(p, claddings, nmPerPixel);
    return {escape(featureIdText(p.head.featureId)), escape(featureIdText(p.head.parentId)),
            integer(circle.x), integer(circle.y), integer(circle.r)};
}

QStringList point(const ZH_Point& pt)
{
    return {integer(pt.x), integer(pt.y), unsignedNumber(pt.value)};
}

// The type goes out twice, as a name and as its code, both taken from p.Type. AspectRatio is
// rounded to one decimal, so 1.26 is written as 1.3 and the lost digits cannot be read back.
QStringList particleMeasures(const ZH_Particle& p, Escape escape)
{
    return {integer(p.Passes),
            shortest(p.MinRadiusUM),
            shortest(p.MaxRadiusUM),
            escape(particleTypeName(p.Type)),
            integer(p.Type),
            shortest(p.XCentroidUM),
            shortest(p.YCentroidUM),
            shortest(p.DiameterUM),
            shortest(p.AreaUM2),
            shortest(p.MaxContrast),
            fixed(p.AspectRatio, 1)};
}

QStringList scratch(const ZH_Scratch& s, Escape escape, ScratchForms forms)
{
    // Affects only three entries near the end; the order is the same for both formats. A Quality
    // of 0.27 is 0.27 in XML and 0.3 in JSON, and an IntersectsCore of 1 is 1 in XML and 1.0 in
    // JSON.
    const bool json = forms == ScratchForms::Json;
    return {escape(featureIdText(s.head.featureId)),
            escape(featureIdText(s.head.parentId)),
            shortest(s.beginX),
            shortest(s.beginY),
            shortest(s.endX),
            shortest(s.endY),
            fixed(s.widthPix, 1),
            integer(s.Passes),
            shortest(s.MinRadiusUM),
            shortest(s.MaxRadiusUM),
            escape(scratchPolarityName(s.Polarity)),
            integer(s.Polarity),
            shortest(s.X1UM),
            shortest(s.Y1UM),
            shortest(s.X2UM),
            shortest(s.Y2UM),
            shortest(s.LengthUM),
            json ? fixed(s.WidthUM, 3) : shortest(s.WidthUM),
            json ? fixed(s.Quality, 1) : shortest(s.Quality),
            json ? fixed(s.IntersectsCore, 1) : shortest(s.IntersectsCore),
            integer(s.Zones)};
}

void takeScale(float& parserScale, float fileScale)
{
    // Both tests are needed: NaN compares false with <= and infinity is above 0, so neither would
    // be stopped by the second test alone.
    if (!std::isfinite(fileScale) || fileScale <= 0.0f) {
        qWarning() << "result file: scale" << fileScale << "nm per pixel ignored, keeping"
                   << parserScale;
        return;
    }
    // The two scales are set together, after the check, so a rejected value cannot leave them
    // different from each other.
    parserScale = fileScale;
    g_resultMetadata.setNmPerPixel(fileScale);
}

} // namespace ResultValues
