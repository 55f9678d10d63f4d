#pragma once
// Engine records for the scripted engine: claddings in a row, and a hook
// that delivers particles and scratches for the cladding being analysed.

#include "FeatureRecords.h"
#include "ScriptedEngine.h"

#include <cstring>
#include <string>
#include <vector>

inline ZH_Cladding scriptedCladding(int index, float x, float y)
{
    ZH_Cladding c = freshCladding();
    c.centerX = x;
    c.centerY = y;
    c.diameterPix = 277.0f;
    c.diameterUm = 124.65f;
    c.indexX = index;
    c.indexY = 0;
    return c;
}

inline std::vector<ZH_Cladding> claddingRow(int count)
{
    std::vector<ZH_Cladding> row;
    for (int i = 0; i < count; ++i)
        row.push_back(scriptedCladding(i, 150.0f + 300.0f * float(i), 500.0f));
    return row;
}

inline void setId(char* field, const std::string& id)
{
    std::memset(field, ' ', ZH_FEATURE_ID_LEN);
    std::memcpy(field, id.data(), std::min<size_t>(id.size(), ZH_FEATURE_ID_LEN));
}

// What the hook delivers for one analysed cladding: `particles` particles
// with three outline points each and `scratches` scratches, all with the
// given parent, plus a guide-hole record, in one batch.
struct DefectBatch {
    std::vector<ZH_Particle> particles;
    std::vector<ZH_Scratch> scratches;
    ZH_GuideHole hole{};
    std::vector<ZH_Point> points;

    DefectBatch(const char* parentId, int particleCount, int scratchCount)
        : particles(size_t(particleCount)), scratches(size_t(scratchCount)), points(3 * size_t(particleCount))
    {
        for (int i = 0; i < particleCount; ++i) {
            ZH_Particle& p = particles[size_t(i)];
            p = freshParticle();
            std::memcpy(p.head.parentId, parentId, ZH_FEATURE_ID_LEN);
            p.Type = 0;
            p.Passes = 1;
            p.DiameterUM = 2.0f + float(i);
            p.pointCount = 3;
            p.points = &points[3 * size_t(i)];
            for (int k = 0; k < 3; ++k)
                points[3 * size_t(i) + size_t(k)] = {10 * i + k, 20 * i + k, uint32_t(40 + k)};
        }
        for (int i = 0; i < scratchCount; ++i) {
            ZH_Scratch& s = scratches[size_t(i)];
            s = freshScratch();
            std::memcpy(s.head.parentId, parentId, ZH_FEATURE_ID_LEN);
            s.Polarity = 1;
            s.LengthUM = 30.0f + float(i);
        }
        hole.head.featureType = ZH_FEATURE_GUIDE_HOLE;
        setId(hole.head.parentId, "");
    }

    void deliver(ZH_ResultCallback cb)
    {
        std::vector<ZH_FeatureHead*> batch;
        for (ZH_Particle& p : particles)
            batch.push_back(&p.head);
        for (ZH_Scratch& s : scratches)
            batch.push_back(&s.head);
        batch.push_back(&hole.head);
        cb(batch.data(), uint32_t(batch.size()));
    }
};

// The cladding of the list at the call's centre (null when none is).
inline const ZH_Cladding* analysedCladding(const std::vector<ZH_Cladding>& claddings, const scripted::Call& call)
{
    for (const ZH_Cladding& c : claddings)
        if (c.centerX == call.settings.centerX && c.centerY == call.settings.centerY)
            return &c;
    return nullptr;
}

// A hook that delivers two particles and one scratch for each analysed
// cladding of the list.
inline scripted::AnalyseHook defectsFor(std::vector<ZH_Cladding> claddings)
{
    return [claddings](const scripted::Call& call, ZH_ResultCallback cb) {
        if (const ZH_Cladding* c = analysedCladding(claddings, call)) {
            DefectBatch batch(c->head.featureId, 2, 1);
            batch.deliver(cb);
        }
    };
}
