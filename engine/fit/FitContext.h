// The classical fit engine's context: one image and every plane derived from
// it, a scratch block and a defect table, all allocated once. The engine is a
// set of plain functions over the context; each checks the tag first and
// computes on int32 planes with divisions that cut towards zero.
#pragma once
#include "FitDefectTable.h"
#include "ZHImageEngine.h"

#include <cstdint>
#include <vector>

// The result records of the running find or analyse operation, in the order
// of reporting (the analyser's list).
using FitRecordList = std::vector<ZH_FeatureHead*>;

// Head of a plane; the pixels (int32, row by row) follow it in memory.
struct FitPlane {
    int32_t width;
    int32_t height;
    float nmPerPixel;
    int32_t marker; // copied into derived planes; -1 for a loaded image

    int32_t* pixels() { return reinterpret_cast<int32_t*>(this + 1); }
    const int32_t* pixels() const { return reinterpret_cast<const int32_t*>(this + 1); }
    int32_t pixelCount() const { return width * height; }
    // Copies width, height, scale and marker of another plane.
    void takeHead(const FitPlane& from)
    {
        width = from.width;
        height = from.height;
        nmPerPixel = from.nmPerPixel;
        marker = from.marker;
    }
    void clearHead()
    {
        width = 0;
        height = 0;
        nmPerPixel = 0.0f;
        marker = -1;
    }
};
static_assert(sizeof(FitPlane) == 16, "a plane head is four 4-byte fields");

// What the fit engine needs of the analyser that owns its context: the result
// list that records go to, the scale of the loaded image, the engine's
// records (made, freed, looked up, reported and withdrawn as the analyser
// does) and its last error. The fit engine knows no analyser beyond this.
class FitOwner {
public:
    virtual ~FitOwner() = default;
    // The list given to the running find or analyse operation; null before.
    virtual FitRecordList* fitCurrentList() = 0;
    virtual float fitNmPerPixel() const = 0;
    // New records with a fresh identifier and no parent; freeing one.
    virtual ZH_Cladding* fitNewCladding() = 0;
    virtual ZH_Particle* fitNewParticle(int pointCount) = 0;
    virtual ZH_Scratch* fitNewScratch() = 0;
    virtual void fitFreeRecord(ZH_FeatureHead* record) = 0;
    // The cladding of the current list at (x, y) (less than 2 px away in
    // both directions), or null.
    virtual const ZH_Cladding* fitParentCladding(float x, float y) = 0;
    // Lists and delivers a record under its parent; false once cancelled.
    virtual bool fitReportRecord(ZH_FeatureHead* record, const ZH_Cladding* parent) = 0;
    // Takes a record not yet delivered back out of the list; false when it
    // was delivered already.
    virtual bool fitWithdrawRecord(ZH_FeatureHead* record) = 0;
    // The library's last error becomes code.
    virtual void fitNoteError(int code) = 0;
};

constexpr uint32_t kFitContextTag = 0xF5AA55AFu;
constexpr int kFitPlaneCount = 13;
constexpr int kFitWorkPlaneCount = 10;
constexpr int32_t kFitScratchSize = 5242880;

struct FitContext {
    uint32_t tag;               // kFitContextTag while valid, 0 once freed
    uint8_t* scratch;           // work block of the cladding search and the defect passes
    int32_t scratchSize;
    int32_t capacity;           // N, pixels per plane
    int32_t workCapacity;       // N / 4, pixels per work plane
    FitPlane* planes[kFitPlaneCount];
    FitPlane* workPlanes[kFitWorkPlaneCount]; // share the memory of planes 10 to 12
    FitDefectTable* defects;
    FitOwner* owner;
    uint8_t* planeBlock;        // the memory of all planes
    uint32_t lossesLogged;      // kinds of lost records already logged in this pass
    // While workTracked is set, the pixels 0 ... workExtent - 1 of every work
    // plane are 0 outside workDirtyBegin ... workDirtyEnd - 1, so that a
    // clear need not write them again. Whatever else writes the memory of
    // planes 10 to 12 clears the flag (fitForgetWorkPlanes).
    bool workTracked;
    int32_t workExtent;
    int32_t workDirtyBegin;
    int32_t workDirtyEnd;
    // While marksTracked is set, the pixels 0 ... marksExtent - 1 of plane 10
    // are 0 outside marksBegin ... marksEnd - 1 (the wall marks and scratch
    // widths written since the scratch pass last cleared it).
    bool marksTracked;
    int32_t marksExtent;
    int32_t marksBegin;
    int32_t marksEnd;
    // An image loaded deferred (fitLoadImageDeferred): its bytes, rows
    // deferredStride apart, of which plane 0 holds the widened pixels only
    // in columns widened[0] ... widened[1] - 1 of rows widened[2] ...
    // widened[3] - 1; null once plane 0 holds the whole image.
    const uint8_t* deferred;
    long long deferredStride;
    int32_t widened[4];
};

