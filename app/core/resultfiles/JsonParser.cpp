/*
 * Writes one inspection result as a JSON text and reads such a file back. Writing fills fixed
 * templates in order and joins them into one string, which goes to the file in a single step.
 * Reading walks the members of "metadata": plain sections go into the global g_resultMetadata,
 * while claddings, particles, scratches and zones are turned into records and emitted one at a
 * time. The scale is the one value kept from a read for a later write. Since both directions touch
 * the global metadata, use them on the GUI thread.
 */
#include "JsonParser.h"

#include "RecordFields.h"
#include "ResultFormat.h"
#include "ResultMetadata.h"
#include "ResultValues.h"
#include "WholeFile.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using ResultFormat::fill;
using ResultFormat::jsonEscaped;

// Opens both the root and the "metadata" object and leaves them open: all further sections become
// members of "metadata", and the end of writeFile closes the two. The template fixes the order of
// the keys, which a QJsonObject would sort.
const QString kMetadata = QStringLiteral(
    "{\"metadata\": {\"version\": \"%1\", \"microscope\": {\"type\": %2, \"name\": \"%3\"}, "
    "\"imagefile\": {\"name\": \"%4\", \"path\": \"%5\", \"width\": %6, \"height\": %7, "
    "\"camera\": \"%8\", \"iec61300\": \"%9\", \"comments\": \"%10\"}, "
    "\"fiber\": {\"type\": %11, \"name\": \"%12\", \"nmperpixel\": %13, \"corediameterUM\": %14, "
    "\"claddingdiameterUM\": %15, \"maxzonediameterUM\": %16}, ");

const QString kDutInfo = QStringLiteral(
    "\"DUTInfo\": {\"Customer\": \"%1\", \"TestID\": \"%2\", \"PartNumber\": \"%3\", "
    "\"SerialNumber\": \"%4\", \"Connector\": \"%5\"},");

const QString kCladding = QStringLiteral(
    "{\"feature_id\": \"%1\", \"centerX\": %2, \"centerY\": %3, \"diameterPix\": %4}");

const QString kImageLibrary =
    QStringLiteral("\"imagelibrary\": {\"libname\": \"%1\", \"libversion\": \"%2\"},");

// The color is text and stands in quotes; the verdicts and diameters are bare JSON values, so
// their replacements must be valid JSON by themselves.
const QString kZone = QStringLiteral(
    "{\"name\": \"%1\", \"innerDiameter\": %2, \"outerDiameter\": %3, \"passesDefects\": %4, "
    "\"passesScratches\": %5, \"passessAll\": %6, \"color\": \"%7\"}");

// Ends in a comma without closing the object; the "points_xyv" array follows, and
// kParticleMeasures adds the rest and the closing brace.
const QString kParticleHead = QStringLiteral(
    "{\"feature_id\": \"%1\",\"parent_id\": \"%2\",\"circleX\": %3,\"cirlceY\": %4, "
    "\"circleR\": %5,");

const QString kPoint = QStringLiteral("[ %1, %2, %3 ]");

const QString kParticleMeasures = QStringLiteral(
    "\"Passes\": %1,\"MinRadiusUM\": %2,\"MaxRadiusUM\": %3,\"TypeName\": \"%4\",\"Type\": %5,"
    "\"XCentroidUM\": %6,\"YCentroidUM\": %7,\"DiameterUM\": %8,\"AreaUM2\": %9,"
    "\"MaxContrast\": %10,\"AspectRatio\": %11}");

const QString kScratch = QStringLiteral(
    "{\"feature_id\": \"%1\",\"parent_id\": \"%2\",\"beginX\": %3,\"beginY\": %4, \"endX\": %5,"
    "\"endY\": %6,\"width\": %7,\"Passes\": %8,\"MinRadiusUM\": %9,\"MaxRadiusUM\": %10,"
    "\"PolarityName\": \"%11\",\"Polarity\": %12,\"X1UM\": %13,\"Y1UM\": %14,\"X2UM\": %15,"
    "\"Y2UM\": %16,\"LengthUM\": %17,\"WidthUM\": %18,\"Quality\": %19,\"IntersectsCore\": %20,"
    "\"Zones\": %21}");

