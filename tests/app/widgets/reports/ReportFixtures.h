#pragma once
// Shared pieces of the report tests: a device-under-test form double, image
// records, instrument results, pictures and the poppler tools.

#include "DutFieldsServices.h"
#include "RavlinAPI.h"

#include <QImage>
#include <QString>
#include <QStringList>

class talImage;

// The main window's form, as the reports read it.
struct FakeDutFields : DutFieldsServices {
    QString customer = "ACME Optics";
    QString testerId = "T-7";
    QString partNumber = "PN-100";
    QString serialNumber = "SN-200";
    QString connectorFiberPort = "C1/F2/P3";
    QString station = "Bench 4";
    QString notes = "Cleaned twice";

    QString getCustomer() const override { return customer; }
    QString getTesterID() const override { return testerId; }
    QString getPartNumber() const override { return partNumber; }
    QString getSerialNumber() const override { return serialNumber; }
    QString getConnectorFiberPort() const override { return connectorFiberPort; }
    QString getStation() const override { return station; }
    QString getNotes() const override { return notes; }
};

namespace fixtures {

// Writes text to templates/<name> under the working directory (the program
// folder of the tests).
void writeTemplate(const QString& name, const QByteArray& text);
QByteArray readFile(const QString& path);

// An image record named layerName with the given zones (name, inner, outer,
// defect limit, scratch limit).
struct Zone {
    QString name;
    double inner;
    double outer;
    int defectLimit;
    int scratchLimit;
};
talImage* makeImage(const QString& layerName, const QList<Zone>& zones);
// A cladding with a 12-character id; particles and scratches inside it.
void addCladding(talImage* image, const QString& id);
void addParticles(talImage* image, const QString& claddingId, const QString& zone, int count);
void addScratches(talImage* image, const QString& claddingId, const QString& zone, int count);

// One end face appended to the model's last result.
struct Face {
    QString status;
    int lowW = 1280, lowH = 960, highW = 1000, highH = 800;
    QList<RavlinAPI::zoneDefinition> zones;
};
void setResult(RavlinAPI& api, const QString& overall, const QList<Face>& faces);
RavlinAPI::zoneDefinition zone(const QString& name, float inner, float outer, int defects,
                               bool passesDefects, int scratches, bool passesScratches);

// A picture file of one colour under the working directory; its full path.
QString writePicture(const QString& name, QSize size, QColor colour);

// Runs a poppler tool; its standard output.
QByteArray runTool(const QString& program, const QStringList& arguments);
// pdftotext of the file (raw order: cells one after another).
QString pdfText(const QString& path);
// True when page 1 rendered by pdftoppm holds a pixel that is not white.
bool pdfPageHasInk(const QString& path);
// The text without any white space (PDF text breaks cells and lines freely).
QString withoutSpace(QString text);

}  // namespace fixtures
