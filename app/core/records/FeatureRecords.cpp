#include "FeatureRecords.h"

#include "FeatureId.h"
#include "RecordMetaTypes.h"

#include <QCoreApplication>

#include <cstring>

namespace {

constexpr int kUnsetCode = 9;
constexpr int kNoVerdict = -1;

void freshHead(ZH_FeatureHead& head, int32_t featureType)
{
    makeFeatureId(head.featureId);
    std::memset(head.parentId, ' ', sizeof(head.parentId));
    head.featureType = featureType;
}

} // namespace

ZH_Cladding freshCladding()
{
    ZH_Cladding c;
    std::memset(&c, 0, sizeof(c));
    freshHead(c.head, ZH_FEATURE_CLADDING);
    return c;
}

ZH_Particle freshParticle()
{
    ZH_Particle p;
    std::memset(&p, 0, sizeof(p));
    freshHead(p.head, ZH_FEATURE_PARTICLE);
    p.Type = kUnsetCode;
    p.Passes = kNoVerdict;
    p.AspectRatio = 1.0f;
    p.pointCount = 0;
    p.points = nullptr;
    return p;
}

ZH_Scratch freshScratch()
{
    ZH_Scratch s;
    std::memset(&s, 0, sizeof(s));
    freshHead(s.head, ZH_FEATURE_SCRATCH);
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
