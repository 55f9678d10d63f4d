// Scratch chains: the profile points that the scratch pass follows along a
// line, their statistics and robust straight-line fits, the joining of
// collinear chains, the length and quality filter, and the scratch records.
#pragma once
#include "FitContext.h"

struct ScratchPoint {
    int32_t x, y;
    int32_t index;     // y * width + x
    int32_t angle;     // line angle, milliradians
    int32_t width;     // signed width, thousandths of a pixel (negative: dark)
    int32_t strength;
    int32_t next;      // the next point in the store, -1 for the last
};

struct ScratchChain {
    int32_t first;     // first point in the store, -1 when empty
    int32_t beginX, beginY, beginIndex;
    int32_t endX, endY, endIndex;
    int32_t angle;     // milliradians
    int32_t meanWidth, meanStrength;
    int32_t pointCount;
    bool light;
    float length;      // distance between the ends, pixels
    float quality;
};

constexpr int kMaxScratchChains = 800;
constexpr int kMaxScratchPoints = 150000;

// The chain list of one scratch pass and its storage (in the scratch block).
struct ScratchChains {
    ScratchPoint* store;        // kMaxScratchPoints
    int storeCount;
    ScratchChain* records;      // kMaxScratchChains
    ScratchChain** list;        // the chains in their current order
    int count;
    int32_t* work;              // kMaxScratchPoints point numbers for the fits
    float nmPerPixel;           // of the planes searched
    // Appends a point to the store (after last, or as a new list when last
    // is -1); its number, or -1 when the store is full.
    int addPoint(const ScratchPoint& p, int last);
};

struct FitLine {
    double slope, intercept;
    bool byX; // true: y = slope x + intercept; false: x = slope y + intercept
};

// Carves the chain storage out of the context's scratch block.
bool fitScratchChainsInit(FitContext* context, ScratchChains& chains);
void fitChainStats(const ScratchChains& chains, ScratchChain& chain);
// Over the points store[indices[0 ... count - 1]].
FitLine fitLineLeastSquares(const ScratchPoint* store, const int32_t* indices, int count);
double fitLineResidual(const ScratchPoint* store, const int32_t* indices, int count, const FitLine& line);
int fitChainLine(ScratchChains& chains, ScratchChain& chain);
int fitJoinChains(ScratchChains& chains, int kept, int joined);
int fitMergeChains(ScratchChains& chains, float qualityThreshold);
// Reports and stores each listed chain as a scratch; false when a report
// was refused (the rest is not reported).
bool fitReportScratches(FitContext* context, const ScratchChains& chains, int coreNm, int nmRounded, int width,
                        int height, float cx, float cy);
// Reverses a chain's point list in the store (its first point becomes its last).
void fitReverseChainPoints(ScratchChains& chains, ScratchChain& chain);
