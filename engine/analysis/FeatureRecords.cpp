/*
 * Creates the engine's feature records and frees them by their type tag. Every constructor
 * function goes through newRecord, which zeroes the record and gives it a random identifier from
 * one generator shared under a lock. The tag set there later tells freeRecord and
 * findParentCladding which type stands behind a ZH_FeatureHead pointer.
 */
#include "FeatureRecords.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <random>

namespace zh::engine {

namespace {

const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The engine's own generator: another library's seeding never changes the
// identifiers made here. Records are made on the asynchronous workers too.
std::mutex& idLock()
{
    static std::mutex m;
    return m;
}
std::minstd_rand& idGenerator()
{
    static std::minstd_rand gen;
    return gen;
}

template <typename T>
T* newRecord(int32_t type)
{
    T* r = new T;
    // Zeroing comes first, since it would wipe the head fields set below. It also leaves a
    // particle's points null until newParticle allocates them.
    std::memset(static_cast<void*>(r), 0, sizeof(T));
    makeFeatureId(r->head.featureId);
    std::memset(r->head.parentId, ' ', ZH_FEATURE_ID_LEN);
    r->head.featureType = type;
    return r;
}

} // namespace

// Writes exactly ZH_FEATURE_ID_LEN characters and no terminator, so the buffer must hold that many
// and the result is not a C string. The alphabet has 10 + 26 + 26 = 62 characters: remainder 0
// gives '0' and 61 gives 'z'.
char* makeFeatureId(char* id)
{
    std::lock_guard<std::mutex> lock(idLock());
    auto& gen = idGenerator();
    for (int i = 0; i < ZH_FEATURE_ID_LEN; ++i)
        id[i] = kAlphabet[gen() % 62];
    return id;
}

void seedFeatureIds(unsigned seed)
{
    std::lock_guard<std::mutex> lock(idLock());
    idGenerator().seed(seed);
}

ZH_Cladding* newCladding() { return newRecord<ZH_Cladding>(ZH_FEATURE_CLADDING); }

ZH_Particle* newParticle(int pointCount)
{
    ZH_Particle* p = newRecord<ZH_Particle>(ZH_FEATURE_PARTICLE);
    p->Type = 9;
    p->Passes = -1;
    p->AspectRatio = 1.0f;
    // A count of zero or less leaves points null and pointCount 0. The trailing parentheses zero
    // the new points.
    if (pointCount > 0) {
        p->points = new ZH_Point[static_cast<size_t>(pointCount)]();
        p->pointCount = pointCount;
    }
    return p;
}

ZH_Scratch* newScratch()
{
    ZH_Scratch* s = newRecord<ZH_Scratch>(ZH_FEATURE_SCRATCH);
    s->Polarity = 9;
    s->Passes = -1;
    return s;
}

ZH_GuideHole* newGuideHole() { return newRecord<ZH_GuideHole>(ZH_FEATURE_GUIDE_HOLE); }

ZH_ArrayFrame* newArrayFrame() { return newRecord<ZH_ArrayFrame>(ZH_FEATURE_ARRAY_FRAME); }

// The tag must still be the one set at creation, because it selects the type to delete. A particle
// owns its points, so they go first; any tag not listed is deleted as a ZH_Group.
void freeRecord(ZH_FeatureHead* record)
{
    if (!record)
        return;
    switch (record->featureType) {
    case ZH_FEATURE_CLADDING:
        delete reinterpret_cast<ZH_Cladding*>(record);
        break;
    case ZH_FEATURE_PARTICLE: {
        auto* p = reinterpret_cast<ZH_Particle*>(record);
        delete[] p->points;
        delete p;
        break;
    }
    case ZH_FEATURE_SCRATCH:
        delete reinterpret_cast<ZH_Scratch*>(record);
        break;
    case ZH_FEATURE_GUIDE_HOLE:
        delete reinterpret_cast<ZH_GuideHole*>(record);
        break;
    case ZH_FEATURE_ARRAY_FRAME:
        delete reinterpret_cast<ZH_ArrayFrame*>(record);
        break;
    default:
        delete reinterpret_cast<ZH_Group*>(record);
        break;
    }
}

ZH_Cladding* findParentCladding(float x, float y, const ResultList& list)
{
    for (ZH_FeatureHead* r : list) {
        if (!r || r->featureType != ZH_FEATURE_CLADDING)
            continue;
        auto* c = reinterpret_cast<ZH_Cladding*>(r);
        // Each axis is tested alone: offsets of 1.9 and 1.9 match, 2.0 and 0 do not. The first
        // match in list order is returned, even if a later one is nearer.
        if (std::fabs(c->centerX - x) < 2.0f && std::fabs(c->centerY - y) < 2.0f)
            return c;
    }
    return nullptr;
}

bool sameId(const char* a, const char* b) { return std::memcmp(a, b, ZH_FEATURE_ID_LEN) == 0; }

} // namespace zh::engine
