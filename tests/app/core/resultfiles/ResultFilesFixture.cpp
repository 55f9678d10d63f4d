/*
 * Supplies the shared data and helpers of the result file tests. Building a RecordSet creates
 * linked records with values chosen to exercise rounding and escaping, and also overwrites the
 * global metadata. The listen functions route a parser's signals into a Received, which takes
 * ownership of the records it is handed.
 */
#include "ResultFilesFixture.h"

#include "JsonParser.h"
#include "ResultMetadata.h"
#include "XmlParser.h"

#include <QDir>
#include <QFile>

#include <cstdlib>
#include <cstring>

// Copies exactly ZH_FEATURE_ID_LEN bytes and adds no terminator, so text12 must have at least that
// many characters.
void setId(char* id, const char* text12)
{
    std::memcpy(id, text12, ZH_FEATURE_ID_LEN);
}

// The length is passed explicitly because the identifier has no terminating zero to stop at.
QString idText(const char* id)
{
    return QString::fromLatin1(id, ZH_FEATURE_ID_LEN);
}

// The name with &, the image name with < and >, the quoted camera and the non-ASCII comment make a
// writer escape or encode text.
void setImageMetadata()
{
    ResultMetadata& m = g_resultMetadata;
    m.setVersion("1.3.3");
    m.setMicroscopeName("Sim & Vision");
    m.setImageName("face<1>.png");
    m.setImagePath("/data/cache/");
    m.setCamera("SV \"12M\"");
    m.setIec61300("FAIL");
    m.setComments(QString::fromUtf8("gr\xc3\xbcn"));
    m.setFiberName("ZH_Simplex");
    m.setLibName("ZHImageEngine");
    m.setLibVersion("2.1.0");
    m.setMicroscopeType(10001);
    m.setImageWidth(1280);
    m.setImageHeight(960);
    m.setFiberType(1);
    m.setNmPerPixel(450.0);
    m.setCoreDiameterUM(9.0);
    m.setCladdingDiameterUM(125.0);
    m.setMaxZoneDiameterUM(250.0);
}

RecordSet::RecordSet()
    : cladding(new ZH_Cladding(freshCladding())), particle(new ZH_FullParticle),
      scratch(new ZH_FullScratch)
{
    // Done on every construction, so changes a test made to g_resultMetadata earlier are lost.
    setImageMetadata();

    setId(cladding->head.featureId, "CLAD00000001");
    cladding->centerX = 640.0f;
    cladding->centerY = 480.0f;
    cladding->diameterPix = 277.5f;
    // Matches the scale of 450 nm per pixel: 277.5 * 0.45 = 124.875.
    cladding->diameterUm = 124.875f;

    InspectionZone core;
    core.setDefaults();
    core.setZoneName("Core");
    core.setInnerDiameterUM(0.0);
    core.setOuterDiameterUM(25.0);
    core.setColor(QColor(255, 0, 0));
    InspectionZone clad;
    clad.setDefaults();
    clad.setZoneName("Cladding \"B\"");
    clad.setInnerDiameterUM(25.0);
    clad.setOuterDiameterUM(120.5);
    clad.setPasses(false);
    clad.setPassesDefects(false);
    clad.setColor(QColor("#00A0ff"));
    zones << core << clad;

    ZH_Particle& p = *particle->particle;
    setId(p.head.featureId, "PART00000001");
    // The parent identifier equals the cladding's own, which is how the particle's pixel circle
    // finds its centre.
    setId(p.head.parentId, "CLAD00000001");
    p.Type = 0;
    p.Passes = 1;
    p.XCentroidUM = -10.0f;
    p.YCentroidUM = 12.3f;
    p.MinRadiusUM = 1.5f;
    p.MaxRadiusUM = 2.75f;
    p.DiameterUM = 4.5f;
    p.AreaUM2 = 16.0f;
    p.MaxContrast = 0.5f;
    p.AspectRatio = 1.5f;
    // The third point covers the edges: a negative coordinate and the largest unsigned 32-bit
    // value.
    particle->points << ZH_Point{10, 20, 30} << ZH_Point{11, 21, 31}
                     << ZH_Point{-12, 22, 4294967295u};

    ZH_Scratch& s = *scratch->scratch;
    setId(s.head.featureId, "SCRA00000001");
    setId(s.head.parentId, "CLAD00000001");
    s.Polarity = 1;
    s.Passes = 0;
    s.beginX = 600.0f;
    s.beginY = 470.0f;
    s.endX = 700.5f;
    s.endY = 490.25f;
    s.widthPix = 3.2f;
    s.MinRadiusUM = 10.0f;
    s.MaxRadiusUM = 40.0f;
    s.X1UM = -18.0f;
    s.Y1UM = -4.5f;
    s.X2UM = 27.25f;
    s.Y2UM = 4.5f;
    s.LengthUM = 46.25f;
    s.WidthUM = 1.44f;
    // Has more decimals than the JSON file keeps, so it reads back as 0.9.
    s.Quality = 0.87f;
    s.IntersectsCore = 1;
    s.Zones = 5;

    // The lists hold plain pointers to records that the unique_ptr members own, so they are valid
    // only as long as this set.
    claddings << cladding.get();
    particles << particle.get();
    scratches << scratch.get();
    dutInfo << "Smith & Sons <East>" << "T\\01" << "PN-7" << "SN 0042" << "LC/UPC";
}

// The folder comes from the environment. Without the variable the folder part is empty and the
// path begins at "/".
QString dataFile(const QString& name)
{
    return QString::fromLocal8Bit(std::getenv("ZH_RESULTFILES_DATA")) + "/" + name;
}

QString tempPath(const QString& name)
{
    return QDir::current().filePath(name);
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// Replaces earlier content; if the file cannot be opened, nothing is written and the caller is not
// told.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// The lambdas keep a reference to the receiver, so it must exist whenever the parser emits. They
// run directly inside the emit, which makes the recorded order the order of emission.
void listen(XmlParser& parser, Received& into)
{
    QObject::connect(&parser, &XmlParser::sigCladding, [&into](ZH_Cladding* c) { into.cladding(c); });
    QObject::connect(&parser, &XmlParser::sigParticle,
                     [&into](ZH_FullParticle* p) { into.particle(p); });
    QObject::connect(&parser, &XmlParser::sigScratch, [&into](ZH_FullScratch* s) { into.scratch(s); });
    QObject::connect(&parser, &XmlParser::sigInspectionZone,
                     [&into](InspectionZone z) { into.zone(z); });
    QObject::connect(&parser, &XmlParser::sigInspectionResult,
                     [&into](InspectionResult r) { into.result(r); });
}

// No result signal is connected here, so a JSON read leaves results empty and adds no R to the
// order.
void listen(JsonParser& parser, Received& into)
{
    QObject::connect(&parser, &JsonParser::sigCladding, [&into](ZH_Cladding* c) { into.cladding(c); });
    QObject::connect(&parser, &JsonParser::sigParticle,
                     [&into](ZH_FullParticle* p) { into.particle(p); });
    QObject::connect(&parser, &JsonParser::sigScratch, [&into](ZH_FullScratch* s) { into.scratch(s); });
    QObject::connect(&parser, &JsonParser::sigZone, [&into](InspectionZone z) { into.zone(z); });
}