// Plane 10 is written at pixel index i (a wall mark or a scratch width).
inline void fitMarkPlane10(FitContext* context, int32_t i)
{
    if (context->marksEnd <= context->marksBegin) {
        context->marksBegin = i;
        context->marksEnd = i + 1;
        return;
    }
    if (i < context->marksBegin)
        context->marksBegin = i;
    if (i >= context->marksEnd)
        context->marksEnd = i + 1;
}

// The memory of the work planes (planes 10 to 12) is about to be written by
// something other than the cladding search.
inline void fitForgetWorkPlanes(FitContext* context) { context->workTracked = false; }

// Parameters of one analysis pass.
struct FitParams {
    float dirtSensitivity;
    float chipSensitivity;
    float ferruleSensitivity;
    float scratchSensitivity;
    float coreDiameterUm;
    float claddingDiameterUm;
    float outerZoneDiameterUm;
    float zoneLimitUm;          // NaN: no distance test in the ferrule pass
    int32_t reserved;
    int32_t scratchDetection;
    int32_t darkScratchDetection;
    int32_t fixed;              // 999
    int32_t fibreType;          // 1 single fibre, 2 fibre array
    int32_t ferrulePass;
    int32_t locateCladdingFirst;
    float centerX;              // cladding centre, pixels
    float centerY;
    int32_t curveType;
};
static_assert(sizeof(FitParams) == 72, "eighteen 4-byte fields");

// The diameters a pass works with, nanometres (the cladding's may come from
// the located circle rather than the settings).
struct FitPassSizes {
    int32_t coreNm;
    int32_t claddingNm;
    int32_t outerNm;
};

struct FitSummary {
    float centerX;
    float centerY;
    float diameterPix;
    float coreSaturationPercent;
    int32_t defectCount;
};

// Results of the passes.
constexpr int kFitOk = 0;
constexpr int kFitFailed = -1;
constexpr int kFitTooFarFromCentre = -5;

FitContext* fitCreateContext(int capacity);
void fitFreeContext(FitContext* context);
inline bool fitValid(const FitContext* context) { return context && context->tag == kFitContextTag; }

// 1 loaded, 0 refused (no context, no head or pixels, more pixels than the
// capacity, a scale that is not a number or beyond 10,000,000 nm per pixel). head: width, height, nmPerPixel, marker; pixels: width x height bytes.
int fitLoadImage(FitContext* context, const FitPlane* head, const uint8_t* pixels);
// The same from rows rowStride bytes apart (a rectangle of a larger image).
int fitLoadImage(FitContext* context, const FitPlane* head, const uint8_t* pixels, long long rowStride);
// The same, with only the columns x0 ... x1 - 1 of the rows y0 ... y1 - 1
// (cut to the image) widened into plane 0: for a pass that reads no other
// pixel of it (fitCladdingPassImageBox). The head is the whole image's.
int fitLoadImagePart(FitContext* context, const FitPlane* head, const uint8_t* pixels, long long rowStride, int x0,
                     int x1, int y0, int y1);

// fitLoadImage without widening the pixels yet: plane 0 gets them where a
// pass needs them (fitNeedImage), from pixels, which the caller keeps
// unchanged until the next load.
int fitLoadImageDeferred(FitContext* context, const FitPlane* head, const uint8_t* pixels);
// Makes plane 0 hold the image's pixels in columns x0 ... x1 - 1 of rows
// y0 ... y1 - 1 (the first such part of a deferred load alone; any other
// makes it whole). Every reader of plane 0's pixels calls one of these.
void fitNeedImage(FitContext* context, int x0, int x1, int y0, int y1);
void fitNeedWholeImage(FitContext* context);

// Reports a record through the owner into its current list. Without a list
// the record is freed and false returned; otherwise the owner's answer
// (false once the analysis is cancelled). Records come from the owner, so
// without one there is none to report.
bool fitReport(FitContext* context, ZH_FeatureHead* record, const ZH_Cladding* parent);
// Withdraws a record reported earlier in the pass before it is delivered and
// frees it; a record already delivered stays listed. False when it stays.
bool fitWithdraw(FitContext* context, ZH_FeatureHead* record);
// Records that a defect could not be reported (reason: a FitLoss bit): the
// analyser's last error gets the code, the debugger output one line per
// reason and pass.
enum FitLoss : uint32_t { kFitLossTableFull = 1, kFitLossNoParent = 2 };
void fitNoteLoss(FitContext* context, FitLoss reason, float cx, float cy);
// The owner's scale (450 nm per pixel without an owner).
float fitOwnerNmPerPixel(const FitContext* context);
