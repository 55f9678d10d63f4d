#pragma once
// Pass or fail of an end face, in one place: which zone each particle and
// scratch lies in, the counts of each fibre and zone held against the
// profile's limits (or the verdicts a result file carries, or the companion
// instrument's flags), and the verdicts of each zone, each fibre and the
// image that follow. Plain records in, one verdict record out; the result
// tables, the banner, the result files and the reports read that record.

#include "FeatureRecords.h"
#include "InspectionZone.h"

#include <QList>
#include <QString>
#include <QVector>

namespace zh::verdict {

// The id a cladding's particles and scratches name as their parent.
QString claddingId(const ZH_Cladding& cladding);
QString parentId(const ZH_FeatureHead& head);

// Puts every particle and scratch that has no zone yet into the first zone,
// in profile order, whose outer circle around its cladding (boundary
// included) reaches one of its outline points (a scratch: its begin or else
// its end point). The inner diameter plays no part; a zone name once set
// stays, and a defect outside every circle (or a particle without outline
// points) keeps none. nmPerPixel is the image's scale truncated to an
// integer; without a scale nothing is placed.
void placeInZones(const QList<ZH_Cladding*>& claddings, const QList<ZH_FullParticle*>& particles,
                  const QList<ZH_FullScratch*>& scratches, const QList<InspectionZone>& zones, int nmPerPixel);

// The records of the cladding with that id in the zone of that name.
int particlesInZone(const QList<ZH_FullParticle*>& particles, const QString& claddingId, const QString& zoneName);
int scratchesInZone(const QList<ZH_FullScratch*>& scratches, const QString& claddingId, const QString& zoneName);

// What a zone is judged by.
enum class Source {
    Limits,     // the profile's limits: a count above its limit fails
    Stored,     // the verdicts a result file read back holds for each zone
    Instrument  // the companion instrument's flags for the zones of its end face
};

// One zone of one fibre.
struct ZoneVerdict {
    QString zoneName;
    double innerDiameterUM = 0.0;
    double outerDiameterUM = 0.0;
    int defects = 0;
    int scratches = 0;
    int defectLimit = 0;
    int scratchLimit = 0;
    // False when there is nothing to judge the zone by (the instrument sent
    // no flags for it): it neither passes nor fails.
    bool judged = true;
    bool defectsFail = false;
    bool scratchesFail = false;

    bool fails() const { return defectsFail || scratchesFail; }
};

// One fibre (cladding) with its zones in profile order.
struct FibreVerdict {
    QString claddingId;
    QVector<ZoneVerdict> zones;

    bool fails() const;
    // The profile's zones with this fibre's verdicts in their flags, as the
    // fibre's own result files carry them.
    QList<InspectionZone> judgedZones(const QList<InspectionZone>& zones) const;
};

// The verdict of one image.
struct InspectionVerdict {
    Source source = Source::Limits;
    QVector<FibreVerdict> fibres;
    // Per zone over all fibres: true when the zone fails for any fibre.
    QVector<bool> zoneFailsDefects;
    QVector<bool> zoneFailsScratches;
    // A zone of a fibre fails.
    bool failed = false;
    // Judged without zones or without claddings (not for the instrument's
    // results): such an image cannot pass.
    bool unjudged = false;

    bool imageFails() const { return failed || unjudged; }
    // Writes the verdict of each zone over all fibres into the zone records
    // that go into the image's result files. Only a verdict by the limits
    // with at least one fibre writes; the others leave the zones as they are.
    void writeInto(QList<InspectionZone>& zones) const;
};

// Counts the image's records per fibre and zone and judges them by source.
// instrumentZones holds the instrument's flags per zone (Source::Instrument
// only): zones beyond it stay unjudged.
struct InstrumentZoneFlags {
    bool passesDefects = false;
    bool passesScratches = false;
};
InspectionVerdict judge(Source source, const QList<ZH_Cladding*>& claddings, const QList<ZH_FullParticle*>& particles,
                        const QList<ZH_FullScratch*>& scratches, const QList<InspectionZone>& zones,
                        const QVector<InstrumentZoneFlags>& instrumentZones = {});

// The instrument's status text of an end face: it fails only on exactly
// "fail" (case matters), is ignored on "ignored" or no text, and passes only
// on exactly "pass".
bool instrumentFibreFails(const QString& status);
bool instrumentFibreIgnored(const QString& status);
bool instrumentFibrePasses(const QString& status);

} // namespace zh::verdict
