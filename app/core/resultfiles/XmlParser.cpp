/*
 * Writes the result of an analysed image as one XML document and reads such a document back in a
 * single forward pass. Writing fills text templates with values from ResultValues and sends them
 * to the file block by block; the root element opens in the first block and closes in the last.
 * Reading goes from the top-level loop in readFile to one reader per kind of element, and each of
 * these normally stops at its element's end tag, which lets the loops nest. Metadata goes straight
 * into g_resultMetadata and nmPerPixel, while records leave as signals. Element names must agree
 * between templates and readers.
 */
#include "XmlParser.h"

#include "RecordFields.h"
#include "ResultFormat.h"
#include "ResultMetadata.h"
#include "ResultValues.h"
#include "WholeFile.h"

#include <QDebug>
#include <QFile>
#include <QXmlStreamReader>

namespace {

using ResultFormat::fill;
using ResultFormat::xmlEscaped;

// Opens the root element and leaves it open; the text written last closes it. A child added to
// microscope, imagefile or fiber needs a branch in readSection too, since an unlisted child ends
// the section there and the ones after it go unread.
const QString kHeader = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<metadata>\n"
    "  <version>%1</version>\n"
    "  <microscope>\n"
    "    <type>%2</type>\n"
    "    <name>%3</name>\n"
    "  </microscope>\n"
    "  <imagefile>\n"
    "    <name>%4</name>\n"
    "    <path>%5</path>\n"
    "    <width>%6</width>\n"
    "    <height>%7</height>\n"
    "    <camera>%8</camera>\n"
    "    <iec61300>%9</iec61300>\n"
    "    <comments>%10</comments>\n"
    "  </imagefile>\n"
    "  <fiber>\n"
    "    <type>%11</type>\n"
    "    <name>%12</name>\n"
    "    <nmperpixel>%13</nmperpixel>\n"
    "    <corediameterUM>%14</corediameterUM>\n"
    "    <claddingdiameterUM>%15</claddingdiameterUM>\n"
    "    <maxzonediameterUM>%16</maxzonediameterUM>\n"
    "  </fiber>\n");

// Not read back: readFile has no branch for DUTInfo or its children. A child added here must not
// bear a name readFile acts on, such as version or fiber.
const QString kDutInfo = QStringLiteral(
    "  <DUTInfo>\n"
    "    <Customer>%1</Customer>\n"
    "    <TestID>%2</TestID>\n"
    "    <PartNumber>%3</PartNumber>\n"
    "    <SerialNumber>%4</SerialNumber>\n"
    "    <Connector>%5</Connector>\n"
    "  </DUTInfo>\n");

// One whole element per cladding in spite of the plural name, with no list element around them;
// readFile emits one signal for each.
const QString kCladding = QStringLiteral(
    "  <claddings>\n"
    "    <feature_id>%1</feature_id>\n"
    "    <centerX>%2</centerX>\n"
    "    <centerY>%3</centerY>\n"
    "    <diameterPix>%4</diameterPix>\n"
    "  </claddings>\n");

const QString kImageLibrary = QStringLiteral(
    "  <imagelibrary>\n"
    "    <libname>%1</libname>\n"
    "    <libversion>%2</libversion>\n"
    "  </imagelibrary>\n");

// The zone name is an attribute, so readZone takes it from the start tag before it reads the
// children.
const QString kZone = QStringLiteral(
    "    <InspectionZone ZoneName=\"%1\">\n"
    "      <InnerDiameterUM>%2</InnerDiameterUM>\n"
    "      <OuterDiameterUM>%3</OuterDiameterUM>\n"
    "      <PassesDefects>%4</PassesDefects>\n"
    "      <PassesScratches>%5</PassesScratches>\n"
    "      <Passes>%6</Passes>\n"
    "      <Color>%7</Color>\n"
    "    </InspectionZone>\n");

