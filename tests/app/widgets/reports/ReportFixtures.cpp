/*
 * Builds the inputs for the report tests and reads back what the reports produced. Templates,
 * pictures and results are found relative to the working directory, so a test can write a
 * template, generate a report and read it under plain names. The image helpers work in order: an
 * image with its zones, then claddings, then particles and scratches that point to a cladding by
 * its id text. PDF output is judged through external programs that turn it into text or a picture.
 */
#include "ReportFixtures.h"

#include "FeatureRecords.h"
#include "ResultFormat.h"
#include "talImage.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

namespace fixtures {

void writeTemplate(const QString& name, const QByteArray& text)
{
    QDir().mkpath("templates");
    QFile file("templates/" + name);
    // A failing QVERIFY marks the running test as failed but returns from this helper only; the
    // test that called it carries on.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a comparison with expected text fails
    // instead of stopping the run.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The caller owns the returned image; the zones keep the order of the list.
talImage* makeImage(const QString& layerName, const QList<Zone>& zones)
{
    QImage picture(64, 48, QImage::Format_Grayscale8);
    picture.fill(128);
    auto* image = new talImage(picture, layerName);
    for (const Zone& z : zones) {
        InspectionZone zone;
        zone.setDefaults();
        zone.setZoneName(z.name);
        zone.setInnerDiameterUM(z.inner);
        zone.setOuterDiameterUM(z.outer);
        zone.setDefectParticleCount(z.defectLimit);
        zone.setScratchCount(z.scratchLimit);
        image->addZone(zone);
    }
    return image;
}

void addCladding(talImage* image, const QString& id)
{
    auto* c = new ZH_Cladding(freshCladding());
    ResultFormat::setFeatureId(c->head.featureId, id);
    c->centerX = 32;
    c->centerY = 24;
    c->diameterPix = 20;
    image->addCladding(c);
}

void addParticles(talImage* image, const QString& claddingId, const QString& zone, int count)
{
    // The counter lives for the whole run, so particle ids never repeat between images. The first
    // two are P00000000001 and P00000000002, one letter and eleven padded digits.
    static int next = 0;
    for (int i = 0; i < count; ++i) {
        auto* p = new ZH_FullParticle;
        ResultFormat::setFeatureId(p->particle->head.featureId,
                                   QString("P%1").arg(++next, 11, 10, QChar('0')));
        ResultFormat::setFeatureId(p->particle->head.parentId, claddingId);
        p->zoneName = zone;
        image->addParticle(p);
    }
}

void addScratches(talImage* image, const QString& claddingId, const QString& zone, int count)
{
    static int next = 0;
    for (int i = 0; i < count; ++i) {
        auto* s = new ZH_FullScratch;
        ResultFormat::setFeatureId(s->scratch->head.featureId,
                                   QString("S%1").arg(++next, 11, 10, QChar('0')));
        ResultFormat::setFeatureId(s->scratch->head.parentId, claddingId);
        s->zoneName = zone;
        image->addScratch(s);
    }
}

void setResult(RavlinAPI& api, const QString& overall, const QList<Face>& faces)
{
    api.partNumber = "TIP-LC";
    api.selectedConnectorName = "LC Simplex";
    api.selectedProfileName = "IEC SM";
    api.resultStatus = overall;
    api.resultTime = "2024-05-06 07:08:09";
    // Faces of an earlier call are dropped, so one model can be filled again for the next case.
    api.endFaces.clear();
    for (const Face& f : faces) {
        auto face = std::make_unique<RavlinAPI::EndFace>();
        face->status = f.status;
        face->zones = f.zones;
        face->lowMag[0].width = f.lowW;
        face->lowMag[0].height = f.lowH;
        face->highMag[0].width = f.highW;
        face->highMag[0].height = f.highH;
        api.endFaces.push_back(std::move(face));
    }
    api.endFaceCount = faces.size();
}

RavlinAPI::zoneDefinition zone(const QString& name, float inner, float outer, int defects,
                               bool passesDefects, int scratches, bool passesScratches)
{
    RavlinAPI::zoneDefinition z;
    z.name = name;
    z.innerDiameterUM = inner;
    z.outerDiameterUM = outer;
    z.defectCount = defects;
    z.passesDefects = passesDefects;
    z.scratchCount = scratches;
    z.passesScratches = passesScratches;
    return z;
}

QString writePicture(const QString& name, QSize size, QColor colour)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    const QString path = QDir::current().absoluteFilePath(name);
    picture.save(path);
    return path;
}

QByteArray runTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A program that cannot be started, needs more than 60 seconds or returns a non-zero code
    // gives an empty result.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

QString pdfText(const QString& path)
{
    return QString::fromUtf8(runTool("pdftotext", {"-raw", path, "-"}));
}

bool pdfPageHasInk(const QString& path)
{
    const QString prefix = QDir::current().absoluteFilePath("page");
    // With -singlefile the tool writes page.png without a page number, which is the name loaded
    // below.
    runTool("pdftoppm", {"-r", "30", "-png", "-f", "1", "-l", "1", "-singlefile", path, prefix});
    QImage page(prefix + ".png");
    if (page.isNull())
        return false;
    // Ink is a pixel with a grey value below 128; pale tints do not count.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                return true;
    return false;
}

QString withoutSpace(QString text)
{
    return text.remove(QRegularExpression("\\s"));
}

}  // namespace fixtures
