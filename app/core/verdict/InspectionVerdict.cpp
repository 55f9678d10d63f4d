/*
 * Assigns defects to zones and derives the verdicts of zones, fibres and the image from them. The
 * zone name stored in each particle and scratch links the two stages: placeInZones writes it and
 * judge counts by it, so records without a name have to be placed before judging. Records belong
 * to a fibre when their parent id equals the cladding's id. Zones are matched by index between the
 * profile, the fibre verdicts and the per-zone flags, so the zone list must keep its order
 * throughout.
 */
#include "InspectionVerdict.h"

namespace zh::verdict {

namespace {

// Compares squared distances, which needs no root. With the centre at 0,0 and diameter 10, the
// point 3,4 gives 25 <= 25 and is inside.
bool inCircle(double x, double y, double centerX, double centerY, double diameter)
{
    const double dx = x - centerX;
    const double dy = y - centerY;
    const double r = diameter / 2.0;
    return dx * dx + dy * dy <= r * r;
}

// head turns either record type into its feature head, or null when the wrapper holds no record;
// that test has to come before parentId dereferences it.
template <typename Record, typename Head>
int countInZone(const QList<Record*>& records, const QString& claddingId, const QString& zoneName, Head head)
{
    int n = 0;
    for (const Record* r : records)
        if (r && head(*r) && parentId(*head(*r)) == claddingId && r->zoneName == zoneName)
            ++n;
    return n;
}

const ZH_FeatureHead* particleHead(const ZH_FullParticle& p) { return p.particle ? &p.particle->head : nullptr; }
const ZH_FeatureHead* scratchHead(const ZH_FullScratch& s) { return s.scratch ? &s.scratch->head : nullptr; }

} // namespace

QString claddingId(const ZH_Cladding& cladding)
{
    // The explicit length reads the id as a fixed-width field that needs no terminator. parentId
    // reads the same width, so the two strings can be compared directly.
    return QString::fromLatin1(cladding.head.featureId, ZH_FEATURE_ID_LEN);
}

QString parentId(const ZH_FeatureHead& head)
{
    return QString::fromLatin1(head.parentId, ZH_FEATURE_ID_LEN);
}

void placeInZones(const QList<ZH_Cladding*>& claddings, const QList<ZH_FullParticle*>& particles,
                  const QList<ZH_FullScratch*>& scratches, const QList<InspectionZone>& zones, int nmPerPixel)
{
    // The scale is a divisor below, so zero must not get past here.
    if (zones.isEmpty() || nmPerPixel <= 0)
        return;
    for (const ZH_Cladding* c : claddings) {
        if (!c)
            continue;
        const QString id = claddingId(*c);
        for (const InspectionZone& z : zones) {
            // Zone diameters are in micrometres, coordinates in pixels: 250 um at 500 nm per pixel
            // gives a circle 500 pixels wide.
            const double d = z.OuterDiameterUM * 1000.0 / nmPerPixel;
            for (ZH_FullParticle* p : particles) {
                // A name set by an earlier zone excludes the particle from later ones. With
                // circles of 25 and then 120 um, a particle touching both stays in the first;
                // listing 120 first would claim it for that zone.
                if (!p || !p->particle || !p->zoneName.isEmpty() || parentId(p->particle->head) != id)
                    continue;
                // One outline point inside is enough, so a particle straddling the circle belongs
                // to it.
                for (const ZH_Point& point : qAsConst(p->points))
                    if (inCircle(point.x, point.y, c->centerX, c->centerY, d)) {
                        p->zoneName = z.ZoneName;
                        break;
                    }
            }
            for (ZH_FullScratch* s : scratches) {
                if (!s || !s->scratch || !s->zoneName.isEmpty() || parentId(s->scratch->head) != id)
                    continue;
                // Only the two ends are tested, not the stretch between them.
                const ZH_Scratch& r = *s->scratch;
                if (inCircle(r.beginX, r.beginY, c->centerX, c->centerY, d) ||
                    inCircle(r.endX, r.endY, c->centerX, c->centerY, d))
                    s->zoneName = z.ZoneName;
            }
        }
    }
}

int particlesInZone(const QList<ZH_FullParticle*>& particles, const QString& claddingId, const QString& zoneName)
{
    return countInZone(particles, claddingId, zoneName, particleHead);
}

int scratchesInZone(const QList<ZH_FullScratch*>& scratches, const QString& claddingId, const QString& zoneName)
{
    return countInZone(scratches, claddingId, zoneName, scratchHead);
}

bool FibreVerdict::fails() const
{
    for (const ZoneVerdict& z : zones)
        if (z.fails())
            return true;
    return false;
}

QList<InspectionZone> FibreVerdict::judgedZones(const QList<InspectionZone>& profileZones) const
{
    QList<InspectionZone> out = profileZones;
    // Pairs zones by index up to the shorter list; profile zones beyond the judged ones keep the
    // flags they came with.
    for (int j = 0; j < out.size() && j < zones.size(); ++j) {
        const ZoneVerdict& v = zones.at(j);
        out[j].setPassesDefects(!v.defectsFail);
        out[j].setPassesScratches(!v.scratchesFail);
        out[j].setPasses(!v.fails());
    }
    return out;
}

void InspectionVerdict::writeInto(QList<InspectionZone>& zones) const
{
    // Without fibres the fail flags are all still false, and writing them would mark every zone as
    // passed.
    if (source != Source::Limits || fibres.isEmpty())
        return;
    for (int j = 0; j < zones.size() && j < zoneFailsDefects.size(); ++j) {
        InspectionZone& z = zones[j];
        z.setPassesDefects(!zoneFailsDefects.at(j));
        z.setPassesScratches(!zoneFailsScratches.at(j));
        z.setPasses(!zoneFailsDefects.at(j) && !zoneFailsScratches.at(j));
    }
}

InspectionVerdict judge(Source source, const QList<ZH_Cladding*>& claddings, const QList<ZH_FullParticle*>& particles,
                        const QList<ZH_FullScratch*>& scratches, const QList<InspectionZone>& zones,
                        const QVector<InstrumentZoneFlags>& instrumentZones)
{
    InspectionVerdict verdict;
    verdict.source = source;
    // Sized to the profile up front because the loops below index these by zone and combine the
    // fibres' results in them.
    verdict.zoneFailsDefects.fill(false, zones.size());
    verdict.zoneFailsScratches.fill(false, zones.size());
    verdict.unjudged = source != Source::Instrument && (zones.isEmpty() || claddings.isEmpty());
    for (const ZH_Cladding* c : claddings) {
        if (!c)
            continue;
        FibreVerdict fibre;
        fibre.claddingId = claddingId(*c);
        for (int j = 0; j < zones.size(); ++j) {
            const InspectionZone& z = zones.at(j);
            ZoneVerdict v;
            v.zoneName = z.ZoneName;
            v.innerDiameterUM = z.InnerDiameterUM;
            v.outerDiameterUM = z.OuterDiameterUM;
            // Counts are recorded whatever the source, but only Limits decides by them.
            v.defects = particlesInZone(particles, fibre.claddingId, z.ZoneName);
            v.scratches = scratchesInZone(scratches, fibre.claddingId, z.ZoneName);
            v.defectLimit = z.DefectParticleCount;
            v.scratchLimit = z.ScratchCount;
            switch (source) {
            case Source::Limits:
                // A count equal to its limit passes: with a limit of 3, three defects pass and
                // four fail.
                v.defectsFail = v.defects > v.defectLimit;
                v.scratchesFail = v.scratches > v.scratchLimit;
                break;
            case Source::Stored:
                // The flags belong to the profile zone, not to a fibre, so each fibre gets the
                // same verdict for it.
                v.defectsFail = !z.PassesDefects;
                v.scratchesFail = !z.PassesScratches;
                break;
            case Source::Instrument:
                // A zone without flags keeps both fail marks false and so cannot fail the image.
                v.judged = j < instrumentZones.size();
                if (v.judged) {
                    v.defectsFail = !instrumentZones.at(j).passesDefects;
                    v.scratchesFail = !instrumentZones.at(j).passesScratches;
                }
                break;
            }
            // Once one fibre fails a zone, later fibres that pass it cannot clear the mark.
            verdict.zoneFailsDefects[j] = verdict.zoneFailsDefects[j] || v.defectsFail;
            verdict.zoneFailsScratches[j] = verdict.zoneFailsScratches[j] || v.scratchesFail;
            verdict.failed = verdict.failed || v.fails();
            fibre.zones << v;
        }
        verdict.fibres << fibre;
    }
    return verdict;
}

// A text such as "Fail" matches none of the three status tests, so a false result here does not
// mean a pass.
bool instrumentFibreFails(const QString& status)
{
    return status == QLatin1String("fail");
}

bool instrumentFibreIgnored(const QString& status)
{
    return status.isEmpty() || status == QLatin1String("ignored");
}

bool instrumentFibrePasses(const QString& status)
{
    return status == QLatin1String("pass");
}

} // namespace zh::verdict