// Leaves the particles element open: the point lines follow and kParticleMeasures closes it, so
// the three must be written in that order for each particle.
const QString kParticleHead = QStringLiteral(
    "  <particles>\n"
    "    <feature_id>%1</feature_id>\n"
    "    <parent_id>%2</parent_id>\n"
    "    <circleX>%3</circleX>\n"
    "    <circleY>%4</circleY>\n"
    "    <circleR>%5</circleR>\n");

// toPoint takes this form apart by position, dropping the first and last character and splitting
// at the commas, so a changed bracket or separator has to change there too.
const QString kPoint = QStringLiteral("    <points_xyv>[%1, %2, %3]</points_xyv>\n");

const QString kParticleMeasures = QStringLiteral(
    "    <Passes>%1</Passes>\n"
    "    <MinRadiusUM>%2</MinRadiusUM>\n"
    "    <MaxRadiusUM>%3</MaxRadiusUM>\n"
    "    <TypeName>%4</TypeName>\n"
    "    <Type>%5</Type>\n"
    "    <XCentroidUM>%6</XCentroidUM>\n"
    "    <YCentroidUM>%7</YCentroidUM>\n"
    "    <DiameterUM>%8</DiameterUM>\n"
    "    <AreaUM2>%9</AreaUM2>\n"
    "    <MaxContrast>%10</MaxContrast>\n"
    "    <AspectRatio>%11</AspectRatio>\n"
    "  </particles>\n");

// InspectionZones is a single number here, read into Zones; the top-level element of the same name
// is the list around the zones. readScratch consumes the number itself, so readFile does not
// confuse the two.
const QString kScratch = QStringLiteral(
    "  <scratches>\n"
    "    <feature_id>%1</feature_id>\n"
    "    <parent_id>%2</parent_id>\n"
    "    <beginX>%3</beginX>\n"
    "    <beginY>%4</beginY>\n"
    "    <endX>%5</endX>\n"
    "    <endY>%6</endY>\n"
    "    <width>%7</width>\n"
    "    <Passes>%8</Passes>\n"
    "    <MinRadiusUM>%9</MinRadiusUM>\n"
    "    <MaxRadiusUM>%10</MaxRadiusUM>\n"
    "    <PolarityName>%11</PolarityName>\n"
    "    <Polarity>%12</Polarity>\n"
    "    <X1UM>%13</X1UM>\n"
    "    <Y1UM>%14</Y1UM>\n"
    "    <X2UM>%15</X2UM>\n"
    "    <Y2UM>%16</Y2UM>\n"
    "    <LengthUM>%17</LengthUM>\n"
    "    <WidthUM>%18</WidthUM>\n"
    "    <Quality>%19</Quality>\n"
    "    <IntersectsCore>%20</IntersectsCore>\n"
    "    <InspectionZones>%21</InspectionZones>\n"
    "  </scratches>\n");

// Element texts convert as the C locale does, blanks around them ignored;
// a text that is no number gives 0.
float toFloat(const QString& text)
{
    // An exponent is accepted, "1.5e2" gives 150, but a decimal comma is not: "1,5" gives 0. A
    // value too large for a float also gives 0.
    bool ok = false;
    const float v = text.trimmed().toFloat(&ok);
    return ok ? v : 0.0f;
}

