/*
 * Creates and frees the fit engine's context, fills plane 0 with a byte image widened to int32,
 * and hands result records and loss notes to the owner. The load functions all go through
 * fitLoadImagePart, which checks the head, copies pixels and resets what the previous image left
 * behind. A deferred load copies nothing at first: fitNeedImage widens pixels on demand and has to
 * run before plane 0 is read. The owner is null after creation, and the reporting functions test
 * for that.
 */
#include "FitContext.h"

#include "DebugOutput.h"
#include "FitPlaneFilters.h"
#include "NumText.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

FitContext* fitCreateContext(int capacity)
{
    if (capacity <= 0)
        return nullptr;
    // The plane block is sized in 32 bits: a capacity whose block does not
    // fit is an allocation failure.
    const long long planeBytes = 4LL * capacity + 16;
    // Computed in 64 bits so that the test against INT_MAX can see an overflow. With 13 planes the
    // largest capacity that passes is 41297758: 13 * (4 * 41297758 + 16) = 2147483624 bytes.
    const long long blockBytes = kFitPlaneCount * planeBytes;
    if (blockBytes > INT_MAX)
        return nullptr;

    auto* context = static_cast<FitContext*>(std::calloc(1, sizeof(FitContext)));
    if (!context)
        return nullptr;
    context->planeBlock = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(blockBytes)));
    context->scratch = static_cast<uint8_t*>(std::malloc(kFitScratchSize));
    context->defects = static_cast<FitDefectTable*>(std::malloc(sizeof(FitDefectTable)));
    // One test covers every combination of failed allocations, since free accepts null.
    if (!context->planeBlock || !context->scratch || !context->defects) {
        std::free(context->defects);
        std::free(context->scratch);
        std::free(context->planeBlock);
        std::free(context);
        return nullptr;
    }
    for (int k = 0; k < kFitPlaneCount; ++k) {
        context->planes[k] = reinterpret_cast<FitPlane*>(context->planeBlock + k * planeBytes);
        context->planes[k]->clearHead();
    }
    // The work planes (N / 4 pixels each) lie in the memory of planes 10 to 12.
    uint8_t* work = reinterpret_cast<uint8_t*>(context->planes[10]);
    for (int k = 0; k < kFitWorkPlaneCount; ++k)
        context->workPlanes[k] = reinterpret_cast<FitPlane*>(work + k * (static_cast<long long>(capacity) + 16));
    context->defects->count = 0;
    context->defects->particleCount = 0;
    context->defects->scratchCount = 0;
    context->scratchSize = kFitScratchSize;
    context->capacity = capacity;
    context->workCapacity = capacity / 4;
    context->owner = nullptr;
    context->lossesLogged = 0;
    context->workTracked = false;
    context->marksTracked = false;
    context->deferred = nullptr;
    // Set last, so that fitValid accepts the context only once all its blocks and pointers are in
    // place.
    context->tag = kFitContextTag;
    return context;
}

void fitFreeContext(FitContext* context)
{
    if (!context)
        return;
    // The inner blocks are freed only under a valid tag; otherwise their pointers are not followed
    // and just the structure itself goes.
    if (context->tag == kFitContextTag) {
        context->tag = 0;
        std::free(context->defects);
        std::free(context->scratch);
        std::free(context->planeBlock);
    }
    std::free(context);
}

int fitLoadImage(FitContext* context, const FitPlane* head, const uint8_t* pixels)
{
    return fitLoadImage(context, head, pixels, head ? head->width : 0);
}

int fitLoadImage(FitContext* context, const FitPlane* head, const uint8_t* pixels, long long rowStride)
{
    return fitLoadImagePart(context, head, pixels, rowStride, 0, head ? head->width : 0, 0, head ? head->height : 0);
}

