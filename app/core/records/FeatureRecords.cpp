#include "FeatureRecords.h"

#include "FeatureId.h"
#include "RecordMetaTypes.h"

#include <QCoreApplication>

#include <cstring>

namespace {

constexpr int kUnsetCode = 9;
constexpr int kNoVerdict = -1;

// A record of the given type with every byte 0 but its head: a new id, no parent.
template <typename Record>
Record freshRecord(int32_t featureType)
{
    Record r;
    std::memset(&r, 0, sizeof(r));
    makeFeatureId(r.head.featureId);
    std::memset(r.head.parentId, ' ', sizeof(r.head.parentId));
    r.head.featureType = featureType;
    return r;
}

} // namespace

ZH_Cladding freshCladding()
{
    return freshRecord<ZH_Cladding>(ZH_FEATURE_CLADDING);
}

ZH_Particle freshParticle()
{
    ZH_Particle p = freshRecord<ZH_Particle>(ZH_FEATURE_PARTICLE);
    p.Type = kUnsetCode;
    p.Passes = kNoVerdict;
    p.AspectRatio = 1.0f;
    p.pointCount = 0;
    p.points = nullptr;
    return p;
}

ZH_Scratch freshScratch()
{
    ZH_Scratch s = freshRecord<ZH_Scratch>(ZH_FEATURE_SCRATCH);
    s.Polarity = kUnsetCode;
    s.Passes = kNoVerdict;
    return s;
}

ZH_FullParticle::ZH_FullParticle()
    : particle(new ZH_Particle(freshParticle())), zoneName(""), color(Qt::darkRed)
{
}

ZH_FullParticle::~ZH_FullParticle()
{
    delete particle;
}

ZH_FullScratch::ZH_FullScratch()
    : scratch(new ZH_Scratch(freshScratch())), zoneName(""), color(Qt::darkGreen)
{
}

ZH_FullScratch::~ZH_FullScratch()
{
    delete scratch;
}

// Whatever program can make this record can also send it through a queued
// connection.
Q_COREAPP_STARTUP_FUNCTION(registerRecordMetaTypes)