double toDouble(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

int toInt(const QString& text)
{
    // Whole numbers only: " 42 " gives 42, while "42.0" and a value beyond the range of int give
    // 0.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}

bool isTrue(const QString& text)
{
    // Unlike the number conversions this does not trim: "True " with a blank, "TRUE" and "1" all
    // count as false.
    return text == QLatin1String("true") || text == QLatin1String("True");
}

// Reads the next token unless the document ended or failed, so that no loop
// repeats a failed read.
bool nextToken(QXmlStreamReader& xml, QXmlStreamReader::TokenType& token)
{
    // An error stays set in the reader, so the second check below keeps the caller from acting on
    // the invalid token. The EndDocument token is still handed out; the call after it returns
    // false.
    if (xml.atEnd() || xml.hasError())
        return false;
    token = xml.readNext();
    return !xml.hasError();
}

// Reads tokens until the first end tag, the end of the document or an error
// and hands the name of every start tag met to onStart. A start tag that
// onStart does not read is passed over, so its own end tag ends the loop.
template <typename OnStart>
void readToEndTag(QXmlStreamReader& xml, OnStart onStart, bool logTokens = false)
{
    QXmlStreamReader::TokenType token;
    // onStart must leave the reader at the child's end tag, as readElementText and a nested
    // readToEndTag do. For a fiber element with the one child type, onStart reads up to the end of
    // type, and the next end tag this loop sees is that of fiber.
    while (nextToken(xml, token)) {
        if (logTokens)
            qDebug() << xml.tokenString() << xml.name();
        if (token == QXmlStreamReader::EndElement)
            return;
        if (token == QXmlStreamReader::StartElement)
            onStart(xml.name().toString());
    }
}

// "[x, y, value]" into a point; false for a text with fewer than three parts.
bool toPoint(const QString& text, ZH_Point& pt)
{
    // "[12, 34, 7]" splits into "12", " 34" and " 7"; the conversions trim the blanks, giving x
    // 12, y 34 and value 7. An empty text splits into one empty part and is turned down; parts
    // after the third are ignored.
    const QStringList parts = text.mid(1, text.size() - 2).trimmed().split(QLatin1Char(','));
    if (parts.size() < 3)
        return false;
    pt.x = toInt(parts.at(0));
    pt.y = toInt(parts.at(1));
    bool ok = false;
    // The value is unsigned, so "-1" becomes 0 and the point is still kept.
    pt.value = parts.at(2).trimmed().toUInt(&ok);
    if (!ok)
        pt.value = 0;
    return true;
}

} // namespace

XmlParser::XmlParser(QObject* parent) : QObject(parent) {}

// Supplies the global metadata and this object's scale to the static overload, which does the
// work.
bool XmlParser::writeFile(const QString& path, const QList<ZH_FullParticle*>& particles,
                          const QList<ZH_FullScratch*>& scratches,
                          const QList<ZH_Cladding*>& claddings, const QList<InspectionZone>& zones,
                          const QStringList& dutInfo)
{
    return writeFile(path, g_resultMetadata, nmPerPixel, particles, scratches, claddings, zones, dutInfo);
}

bool XmlParser::writeFile(const QString& path, const ResultMetadata& metadata, float nmPerPixel,
                          const QList<ZH_FullParticle*>& particles, const QList<ZH_FullScratch*>& scratches,
                          const QList<ZH_Cladding*>& claddings, const QList<InspectionZone>& zones,
                          const QStringList& dutInfo)
{
    // True comes only from commit at the end, so a block added later must be written before that
    // call.
    zh::files::WholeFileWriter file(path);
    if (!file.open())
        return false;
    // The header block declares utf-8, so each block has to be encoded that way.
    auto write = [&file](const QString& block) { file.write(block.toUtf8()); };

    // This block is filled from metadata alone; the nmPerPixel argument goes only to the particle
    // heads further down.
    write(fill(kHeader, ResultValues::metadata(metadata, xmlEscaped)));
    write(fill(kDutInfo, ResultValues::dutInfo(dutInfo, xmlEscaped)));

    QString block;
    for (const ZH_Cladding* c : claddings) {
        if (c)
            block += fill(kCladding, ResultValues::cladding(*c, xmlEscaped));
    }
    write(block);

    write(fill(kImageLibrary, {xmlEscaped(metadata.libName),
                               xmlEscaped(metadata.libVersion)}));

    block = QStringLiteral("  <InspectionZones>\n");
    for (const InspectionZone& z : zones)
        block += fill(kZone, ResultValues::zone(z, xmlEscaped));
    block += QStringLiteral("  </InspectionZones>\n");
    write(block);

    block.clear();
    for (const ZH_FullParticle* fp : particles) {
        // Head and measures are both built from fp->particle, so an entry without it is left out
        // whole, points included.
        if (!fp || !fp->particle)
            continue;
        block += fill(kParticleHead,
                      ResultValues::particleHead(*fp->particle, claddings, nmPerPixel, xmlEscaped));
        for (const ZH_Point& pt : fp->points)
            block += fill(kPoint, ResultValues::point(pt));
        block += fill(kParticleMeasures, ResultValues::particleMeasures(*fp->particle, xmlEscaped));
    }
    write(block);

    block.clear();
    for (const ZH_FullScratch* fs : scratches) {
        if (fs && fs->scratch)
            block += fill(kScratch, ResultValues::scratch(*fs->scratch, xmlEscaped,
                                                          ResultValues::ScratchForms::Xml));
    }
    // Closes the root element kHeader opened; without it a reader would report a premature end
    // after the last record.
    block += QStringLiteral("</metadata>");
    write(block);

    return file.commit();
}

// A file that cannot be opened changes nothing and emits nothing. Nothing is reset beforehand
// either: a value absent from the file keeps what g_resultMetadata or nmPerPixel held before, and
// values read before an error stay set.
void XmlParser::readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qWarning() << "Couldn't open xmlfile.xml to load settings for download";
        return;
    }
    QXmlStreamReader xml(&file);
    QXmlStreamReader::TokenType token;
    while (nextToken(xml, token)) {
        if (token == QXmlStreamReader::StartDocument) {
            qDebug() << "xml file version" << xml.documentVersion() << "encoding"
                     << xml.documentEncoding();
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Copied because name() refers to the reader's own buffer, which changes with the next
        // token.
        const QString name = xml.name().toString();
        if (name == QLatin1String("version")) {
            g_resultMetadata.setVersion(xml.readElementText());
        } else if (name == QLatin1String("microscope") || name == QLatin1String("imagefile")
                   || name == QLatin1String("fiber") || name == QLatin1String("imagelibrary")) {
            readSection(xml, name);
        } else if (name == QLatin1String("claddings")) {
            // A record cut short by an error is emitted too, with the fields read by then; the
            // loop ends at its next step.
            emit sigCladding(readCladding(xml));
        } else if (name == QLatin1String("particles")) {
            emit sigParticle(readParticle(xml));
        } else if (name == QLatin1String("scratches")) {
            emit sigScratch(readScratch(xml));
        } else if (name == QLatin1String("InspectionZone")) {
            emit sigInspectionZone(readZone(xml));
        } else if (name == QLatin1String("RawInspectionResult")) {
            // Scratches and particles nested in the raw result are emitted while it is read, so
            // receivers get them before the result itself.
            emit sigInspectionResult(readRawResult(xml));
        }
        // Any other element (the root, DUTInfo, InspectionZones): its
        // children are met in turn.
    }
    if (xml.hasError())
        qWarning() << "xml file error" << xml.errorString() << "line" << xml.lineNumber()
                   << "column" << xml.columnNumber() << "offset" << xml.characterOffset();
    file.close();
}

