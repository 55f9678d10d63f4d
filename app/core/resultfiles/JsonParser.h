#pragma once
// The result JSON file next to an analysed image: one line written from
// fixed text templates, read back with the toolkit's JSON document and handed
// to the receivers record by record, before readFile returns.

#include "FeatureRecords.h"
#include "InspectionZone.h"
#include "ResultMetadata.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class JsonParser : public QObject
{
    Q_OBJECT
public:
    explicit JsonParser(QObject* parent = nullptr);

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
    // signal per record, visiting the keys of "metadata" in ascending order
    // (so claddings come before particles, particles before scratches, and
    // zones last). A file that does not parse gives nothing.
    void readFile(const QString& path);

    // Position of the last decimal digit of v, up to the 14th, that is not
    // zero after rounding: the decimals of the shortest number form.
    static int decimalsFor(double v);

    // Scale in nm per pixel: turns particle centroids and diameters into
    // pixels when writing; set from a file's "nmperpixel" when reading.
    float nmPerPixel = 450.0f;

signals:
    // Records passed by pointer belong to the receiver.
    void sigCladding(ZH_Cladding* cladding);
    void sigParticle(ZH_FullParticle* particle);
    void sigScratch(ZH_FullScratch* scratch);
    void sigZone(InspectionZone zone);

private:
    void readFiber(const QJsonObject& o);
};