int fitLoadImagePart(FitContext* context, const FitPlane* head, const uint8_t* pixels, long long rowStride, int x0,
                     int x1, int y0, int y1)
{
    if (!fitValid(context) || !head || !pixels || head->width < 0 || head->height < 0)
        return 0;
    // A scale that is not a number or beyond any optics (its rounding and
    // the sizes derived from it would overflow) is refused.
    if (!(std::fabs(head->nmPerPixel) <= 1.0e7f))
        return 0;
    // The product is taken in 64 bits, so a huge width and height cannot wrap below the capacity.
    // A stride shorter than the width is refused because rows would overlap.
    const long long count = static_cast<long long>(head->width) * head->height;
    if (count > context->capacity || rowStride < head->width)
        return 0;
    FitPlane* image = context->planes[0];
    int32_t* out = image->pixels();
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, head->width);
    y1 = std::min(y1, head->height);
    // Pixels outside the box keep whatever plane 0 held before, although the head taken below
    // describes the whole image. An empty box copies nothing, which is how the deferred load uses
    // this branch.
    if (x0 > 0 || y0 > 0 || x1 < head->width || y1 < head->height) {
        // A part of the image only.
        for (int y = y0; y < y1; ++y) {
            const uint8_t* row = pixels + y * rowStride;
            int32_t* to = out + static_cast<size_t>(y) * head->width;
            for (int x = x0; x < x1; ++x)
                to[x] = row[x];
        }
    } else if (rowStride == head->width) {
        // A whole frame in bands of rows on several threads.
        const int w = head->width;
        // Source and plane are both without gaps here, so one index serves both, and each band
        // writes its own range of pixels. The cast of count is exact because count is at most the
        // capacity.
        fitForRows(0, head->height, static_cast<int>(count), [&](int r0, int r1) {
            const size_t begin = static_cast<size_t>(r0) * w, end = static_cast<size_t>(r1) * w;
            for (size_t i = begin; i < end; ++i)
                out[i] = pixels[i];
        });
    } else {
        for (int y = 0; y < head->height; ++y, out += head->width) {
            const uint8_t* row = pixels + y * rowStride;
            for (int x = 0; x < head->width; ++x)
                out[x] = row[x];
        }
    }
    image->takeHead(*head);
    context->deferred = nullptr;
    // Needed because clearing the heads of planes 11 and 12 below writes a marker of -1 into
    // memory shared with work plane pixels. With a capacity of 1000000, the head of plane 11
    // covers pixels 249988 to 249991 of work plane 3, which would break the promise of zeros.
    fitForgetWorkPlanes(context);
    // A width and height of 0 mark the derived planes as empty; their old pixels stay in memory.
    for (int k = 1; k < kFitPlaneCount; ++k)
        context->planes[k]->clearHead();
    return 1;
}

int fitLoadImageDeferred(FitContext* context, const FitPlane* head, const uint8_t* pixels)
{
    // Checked and loaded as by fitLoadImage, with no pixel widened.
    if (fitLoadImagePart(context, head, pixels, head ? head->width : 0, 0, 0, 0, 0) != 1)
        return 0;
    // Has to follow the load, which sets deferred to null. The stride is the width because this
    // form takes rows without gaps.
    context->deferred = pixels;
    context->deferredStride = head->width;
    // An empty box: nothing is widened yet, so the next fitNeedImage takes its first-request
    // branch.
    for (int32_t& v : context->widened)
        v = 0;
    return 1;
}