// Ends at the first end tag: an unlisted child ends the section early, and
// the section's remaining children go to the top level.
void XmlParser::readSection(QXmlStreamReader& xml, const QString& section)
{
    ResultMetadata& m = g_resultMetadata;
    // The section decides how a child is understood, because names recur: type and name stand in
    // both microscope and fiber, and name in imagefile as well.
    readToEndTag(xml, [&](const QString& name) {
        if (section == QLatin1String("microscope")) {
            if (name == QLatin1String("type"))
                m.setMicroscopeType(toInt(xml.readElementText()));
            else if (name == QLatin1String("name"))
                m.setMicroscopeName(xml.readElementText());
        } else if (section == QLatin1String("imagefile")) {
            if (name == QLatin1String("name"))
                m.setImageName(xml.readElementText());
            else if (name == QLatin1String("path"))
                m.setImagePath(xml.readElementText());
            else if (name == QLatin1String("width"))
                m.setImageWidth(toInt(xml.readElementText()));
            else if (name == QLatin1String("height"))
                m.setImageHeight(toInt(xml.readElementText()));
            else if (name == QLatin1String("camera"))
                m.setCamera(xml.readElementText());
            else if (name == QLatin1String("iec61300"))
                m.setIec61300(xml.readElementText());
            else if (name == QLatin1String("comments"))
                m.setComments(xml.readElementText());
        } else if (section == QLatin1String("fiber")) {
            if (name == QLatin1String("type"))
                m.setFiberType(toInt(xml.readElementText()));
            else if (name == QLatin1String("name"))
                m.setFiberName(xml.readElementText());
            else if (name == QLatin1String("nmperpixel"))
                ResultValues::takeScale(nmPerPixel, toFloat(xml.readElementText()));
            else if (name == QLatin1String("corediameterUM"))
                m.setCoreDiameterUM(toDouble(xml.readElementText()));
            else if (name == QLatin1String("claddingdiameterUM"))
                m.setCladdingDiameterUM(toDouble(xml.readElementText()));
            else if (name == QLatin1String("maxzonediameterUM"))
                m.setMaxZoneDiameterUM(toDouble(xml.readElementText()));
        } else if (section == QLatin1String("imagelibrary")) {
            if (name == QLatin1String("libname"))
                m.setLibName(xml.readElementText());
            else if (name == QLatin1String("libversion"))
                m.setLibVersion(xml.readElementText());
        }
    });
}

