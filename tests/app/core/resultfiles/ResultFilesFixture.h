#pragma once
// A small set of result records (one cladding, two zones, one particle with
// three outline points, one scratch) with the metadata of its image, the
// golden files written from it, and a receiver that keeps what a reader
// emits in the order it came.

#include "FeatureRecords.h"
#include "InspectionResult.h"
#include "InspectionZone.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class JsonParser;
class XmlParser;
#include <vector>

struct RecordSet {
    RecordSet();
    std::unique_ptr<ZH_Cladding> cladding;
    std::unique_ptr<ZH_FullParticle> particle;
    std::unique_ptr<ZH_FullScratch> scratch;
    QList<ZH_Cladding*> claddings;
    QList<ZH_FullParticle*> particles;
    QList<ZH_FullScratch*> scratches;
    QList<InspectionZone> zones;
    QStringList dutInfo;
};

// Writes the whole record set with an XmlParser or JsonParser.
template <typename Parser> bool writeSet(Parser& parser, const QString& path, const RecordSet& set)
{
    return parser.writeFile(path, set.particles, set.scratches, set.claddings, set.zones,
                            set.dutInfo);
}

// Fills g_resultMetadata with the metadata of the record set's image.
void setImageMetadata();

void setId(char* id, const char* text12);
QString idText(const char* id);

// A file in the test's source folder (golden files and hand-made inputs).
QString dataFile(const QString& name);
// A file in the test's own working directory.
QString tempPath(const QString& name);
QByteArray readBytes(const QString& path);
void writeBytes(const QString& path, const QByteArray& bytes);

struct Received {
    std::vector<std::unique_ptr<ZH_Cladding>> claddings;
    std::vector<std::unique_ptr<ZH_FullParticle>> particles;
    std::vector<std::unique_ptr<ZH_FullScratch>> scratches;
    QList<InspectionZone> zones;
    QList<InspectionResult> results;
    // One letter per signal in arrival order: C, P, S, Z, R.
    QString order;

    void cladding(ZH_Cladding* c) { claddings.emplace_back(c); order += 'C'; }
    void particle(ZH_FullParticle* p) { particles.emplace_back(p); order += 'P'; }
    void scratch(ZH_FullScratch* s) { scratches.emplace_back(s); order += 'S'; }
    void zone(const InspectionZone& z) { zones << z; order += 'Z'; }
    void result(const InspectionResult& r) { results << r; order += 'R'; }
};

// Connects every signal of the parser to the receiver.
void listen(XmlParser& parser, Received& into);
void listen(JsonParser& parser, Received& into);
