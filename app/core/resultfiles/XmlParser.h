#pragma once
// The result XML file next to an analysed image: written from fixed text
// templates, read back with a streaming reader that hands every record it
// finds to its receivers as a signal, before readFile returns.

#include "FeatureRecords.h"
#include "InspectionResult.h"
#include "InspectionZone.h"
#include "ResultMetadata.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QXmlStreamReader;

class XmlParser : public QObject
{
    Q_OBJECT
public:
    explicit XmlParser(QObject* parent = nullptr);

    // Writes the metadata of g_resultMetadata, the five device-under-test
    // texts (customer, test id, part number, serial number, connector) and
    // the given records. False when the file cannot be written.
    bool writeFile(const QString& path, const QList<ZH_FullParticle*>& particles,
                   const QList<ZH_FullScratch*>& scratches, const QList<ZH_Cladding*>& claddings,
                   const QList<InspectionZone>& zones, const QStringList& dutInfo);
    // The same with the given metadata and scale, on any thread: it reads
    // nothing but its arguments.
    static bool writeFile(const QString& path, const ResultMetadata& metadata, float nmPerPixel,
                          const QList<ZH_FullParticle*>& particles, const QList<ZH_FullScratch*>& scratches,
                          const QList<ZH_Cladding*>& claddings, const QList<InspectionZone>& zones,
                          const QStringList& dutInfo);

    // Reads a file: updates g_resultMetadata and nmPerPixel and emits one
    // signal per record in file order. A malformed or truncated file ends the
    // reading; what was read until then has been emitted.
    void readFile(const QString& path);

    // Scale in nm per pixel: turns particle centroids and diameters into
    // pixels when writing; set from a file's "nmperpixel" when reading.
    float nmPerPixel = 450.0f;

signals:
    // Records passed by pointer belong to the receiver.
    void sigCladding(ZH_Cladding* cladding);
    void sigParticle(ZH_FullParticle* particle);
    void sigScratch(ZH_FullScratch* scratch);
    void sigInspectionZone(InspectionZone zone);
    void sigInspectionResult(InspectionResult result);

private:
    void readSection(QXmlStreamReader& xml, const QString& section);
    ZH_Cladding* readCladding(QXmlStreamReader& xml);
    ZH_FullParticle* readParticle(QXmlStreamReader& xml);
    ZH_FullScratch* readScratch(QXmlStreamReader& xml);
    InspectionZone readZone(QXmlStreamReader& xml);
    InspectionResult readRawResult(QXmlStreamReader& xml);
};
