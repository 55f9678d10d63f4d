// The particle pass: seeds at strong edge pixels, traces each edge in both
// directions until it closes on itself or runs into the cladding boundary
// ring, and hands every closed outline to the particle classifier, which
// measures, fills, decides and stores it.
//
// Planes: 0 image, 1 smoothed image, 4 direction codes, 5 magnitudes,
// 6 edge plane (prepared by the caller), 8 zones (written), 9 labels (7 for
// the ferrule), 10 wall marks, 11 and 12 the undo list of the last fill.
#pragma once
#include "FitContext.h"

// Zone codes by the distance from the centre.
enum FitZone { kZoneCore = 1, kZoneCladding = 2, kZoneBoundary = 3, kZoneOuter = 4, kZoneOutside = 5 };
// Labels: 0 free, 1 wall (the boundary ring), 2 ... 24,999 particles, and
// the outline of a stored particle.
constexpr int32_t kLabelFree = 0;
constexpr int32_t kLabelWall = 1;
constexpr int32_t kLabelOutline = 1073741824;
constexpr int kMaxContour = 16384;
constexpr int kMaxFillStack = 65535;

// The zone radii (pixels, rounded) of the zone plane: core, the inner and
// outer edge of the boundary ring, outer zone; all 0 for a scale below 0.5.
struct FitZoneRadii {
    long long core, inner, outerEdge, zone;
};
FitZoneRadii fitZoneRadii(float nmPerPixel, int coreNm, int claddingNm, int outerNm);

// Columns x0 ... x1 - 1 and rows y0 ... y1 - 1 of a plane.
struct FitRect {
    int x0, x1, y0, y1;
};

// Where a pass over the cladding zones (seeds in the core and the
// cladding) reads the gradient and edge planes (4, 5, 6) and the smoothed
// image: within the boundary ring, whose walls no trace or fill crosses,
// and one pixel around it. False when the ring does not close (thinner than
// two pixels, cut by the outer zone) or lies within a few pixels of the
// image border; the pass may then read anywhere.
bool fitCladdingPassReach(const FitPlane* image, float cx, float cy, int coreNm, int claddingNm, int outerNm,
                          FitRect& reach);

// The planes of a ferrule pass derived around the fibre only, since its
// seeds lie in the outer zone: box is where the edge, zone and label planes
// hold the pass's values (the gradient one pixel, the smoothed image two
// pixels further out, fitGradientEdgesRegion with the smoothing mode and
// threshold given here). The first time a trace or fill would read beyond
// the box, the pass derives the rest of these planes (whole is set then);
// what it has written so far lies well inside the box, so that from then on
// the planes hold what the pass over the whole plane has in them.
struct FitPassPlanes {
    FitRect box;
    int smoothing;
    int threshold;
    bool whole = false;
};

// The box of a ferrule pass around the fibre at (cx, cy): the outer zone,
// the boundary ring, cladding and core with a margin; false when it comes
// within a few pixels of the image border or covers most of the image (the
// pass then derives its planes whole).
bool fitFerrulePassBox(const FitPlane* image, float cx, float cy, int coreNm, int claddingNm, int outerNm,
                       FitRect& box);

// State of one run of the particle pass, shared with the classifier.
struct FitParticleScan {
    FitContext* context;
    FitPlane* labels;
    int width, height;
    float cx, cy;
    int fibreType;
    int curveType;
    float coreUm, claddingUm;
    int claddingNm, outerNm;
    int zoneThreshold[6];       // edge threshold by zone code
    int dirtThreshold, chipThreshold;
    int claddingMode;           // mode of the cladding's grey histogram
    int meanCore, meanCladding; // disc means of large cores
    // The trace.
    int32_t* contour;
    int points;
    int magnitudeSum;
    int32_t label;
    // Classifier state of the run.
    float accumulatedArea;
    bool accumulate;
    int undoCount;              // entries of the undo list (planes 11, 12)
    // Work arrays in the scratch block.
    int32_t *ix, *iy;
    float *rx, *ry;
    int32_t* seedOrder;
    int32_t* stack;
    int32_t* histogram;
    ZH_FeatureHead** records;   // record reported for each label in this run
    bool stopped;               // a report was refused: the run ends
    // The planes derived around the fibre only (null: whole), with the zone
    // plane's centre and radii to derive the rest.
    FitPassPlanes* around;
    long long zoneCx, zoneCy;
    FitZoneRadii radii;
};

// Makes the planes of a pass derived around the fibre hold their values in
// columns x0 ... x1 - 1 of rows y0 ... y1 - 1 (deriving the rest of them when
// that reaches beyond their box); nothing for a pass over whole planes.
void fitParticleNeed(FitParticleScan& scan, int x0, int x1, int y0, int y1);
// Calls body(y, x0, x1) for the rows and columns of the label plane that
// hold the pass's labels (beyond them every label is free).
template <typename Body>
void fitForLabelRows(const FitParticleScan& scan, const Body& body)
{
    if (scan.around && !scan.around->whole) {
        const FitRect& b = scan.around->box;
        for (int y = b.y0; y < b.y1; ++y)
            body(y, b.x0, b.x1);
        return;
    }
    for (int y = 0; y < scan.height; ++y)
        body(y, 0, scan.width);
}

// Where the particle pass seeds and what it labels: claddingZones lets
// seeds start in the core, cladding and boundary zones, outerRing in the
// outer zone; ferruleLabels labels into plane 7 with the defect table
// emptied first (else plane 9, the table kept).
struct FitParticleMode {
    bool claddingZones;
    bool outerRing;
    bool ferruleLabels;
    // A pass over the cladding zones only, whose boundary ring confines it
    // (fitCladdingPassReach): the zone and label planes are written, and
    // seeds looked for, in this box only (fitCladdingLabelBox); the rest of
    // both planes is left as it was. Null: the whole plane.
    const FitRect* within = nullptr;
    // A ferrule pass whose planes are derived around the fibre (null: whole).
    FitPassPlanes* around = nullptr;
};

// The box of the zone and label planes that a confined cladding pass reads:
// its reach and the look-ups of the bridging steps (up to four diagonal
// steps) around it, inside the plane.
FitRect fitCladdingLabelBox(const FitRect& reach, int width, int height);

// One run over the pass's parameters (sensitivities, fibre and curve type,
// centre) and sizes.
int fitFindParticles(FitContext* context, const FitParams& params, const FitPassSizes& sizes, FitParticleMode mode);
// Percentage of saturated pixels (above 254) in the core disc; 0 when the
// disc reaches past the image.
float fitCoreSaturation(const FitPlane* plane, int coreNm, float cx, float cy);
// Mean of a disc sampled on every second row and column.
int fitDiscMean(const FitPlane* plane, int diameterNm, float cx, float cy);

// The classifier (its own file): a label >= 2 when stored, 0 rejected, -1
// rejected with the outline's weak magnitudes cleared by the pass.
int fitClassifyParticle(FitParticleScan& scan, bool attached, int ringSteps);
// Scan-line flood fill of value from seed inside the box, walls being label
// 1 and value (and, walled, plane-10 marks of -1). True when enclosed.
bool fitFillRegion(FitParticleScan& scan, int seed, int32_t value, int minX, int maxX, int minY, int maxY,
                   bool walled = false);
// Restores the labels of the undo list, last entry first, and empties it.
void fitUndoFill(FitParticleScan& scan);