// The record readers read every child element's text, so an unlisted child
// is dropped (one with children of its own fails the whole reading), and
// they end at their own end tag.
ZH_Cladding* XmlParser::readCladding(QXmlStreamReader& xml)
{
    qDebug() << "Cladding";
    auto* c = new ZH_Cladding(freshCladding());
    readToEndTag(
        xml,
        [&](const QString& name) {
            const QString text = xml.readElementText();
            if (name == QLatin1String("feature_id")) {
                ResultFormat::setFeatureId(c->head.featureId, text);
            } else if (name == QLatin1String("centerX")) {
                c->centerX = toFloat(text);
            } else if (name == QLatin1String("centerY")) {
                c->centerY = toFloat(text);
            } else if (name == QLatin1String("diameterPix")) {
                c->diameterPix = toFloat(text);
                // Nanometres to micrometres: 250 pixels at 450 nm per pixel give 250 * 450 / 1000
                // = 112.5. A cladding without diameterPix keeps the value from freshCladding.
                c->diameterUm =
                    static_cast<float>(c->diameterPix * g_resultMetadata.nmPerPixel / 1000.0);
                qDebug() << "reading cladding" << c->centerX << c->centerY << c->diameterPix;
            }
        },
        true);
    return c;
}

// Serves the top-level particles elements and the Particle elements of a raw result alike, so a
// change to the fields affects both. readScratch is shared in the same way.
ZH_FullParticle* XmlParser::readParticle(QXmlStreamReader& xml)
{
    auto* fp = new ZH_FullParticle;
    // Relies on the ZH_FullParticle constructor having created the particle this reference is
    // bound to.
    ZH_Particle& p = *fp->particle;
    readToEndTag(xml, [&](const QString& name) {
        const QString text = xml.readElementText();
        if (name == QLatin1String("feature_id")) {
            ResultFormat::setFeatureId(p.head.featureId, text);
        } else if (name == QLatin1String("parent_id")) {
            ResultFormat::setFeatureId(p.head.parentId, text);
        } else if (name == QLatin1String("points_xyv")) {
            ZH_Point pt;
            if (toPoint(text, pt))
                fp->points.append(pt);
            else
                qWarning() << "xml file: point" << text << "has fewer than three parts, skipped";
        } else if (auto field = RecordFields::find(RecordFields::particleFloats, name)) {
            // field is a pointer to member from the table; when the name is not listed it is null
            // and the next table is tried. A further float or int element needs a table entry, not
            // a branch of its own.
            p.*field = toFloat(text);
        } else if (auto field = RecordFields::find(RecordFields::particleInts, name)) {
            p.*field = toInt(text);
        }
        // circleX, circleY, circleR, TypeName, ThicknessUM and the rest are
        // dropped: the pixel centre and diameter stay 0.
    });
    return fp;
}