// A number key: the JSON number, 0 when missing or not a number.
double number(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : 0.0;
}

float toFloat(const QJsonObject& o, const char* key)
{
    return static_cast<float>(number(o, key));
}

// An integer key: the number when it is a whole number in range, else 0.
int toInt(const QJsonObject& o, const char* key)
{
    // The range is checked before the cast, since converting a double that does not fit is
    // undefined. So 3 gives 3, while 3.5 and 3000000000 both give 0.
    const double d = number(o, key);
    if (d != std::trunc(d) || d < std::numeric_limits<int>::min()
        || d > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(d);
}

QString text(const QJsonObject& o, const char* key)
{
    // A missing key or a value of another type gives an empty text.
    return o.value(QLatin1String(key)).toString();
}

bool flag(const QJsonObject& o, const char* key)
{
    // Only a JSON true counts; a number 1 reads as false.
    return o.value(QLatin1String(key)).toBool(false);
}

// Truncation toward zero into the range of the point's fields.
template <typename T> T truncated(const QJsonValue& v)
{
    const double d = v.toDouble(0.0);
    if (std::isnan(d))
        return 0;
    // Values beyond the type's limits are clamped before the cast, which would be undefined for
    // them. For an int32_t field -3.9 becomes -3 and 5e9 becomes 2147483647; for a uint32_t field
    // -5 becomes 0.
    if (d <= static_cast<double>(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (d >= static_cast<double>(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return static_cast<T>(d);
}

ZH_Cladding* readCladding(const QJsonObject& o)
{
    // Allocated for the receiver of sigCladding: this code neither keeps nor deletes the record
    // after the emit. The same goes for particles and scratches.
    auto* c = new ZH_Cladding(freshCladding());
    ResultFormat::setFeatureId(c->head.featureId, text(o, "feature_id"));
    c->centerX = toFloat(o, "centerX");
    c->centerY = toFloat(o, "centerY");
    c->diameterPix = toFloat(o, "diameterPix");
    return c;
}

ZH_FullParticle* readParticle(const QJsonObject& o)
{
    auto* fp = new ZH_FullParticle;
    for (const QJsonValue& v : o.value(QLatin1String("points_xyv")).toArray()) {
        const QJsonArray a = v.toArray();
        // Only the bad point is dropped and the outline goes on with the next; numbers after the
        // third are ignored.
        if (a.size() < 3) {
            qWarning() << "json file: point with fewer than three numbers skipped";
            continue;
        }
        ZH_Point pt;
        pt.x = truncated<int32_t>(a.at(0));
        pt.y = truncated<int32_t>(a.at(1));
        pt.value = truncated<uint32_t>(a.at(2));
        fp->points.append(pt);
    }
    ZH_Particle& p = *fp->particle;
    ResultFormat::setFeatureId(p.head.featureId, text(o, "feature_id"));
    ResultFormat::setFeatureId(p.head.parentId, text(o, "parent_id"));
    // The tables pair a JSON key with a record member, so a field added there is read here without
    // further change. A missing key sets its member to 0, replacing whatever the fresh record
    // started with.
    for (const auto& f : RecordFields::particleFloats)
        p.*f.member = toFloat(o, f.name);
    for (const auto& f : RecordFields::particleInts)
        p.*f.member = toInt(o, f.name);
    return fp;
}

ZH_FullScratch* readScratch(const QJsonObject& o)
{
    auto* fs = new ZH_FullScratch;
    ZH_Scratch& s = *fs->scratch;
    ResultFormat::setFeatureId(s.head.featureId, text(o, "feature_id"));
    ResultFormat::setFeatureId(s.head.parentId, text(o, "parent_id"));
    for (const auto& f : RecordFields::scratchFloats)
        s.*f.member = toFloat(o, f.name);
    // The end points in micrometres have a table of their own but are read just like the other
    // floats.
    for (const auto& f : RecordFields::scratchEndPointsUM)
        s.*f.member = toFloat(o, f.name);
    for (const auto& f : RecordFields::scratchInts)
        s.*f.member = toInt(o, f.name);
    return fs;
}

InspectionZone readZone(const QJsonObject& o)
{
    InspectionZone z;
    // Keeps the dirt and chip verdicts true and the counts 0, as the format carries none of them.
    z.setDefaults();
    z.setZoneName(text(o, "name"));
    z.setInnerDiameterUM(number(o, "innerDiameter"));
    z.setOuterDiameterUM(number(o, "outerDiameter"));
    z.setPassesDefects(flag(o, "passesDefects"));
    z.setPassesScratches(flag(o, "passesScratches"));
    // The writer uses "passessAll"; "passesAll" counts only when that key is absent, so a false in
    // the first is never overruled by the second.
    z.setPasses(o.contains(QLatin1String("passessAll")) ? flag(o, "passessAll")
                                                        : flag(o, "passesAll"));
    z.setColor(QColor(text(o, "color")));
    return z;
}

} // namespace

JsonParser::JsonParser(QObject* parent) : QObject(parent) {}

int JsonParser::decimalsFor(double v)
{
    return ResultFormat::decimalsFor(v);
}

bool JsonParser::writeFile(const QString& path, const QList<ZH_FullParticle*>& particles,
                           const QList<ZH_FullScratch*>& scratches,
                           const QList<ZH_Cladding*>& claddings,
                           const QList<InspectionZone>& zones, const QStringList& dutInfo)
{
    // The form for the image in work: it adds the global metadata and the scale last taken from a
    // file or set on this parser.
    return writeFile(path, g_resultMetadata, nmPerPixel, particles, scratches, claddings, zones, dutInfo);
}

bool JsonParser::writeFile(const QString& path, const ResultMetadata& metadata, float nmPerPixel,
                           const QList<ZH_FullParticle*>& particles, const QList<ZH_FullScratch*>& scratches,
                           const QList<ZH_Cladding*>& claddings, const QList<InspectionZone>& zones,
                           const QStringList& dutInfo)
{
    // Each value list must follow the numbering of its template, since the values are matched to
    // the places by position only.
    QString out = fill(kMetadata, ResultValues::metadata(metadata, jsonEscaped));
    out += fill(kDutInfo, ResultValues::dutInfo(dutInfo, jsonEscaped));

    QStringList items;
    for (const ZH_Cladding* c : claddings) {
        // Null entries are skipped here, as they are for particles and scratches below, so they
        // leave no stray comma.
        if (c)
            items << fill(kCladding, ResultValues::cladding(*c, jsonEscaped));
    }
    // The only section left out when empty; zones, particles and scratches appear as empty arrays.
    if (!items.isEmpty())
        out += QStringLiteral("\"claddings\": [") + items.join(QLatin1Char(',')) + QStringLiteral("], ");

    out += fill(kImageLibrary,
                {jsonEscaped(metadata.libName), jsonEscaped(metadata.libVersion)});

    items.clear();
    for (const InspectionZone& z : zones)
        items << fill(kZone, ResultValues::zone(z, jsonEscaped));
    // The array stays open here; the text that starts the next section closes it. The sections
    // before this one end in a comma, which is valid because "zones" is always written.
    out += QStringLiteral("\"zones\": [") + items.join(QLatin1Char(','));

    items.clear();
    for (const ZH_FullParticle* fp : particles) {
        if (!fp || !fp->particle)
            continue;
        QStringList points;
        for (const ZH_Point& pt : fp->points)
            points << fill(kPoint, ResultValues::point(pt));
        // The claddings and the scale go along because the head values are worked out from them as
        // well as from the particle.
        items << fill(kParticleHead, ResultValues::particleHead(*fp->particle, claddings,
                                                                nmPerPixel, jsonEscaped))
                     + QStringLiteral("\"points_xyv\": [") + points.join(QLatin1Char(','))
                     + QStringLiteral("],")
                     + fill(kParticleMeasures,
                            ResultValues::particleMeasures(*fp->particle, jsonEscaped));
    }
    out += QStringLiteral("], \"particles\": [") + items.join(QLatin1Char(','));

    items.clear();
    for (const ZH_FullScratch* fs : scratches) {
        if (fs && fs->scratch)
            items << fill(kScratch, ResultValues::scratch(*fs->scratch, jsonEscaped,
                                                          ResultValues::ScratchForms::Json));
    }
    // The last three brackets close the scratches, "metadata" and the root.
    out += QStringLiteral("], \"scratches\": [") + items.join(QLatin1Char(','))
           + QStringLiteral("]}}");

    return zh::files::writeFileWhole(path, out.toUtf8());
}

void JsonParser::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "Could not open file for reading";
        return;
    }
    // Text that is not JSON, or has no "metadata" object, gives an empty object here: the loop
    // below does nothing, no signal is emitted and the global metadata stays as it was.
    const QJsonObject metadata =
        QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String("metadata")).toObject();
    file.close();

    QStringList keys = metadata.keys();
    // Name order decides the order of the signals: claddings come first, then "fiber" sets the
    // scale, then particles and scratches follow, and zones come last. Handlers of a particle can
    // therefore count on the file's claddings and scale having been read.
    std::sort(keys.begin(), keys.end());
    ResultMetadata& m = g_resultMetadata;
    for (const QString& key : keys) {
        const QJsonValue value = metadata.value(key);
        if (value.isArray()) {
            const bool known = key == QLatin1String("claddings") || key == QLatin1String("particles")
                               || key == QLatin1String("scratches") || key == QLatin1String("zones");
            // Arrays under other names are passed over without a warning, so a file may carry more
            // than this reader knows.
            if (!known)
                continue;
            for (const QJsonValue& element : value.toArray()) {
                if (!element.isObject()) {
                    qWarning() << "json file: an element of" << key << "is no object, skipped";
                    continue;
                }
                const QJsonObject o = element.toObject();
                if (key == QLatin1String("claddings"))
                    emit sigCladding(readCladding(o));
                else if (key == QLatin1String("particles"))
                    emit sigParticle(readParticle(o));
                else if (key == QLatin1String("scratches"))
                    emit sigScratch(readScratch(o));
                else
                    emit sigZone(readZone(o));
            }
        } else if (value.isObject()) {
            // A section that is present sets all its fields, to 0 or an empty text where a key is
            // missing; an absent section leaves the values of the previous image. "DUTInfo"
            // matches no branch and is not read back.
            const QJsonObject o = value.toObject();
            if (key == QLatin1String("microscope")) {
                m.setMicroscopeType(toInt(o, "type"));
                m.setMicroscopeName(text(o, "name"));
            } else if (key == QLatin1String("imagefile")) {
                m.setImageName(text(o, "name"));
                m.setImagePath(text(o, "path"));
                m.setImageWidth(toInt(o, "width"));
                m.setImageHeight(toInt(o, "height"));
                m.setCamera(text(o, "camera"));
                m.setIec61300(text(o, "iec61300"));
                // "comment" is a fallback for files without the key "comments"; an empty
                // "comments" still wins.
                m.setComments(o.contains(QLatin1String("comments")) ? text(o, "comments")
                                                                    : text(o, "comment"));
            } else if (key == QLatin1String("fiber")) {
                readFiber(o);
            } else if (key == QLatin1String("imagelibrary")) {
                m.setLibName(text(o, "libname"));
                m.setLibVersion(text(o, "libversion"));
            }
        } else if (value.isString() && key == QLatin1String("version")) {
            m.setVersion(value.toString());
        }
    }
}

void JsonParser::readFiber(const QJsonObject& o)
{
    ResultMetadata& m = g_resultMetadata;
    m.setFiberType(toInt(o, "type"));
    m.setFiberName(text(o, "name"));
    // The scale goes into nmPerPixel, from where the shorter writeFile takes it, and not into the
    // metadata field of the same name.
    ResultValues::takeScale(nmPerPixel, toFloat(o, "nmperpixel"));
    m.setCoreDiameterUM(number(o, "corediameterUM"));
    m.setCladdingDiameterUM(number(o, "claddingdiameterUM"));
    m.setMaxZoneDiameterUM(number(o, "maxzonediameterUM"));
}
