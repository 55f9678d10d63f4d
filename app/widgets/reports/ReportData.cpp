/*
 * Copies live objects into plain values, so that a report can be made later without going back to
 * them. LocalReportData::from runs the verdict over a local image and stores names, limits and
 * counts; InstrumentReportData::from copies the instrument model inside its lock. Both fill in the
 * caller's texts and paths first, so a null source still gives a usable request with empty lists.
 * The order of the lists carries meaning, since the report pages match rows, zones and fibers by
 * index.
 */
#include "ReportData.h"

#include "ImageLayer.h"
#include "InspectionVerdict.h"
#include "talImage.h"

#include <algorithm>

LocalReportData LocalReportData::from(const talImage* image, const QString& imagePath,
                                      const QString& outputBase, const DutTexts& dut)
{
    LocalReportData data;
    data.imagePath = imagePath;
    data.outputBase = outputBase;
    data.dut = dut;
    if (!image)
        return data;
    // Only layers 0 and 1 are considered, and the slot can be null; in the other cases the layer
    // name stays empty.
    const int layer = image->currentLayer;
    if (layer >= 0 && layer < 2 && image->layers[layer])
        data.layerName = image->layers[layer]->name;
    for (const InspectionZone& zone : image->zones) {
        LocalReportZone z;
        z.name = zone.ZoneName;
        z.innerDiameterUM = zone.InnerDiameterUM;
        z.outerDiameterUM = zone.OuterDiameterUM;
        z.defectLimit = zone.DefectParticleCount;
        z.scratchLimit = zone.ScratchCount;
        data.zones << z;
    }
    // A report is made of an analysed image: judged by the profile's limits.
    const zh::verdict::InspectionVerdict verdict =
        zh::verdict::judge(zh::verdict::Source::Limits, image->claddings, image->allParticles(),
                           image->allScratches(), image->zones);
    // The two lists grow together, one entry per fibre, so claddingIds and counts share an index.
    // Each row keeps the zone order of the verdict, which has to match data.zones filled above
    // from the same zone list.
    for (const zh::verdict::FibreVerdict& fibre : verdict.fibres) {
        QList<LocalReportCount> row;
        for (const zh::verdict::ZoneVerdict& zone : fibre.zones) {
            LocalReportCount count;
            count.particles = zone.defects;
            count.scratches = zone.scratches;
            count.particlesFail = zone.defectsFail;
            count.scratchesFail = zone.scratchesFail;
            row << count;
        }
        data.claddingIds << fibre.claddingId;
        data.counts << row;
    }
    return data;
}

// The range is tested once, before either list is replaced; testing again after the first
// assignment would compare the index with the shortened list. The zones and firstFibre stay as
// they are, so the caller sets the number of the fibre that is left.
void LocalReportData::keepOnly(int index)
{
    const bool inside = index >= 0 && index < claddingIds.size() && index < counts.size();
    claddingIds = inside ? QStringList{claddingIds.at(index)} : QStringList();
    counts = inside ? QList<QList<LocalReportCount>>{counts.at(index)} : QList<QList<LocalReportCount>>();
}

bool InstrumentReportEndFace::isFail() const
{
    return zh::verdict::instrumentFibreFails(status);
}

bool InstrumentReportEndFace::isIgnored() const
{
    return zh::verdict::instrumentFibreIgnored(status);
}

InstrumentReportData InstrumentReportData::from(const RavlinAPI* api,
                                                const QStringList& lowMagImages,
                                                const QStringList& highMagImages,
                                                const QString& outputBase,
                                                const QString& templateName,
                                                const QString& logoPath, bool perFiber,
                                                int fiber, const DutTexts& dut)
{
    InstrumentReportData data;
    data.lowMagImages = lowMagImages;
    data.highMagImages = highMagImages;
    data.outputBase = outputBase;
    data.templateName = templateName;
    data.logoPath = logoPath;
    data.perFiber = perFiber;
    data.fiber = fiber;
    data.dut = dut;
    if (!api)
        return data;
    // All reads of the model happen inside this call, so status, time and end faces belong to the
    // same state. The returned 0 is not used.
    api->withLock([&data](const RavlinAPI& model) {
        data.tipPartNumber = model.partNumber;
        data.connectorName = model.selectedConnectorName;
        data.profileName = model.selectedProfileName;
        data.overallStatus = model.resultStatus;
        data.timestamp = model.resultTime;
        // A negative count is raised to 0 before the conversion, as it would otherwise become a
        // huge unsigned number. The array size is the upper bound: a count of 12 with 8 slots
        // copies 8.
        const size_t count = std::min(size_t(std::max(model.endFaceCount, 0)),
                                      model.endFaces.size());
        for (size_t i = 0; i < count; ++i) {
            const RavlinAPI::EndFace* face = model.endFaces[i].get();
            InstrumentReportEndFace copy;
            // An empty slot still adds a default entry. Leaving it out would shift the later end
            // faces against their pictures and numbers; its empty status makes it count as
            // ignored.
            if (face) {
                copy.status = face->status;
                copy.zones = face->zones;
                copy.lowMagWidth = face->lowMag[0].width;
                copy.lowMagHeight = face->lowMag[0].height;
                copy.highMagWidth = face->highMag[0].width;
                copy.highMagHeight = face->highMag[0].height;
            }
            data.endFaces << copy;
        }
        return 0;
    });
    return data;
}