ZH_FullScratch* XmlParser::readScratch(QXmlStreamReader& xml)
{
    auto* fs = new ZH_FullScratch;
    ZH_Scratch& s = *fs->scratch;
    readToEndTag(xml, [&](const QString& name) {
        const QString text = xml.readElementText();
        if (name == QLatin1String("feature_id"))
            ResultFormat::setFeatureId(s.head.featureId, text);
        else if (name == QLatin1String("parent_id"))
            ResultFormat::setFeatureId(s.head.parentId, text);
        else if (name == QLatin1String("InspectionZones"))
            s.Zones = toInt(text);
        else if (auto field = RecordFields::find(RecordFields::scratchFloats, name))
            s.*field = toFloat(text);
        else if (auto field = RecordFields::find(RecordFields::scratchInts, name))
            s.*field = toInt(text);
        // PolarityName and the micrometre end points are dropped.
    });
    return fs;
}

// Children it does not list are passed over without reading them, so their
// own end tag ends the zone.
InspectionZone XmlParser::readZone(QXmlStreamReader& xml)
{
    InspectionZone z;
    // Defaults come first, so a child missing from the file leaves its field at a known value.
    z.setDefaults();
    // The attributes belong to the current start tag and are gone once the reader moves on, so
    // they are taken before the first child.
    z.setZoneName(xml.attributes().value(QLatin1String("ZoneName")).toString());
    qDebug() << "Inspection Zone" << z.ZoneName;
    readToEndTag(xml, [&](const QString& name) {
        if (auto field = RecordFields::find(RecordFields::zoneFlags, name))
            z.*field = isTrue(xml.readElementText());
        else if (auto field = RecordFields::find(RecordFields::zoneDoubles, name))
            z.*field = toDouble(xml.readElementText());
        else if (auto field = RecordFields::find(RecordFields::zoneInts, name))
            z.*field = toInt(xml.readElementText());
        else if (name == QLatin1String("Color"))
            z.setColor(QColor(xml.readElementText().trimmed()));
    });
    return z;
}

// As the zone: an unlisted child ends the raw result early.
InspectionResult XmlParser::readRawResult(QXmlStreamReader& xml)
{
    InspectionResult r;
    r.setDefaults();
    const QXmlStreamAttributes attributes = xml.attributes();
    // Version and magnification are set only when the attribute is there, which keeps the defaults
    // otherwise.
    if (attributes.hasAttribute(QLatin1String("Version")))
        r.setVersion(attributes.value(QLatin1String("Version")).toString());
    if (attributes.hasAttribute(QLatin1String("Magnification")))
        r.setMagnification(attributes.value(QLatin1String("Magnification")).toString());

    readToEndTag(xml, [&](const QString& name) {
        if (auto field = RecordFields::find(RecordFields::rawResultDoubles, name)) {
            r.*field = toDouble(xml.readElementText());
        } else if (name == QLatin1String("FindScratches")) {
            // Only the exact text "True" switches this flag and the next one on.
            r.setFindScratches(xml.readElementText() == QLatin1String("True"));
        } else if (name == QLatin1String("FindDarkScratches")) {
            r.setFindDarkScratches(xml.readElementText() == QLatin1String("True"));
        } else if (name == QLatin1String("MaximumScratches")) {
            r.setMaximumScratches(toInt(xml.readElementText()));
        } else if (name == QLatin1String("Scratches")) {
            // The inner loop stops at the end tag of Scratches, so the outer one goes on with the
            // next child of the raw result. Each Scratch in between is consumed by readScratch up
            // to its own end tag.
            readToEndTag(xml, [&](const QString& item) {
                if (item == QLatin1String("Scratch"))
                    emit sigScratch(readScratch(xml));
            });
        } else if (name == QLatin1String("Particles")) {
            readToEndTag(xml, [&](const QString& item) {
                if (item == QLatin1String("Particle"))
                    emit sigParticle(readParticle(xml));
            });
        }
    });
    return r;
}
