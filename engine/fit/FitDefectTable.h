// One measured defect of the particle or scratch pass, and the context's
// table of the defects accepted in the current analysis.
#pragma once
#include <cstdint>

struct FitDefect {
    int8_t passes;          // always -1 (no verdict)
    float minRadiusUm;      // smallest distance from the analysis centre
    float maxRadiusUm;      // largest distance from the analysis centre
    int32_t kind;           // 1 particle, 2 scratch
    int32_t polarity;       // particle: 0 dark, 1 bright; scratch: 0 light, 1 dark
    float x1Um, y1Um;       // particle: centroid; scratch: begin (relative to the centre)
    float x2Um, y2Um;       // particle: copies of the radii; scratch: end
    float sizeUm;           // particle: largest chord; scratch: length
    float extent;           // particle: area (um2); scratch: width (um)
    float quality;          // particle: mean edge magnitude; scratch: line quality
    int8_t intersectsCore;
    int8_t zones;
};
static_assert(sizeof(FitDefect) == 52, "a defect entry takes 52 bytes");

constexpr int32_t kFitDefectCapacity = 25000;
constexpr int32_t kFitDefectKindParticle = 1;
constexpr int32_t kFitDefectKindScratch = 2;

struct FitDefectTable {
    int32_t count;          // entries in use, the two reserved ones included
    int32_t particleCount;
    int32_t scratchCount;
    FitDefect entries[kFitDefectCapacity]; // 0 and 1 are reserved (free pixel, wall)

    // Empty: count 2, both counters 0, the reserved entries of no kind.
    void reset()
    {
        count = 2;
        particleCount = 0;
        scratchCount = 0;
        entries[0].kind = 0;
        entries[1].kind = 0;
    }
};
static_assert(sizeof(FitDefectTable) == 1300012, "head of three int32 and 25,000 entries");