void fitNeedImage(FitContext* context, int x0, int x1, int y0, int y1)
{
    if (!fitValid(context) || !context->deferred)
        return;
    FitPlane* image = context->planes[0];
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, image->width);
    y1 = std::min(y1, image->height);
    if (x1 <= x0 || y1 <= y0)
        return;
    int32_t* w = context->widened;
    // The request lies wholly inside the box already widened, so plane 0 holds it.
    if (x0 >= w[0] && x1 <= w[1] && y0 >= w[2] && y1 <= w[3])
        return;
    const uint8_t* source = context->deferred;
    const long long stride = context->deferredStride;
    int32_t* out = image->pixels();
    auto widen = [&](int c0, int c1, int r0, int r1) {
        if (c1 <= c0)
            return;
        fitForRows(r0, r1, (c1 - c0) * (r1 - r0), [&](int a, int b) {
            for (int y = a; y < b; ++y) {
                const uint8_t* row = source + y * stride;
                int32_t* to = out + static_cast<size_t>(y) * image->width;
                for (int x = c0; x < c1; ++x)
                    to[x] = row[x];
            }
        });
    };
    // First request since the load: only this box is widened and remembered. If it is the whole
    // image, the deferral ends at once and later calls return at the first test.
    if (w[1] <= w[0] || w[3] <= w[2]) {
        widen(x0, x1, y0, y1);
        w[0] = x0;
        w[1] = x1;
        w[2] = y0;
        w[3] = y1;
        if (x0 == 0 && y0 == 0 && x1 == image->width && y1 == image->height)
            context->deferred = nullptr;
        return;
    }
    // Everything around what is widened already.
    const int width = image->width, height = image->height;
    // widened can describe only one rectangle, so a second request outside it completes the image
    // instead of growing the box. Four strips surround the box without overlap: for a 100 x 80
    // image with columns 20 to 59 of rows 10 to 49 present, they hold 1000 + 3000 + 800 + 1600 =
    // 6400 pixels, the 8000 less the 1600 already there.
    widen(0, width, 0, w[2]);
    widen(0, width, w[3], height);
    widen(0, w[0], w[2], w[3]);
    widen(w[1], width, w[2], w[3]);
    context->deferred = nullptr;
}

void fitNeedWholeImage(FitContext* context)
{
    if (fitValid(context) && context->deferred)
        fitNeedImage(context, 0, context->planes[0]->width, 0, context->planes[0]->height);
}

bool fitReport(FitContext* context, ZH_FeatureHead* record, const ZH_Cladding* parent)
{
    FitOwner* owner = context ? context->owner : nullptr;
    if (!owner || !record)
        return false;
    // The record is consumed here even though nothing is listed, so a caller must not touch it
    // after false.
    if (!owner->fitCurrentList()) {
        owner->fitFreeRecord(record);
        return false;
    }
    return owner->fitReportRecord(record, parent);
}

bool fitWithdraw(FitContext* context, ZH_FeatureHead* record)
{
    FitOwner* owner = context ? context->owner : nullptr;
    FitRecordList* list = owner ? owner->fitCurrentList() : nullptr;
    if (!list || !record)
        return false;
    // After true the record has been freed, and every pointer to it has to be dropped.
    if (owner->fitWithdrawRecord(record)) {
        owner->fitFreeRecord(record);
        return true;
    }
    list->push_back(record); // the client has it already: it stays a result
    return false;
}

void fitNoteLoss(FitContext* context, FitLoss reason, float cx, float cy)
{
    // The error is noted on every call, ahead of the test that limits the log line to one per
    // reason.
    if (context && context->owner)
        context->owner->fitNoteError(reason == kFitLossTableFull ? ZH_ANALYSER_BAD_ARGUMENT
                                                                 : ZH_ANALYSER_NOTHING_FOUND);
    if (!context || (context->lossesLogged & reason))
        return;
    // Each reason is one bit: after a full table (1), a missing parent (2) still gets its line,
    // and the mask becomes 3.
    context->lossesLogged |= reason;
    const char* what = reason == kFitLossTableFull ? "defect table full (25000 entries), defects not reported"
                                                   : "no cladding listed at the analysis centre, defects not reported";
    zh::platform::debugOutput(zh::platform::cformat("Fit engine: %s (centre %.1f, %.1f)", what, cx, cy));
}

float fitOwnerNmPerPixel(const FitContext* context)
{
    // Asks the owner rather than the head of plane 0, whose scale is 0 until an image is loaded.
    return context && context->owner ? context->owner->fitNmPerPixel() : 450.0f;
}
