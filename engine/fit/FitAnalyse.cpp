#include "FitAnalyse.h"

#include "FitCladdingSearch.h"
#include "FitDefectRecords.h"
#include "FitParticlePass.h"
#include "FitPlaneFilters.h"
#include "FitScratchPass.h"
#include "FitThresholds.h"

#include <algorithm>
#include <cmath>

namespace {

// Labels of the pass for the caller: values outside 0 ... 32767 become 0.
FIT_ROW_KERNEL
void labelRun(const int32_t* __restrict px, int count, int32_t* __restrict labels)
{
    for (int i = 0; i < count; ++i)
        labels[i] = px[i] >= 0 && px[i] <= 32767 ? px[i] : 0;
}

void clearLabels(int32_t* labels, int begin, int end)
{
    if (end > begin)
        std::fill(labels + begin, labels + end, 0);
}

// A label plane that the pass did not write (its head was cleared before
// the pass) gives no labels rather than what the plane held before. With a
// box, the pass wrote the plane there only, and every label outside it is 0
// (the walls and particles of a confined pass lie inside). With a span, the
// labels are 0 outside it already and only the span is cleared; the span
// then covers what is left beyond the image and the labels copied.
void copyLabels(const FitPlane* plane, const FitPlane* image, int32_t* labels, const FitRect* box,
                FitLabelSpan* span)
{
    const int count = std::max(image->pixelCount(), 0);
    const bool written = plane->width == image->width && plane->height == image->height;
    FitLabelSpan left{0, 0}; // what stays non-zero beyond the image
    if (span) {
        const int begin = std::max(span->begin, 0), end = std::min(span->end, count);
        const int w = image->width;
        if (written && box && box->x1 > box->x0 && box->y1 > box->y0 && w > 0) {
            // What the box's copy writes below need not be cleared first.
            for (int y = box->y0; y < box->y1; ++y) {
                const int rowBegin = y * w;
                clearLabels(labels, std::max(begin, rowBegin), std::min(end, rowBegin + box->x0));
                clearLabels(labels, std::max(begin, rowBegin + box->x1), std::min(end, rowBegin + w));
            }
            clearLabels(labels, begin, std::min(end, box->y0 * w));
            clearLabels(labels, std::max(begin, box->y1 * w), end);
        } else {
            clearLabels(labels, begin, end);
        }
        if (span->end > count)
            left = {std::max(span->begin, count), span->end};
    }
    auto cover = [&](int begin, int end) {
        if (span)
            *span = left.end > left.begin ? FitLabelSpan{std::min(begin, left.begin), std::max(end, left.end)}
                                          : FitLabelSpan{begin, end};
    };
    if (!written || box) {
        if (!span)
            std::fill_n(labels, count, 0);
        if (!written || box->x1 <= box->x0 || box->y1 <= box->y0) {
            cover(left.begin, left.end);
            return;
        }
        const int w = image->width;
        for (int y = box->y0; y < box->y1; ++y)
            labelRun(plane->pixels() + static_cast<size_t>(y) * w + box->x0, box->x1 - box->x0,
                     labels + static_cast<size_t>(y) * w + box->x0);
        cover(box->y0 * w + box->x0, (box->y1 - 1) * w + box->x1);
        return;
    }
    const int32_t* px = plane->pixels();
    const int w = std::max(image->width, 1);
    fitForRows(0, image->height, count, [&](int y0, int y1) {
        const int begin = y0 * w, end = std::min(y1 * w, count);
        if (end > begin)
            labelRun(px + begin, end - begin, labels + begin);
    });
    cover(0, count);
}

} // namespace

FitParams fitParamsFromSettings(const ZH_AnalysisSettings& s, int fibreType, bool ferrulePass)
{
    FitParams params{};
    params.dirtSensitivity = s.dirtSensitivity;
    params.chipSensitivity = s.chipSensitivity;
    params.ferruleSensitivity = s.ferruleSensitivity;
    params.scratchSensitivity = s.scratchSensitivity;
    params.coreDiameterUm = s.coreDiameterUm;
    params.claddingDiameterUm = s.claddingDiameterUm;
    params.outerZoneDiameterUm = s.outerZoneDiameterUm;
    params.zoneLimitUm = s.zoneLimitUm;
    params.reserved = 0;
    params.scratchDetection = s.scratchDetection;
    params.darkScratchDetection = s.darkScratchDetection;
    params.fixed = 999;
    params.fibreType = fibreType == ZH_FIBER_ARRAY ? 2 : 1;
    params.ferrulePass = ferrulePass ? 1 : 0;
    params.locateCladdingFirst = 0;
    params.centerX = s.centerX;
    params.centerY = s.centerY;
    params.curveType = 128;
    return params;
}

bool fitParamsInRange(const FitParams& p)
{
    constexpr float kMaxDiameterUm = 100000.0f;
    constexpr float kMaxCentrePx = 1000000.0f;
    auto finite = [](float v) { return std::isfinite(v); };
    auto within = [](float v, float limit) { return std::fabs(v) <= limit; }; // false for NaN
    return finite(p.dirtSensitivity) && finite(p.chipSensitivity) && finite(p.ferruleSensitivity) &&
           finite(p.scratchSensitivity) && within(p.coreDiameterUm, kMaxDiameterUm) &&
           within(p.claddingDiameterUm, kMaxDiameterUm) && within(p.outerZoneDiameterUm, kMaxDiameterUm) &&
           within(p.centerX, kMaxCentrePx) && within(p.centerY, kMaxCentrePx);
}

bool fitParamsInRange(const FitParams& p, float nmPerPixel)
{
    auto pixels = [nmPerPixel](float um) {
        const double px = static_cast<double>(um) * 1000.0 / nmPerPixel;
        return std::fabs(px) <= kFitMaxSizePx; // false for NaN
    };
    return fitParamsInRange(p) && (p.coreDiameterUm == 0.0f || pixels(p.coreDiameterUm)) &&
           (p.claddingDiameterUm == 0.0f || pixels(p.claddingDiameterUm)) &&
           (p.outerZoneDiameterUm == 0.0f || pixels(p.outerZoneDiameterUm));
}

int fitLocateCladding(FitContext* context, const FitParams* params, FitSummary* summary)
{
    if (!fitValid(context) || !params || !summary)
        return 0;
    const int threshold = fitCladdingSearchThreshold(params->dirtSensitivity, params->curveType);
    const int claddingNm = static_cast<int>(params->claddingDiameterUm * 1000.0f);
    FitCircle circles[kFitMaxCladdings] = {};
    const int maxCount = params->fibreType == 2 ? kFitMaxCladdings : 1;
    const FitPlane* image = context->planes[0];
    if (fitFindCladdings(context, threshold, params->fibreType, claddingNm, maxCount, circles) != 0) {
        summary->centerX = static_cast<float>(image->width >> 1);
        summary->centerY = static_cast<float>(image->height >> 1);
        return 0;
    }
    summary->centerX = circles[0].x;
    summary->centerY = circles[0].y;
    summary->diameterPix = circles[0].diameter;
    return 1;
}

int fitAnalyseFerrule(FitContext* context, const FitParams& params, const FitPassSizes& sizes)
{
    return fitAnalyseFerrule(context, params, sizes, nullptr);
}

int fitAnalyseFerrule(FitContext* context, const FitParams& params, const FitPassSizes& sizes, FitPassPlanes* around)
{
    if (!fitValid(context))
        return kFitFailed;
    FitPlane** p = context->planes;
    if (!std::isnan(params.zoneLimitUm)) {
        // Distance from the centre of the image actually loaded.
        const int dx = static_cast<int>(params.centerX) - p[0]->width / 2;
        const int dy = static_cast<int>(params.centerY) - p[0]->height / 2;
        if (std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy) * p[0]->nmPerPixel / 1000.0 >
            params.zoneLimitUm)
            return kFitTooFarFromCentre;
    }
    const bool single = !(params.fibreType & 2);
    FitParticleMode mode{false, single, true};
    if (!single || !around)
        fitNeedWholeImage(context);
    if (single) {
        const int threshold = fitFerruleEdgeThreshold(params.ferruleSensitivity, params.curveType);
        const int smoothing = params.curveType == 64 ? 2 : 1;
        FitRect box{};
        if (around && fitFerrulePassBox(p[0], params.centerX, params.centerY, sizes.coreNm, sizes.claddingNm,
                                        sizes.outerNm, box)) {
            // The seeds lie in the outer zone: the planes around it first,
            // the rest only when a trace or fill reaches beyond.
            *around = FitPassPlanes{box, smoothing, threshold, false};
            // The smoothing reads one pixel around what it smooths, two
            // pixels around the box.
            fitNeedImage(context, box.x0 - 3, box.x1 + 3, box.y0 - 3, box.y1 + 3);
            if (fitGradientEdgesRegion(p[0], context, smoothing, threshold, box.x0, box.x1, box.y0, box.y1, false) !=
                0)
                return kFitFailed;
            mode.around = around;
        } else {
            if (around)
                around->whole = true;
            fitNeedWholeImage(context);
            if (fitGradient(p[0], context, smoothing, true) != 0 ||
                fitSuppressNonMaxima(p[5], p[4], p[6], threshold) != 0)
                return kFitFailed;
        }
    } else if (around) {
        around->whole = true;
    }
    return fitFindParticles(context, params, sizes, mode) != 0 ? kFitFailed : kFitOk;
}

namespace {

// The diameters of the settings in nanometres.
FitPassSizes passSizes(const FitParams& params)
{
    return {static_cast<int>(params.coreDiameterUm * 1000.0f), static_cast<int>(params.claddingDiameterUm * 1000.0f),
            static_cast<int>(params.outerZoneDiameterUm * 1000.0f)};
}

// The ferrule pass, after locating the cladding when asked to: its centre
// and diameter then replace those of the parameters.
int ferrulePass(FitContext* context, FitParams* params, FitSummary* summary, int32_t* labels, FitLabelSpan* span)
{
    FitPlane** p = context->planes;
    FitPassSizes sizes = passSizes(*params);
    if (params->locateCladdingFirst != 0) {
        FitParams copy = *params;
        if (!fitLocateCladding(context, &copy, summary))
            return 0;
        params->centerX = summary->centerX;
        params->centerY = summary->centerY;
        sizes.claddingNm = static_cast<int>(summary->diameterPix * p[0]->nmPerPixel);
    }
    p[7]->clearHead();
    FitPassPlanes around{};
    const int rc = fitAnalyseFerrule(context, *params, sizes, &around);
    // Labels were written in the box only unless the pass derived the rest.
    copyLabels(p[7], p[0], labels, around.whole ? nullptr : &around.box, span);
    summary->defectCount = context->defects->count;
    return rc;
}

FitRect grown(const FitRect& r, int by) { return {r.x0 - by, r.x1 + by, r.y0 - by, r.y1 + by}; }

FitRect united(const FitRect& a, const FitRect& b)
{
    return {std::min(a.x0, b.x0), std::max(a.x1, b.x1), std::min(a.y0, b.y0), std::max(a.y1, b.y1)};
}

// Where the cladding pass smooths the image when its boundary ring confines
// it to reach: the edges' reach, and for the scratch pass's gradient its
// box of the smoothed image.
FitRect smoothingBox(const FitPlane* image, const FitParams& params, const FitPassSizes& sizes, const FitRect& reach)
{
    FitRect smooth = grown(reach, 2);
    if (params.scratchDetection != 0) {
        const FitScratchReach s = fitScratchReach(image, params.centerX, params.centerY, sizes.claddingNm);
        if (s.x1 > s.x0 && s.y1 > s.y0)
            smooth = united(smooth, {s.x0 - 1, s.x1 + 1, s.y0 - 1, s.y1 + 1});
    }
    return smooth;
}

// The edge preparation of the cladding pass (Gaussian smoothing, gradient
// directions and magnitudes, edge plane). Where the boundary ring confines
// the particle pass, only within it and, for the scratch pass's gradient,
// its box of the smoothed image: the rest of the planes is read by no pass
// before the next one derives them anew.
int claddingEdges(FitContext* context, const FitParams* params, const FitPassSizes& sizes, const FitRect* bounded)
{
    FitPlane** p = context->planes;
    if (!bounded) {
        const int gradient = fitGradient(p[0], context, params->curveType == 64 ? 2 : 3, true);
        return gradient != 0 || fitSuppressNonMaxima(p[5], p[4], p[6], fitCladdingEdgeThreshold(*params)) != 0
                   ? kFitFailed
                   : kFitOk;
    }
    // The edge plane where the pass reads it needs the gradient one pixel
    // further out, and that the smoothed image one more.
    const FitRect& reach = *bounded;
    const FitRect smooth = smoothingBox(p[0], *params, sizes, reach);
    const FitRect gradient = grown(reach, 1);
    fitGaussian5x5Region(p[0], p[1], kFitGaussian5x5, smooth.x0, smooth.x1, smooth.y0, smooth.y1);
    fitSobelRegion(p[1], p[5], p[4], nullptr, nullptr, gradient.x0, gradient.x1, gradient.y0, gradient.y1);
    return fitSuppressNonMaximaRegion(p[5], p[4], p[6], fitCladdingEdgeThreshold(*params), reach.x0, reach.x1,
                                      reach.y0, reach.y1) != 0
               ? kFitFailed
               : kFitOk;
}

// The cladding pass: edges and particles, the core's saturation, then the
// scratches when asked for (the dark scratches' outlines taken back from
// the particles).
int claddingPass(FitContext* context, const FitParams* params, FitSummary* summary, int32_t* labels,
                 FitLabelSpan* span)
{
    FitPlane** p = context->planes;
    const FitPassSizes sizes = passSizes(*params);
    summary->centerX = params->centerX;
    summary->centerY = params->centerY;
    summary->diameterPix = params->claddingDiameterUm * 1000.0f / p[0]->nmPerPixel;
    if (context->defects->count < 2)
        context->defects->reset();

    p[9]->clearHead();
    FitRecordList* list = context->owner ? context->owner->fitCurrentList() : nullptr;
    const size_t firstRecord = list ? list->size() : 0;
    // Where the boundary ring confines the pass, it works within the ring's box.
    FitRect reach{}, zoneBox{};
    const bool confined = params->curveType != 64 &&
                          fitCladdingPassReach(p[0], params->centerX, params->centerY, sizes.coreNm,
                                               sizes.claddingNm, sizes.outerNm, reach);
    if (confined)
        zoneBox = fitCladdingLabelBox(reach, p[0]->width, p[0]->height);
    // The image where the pass reads it.
    FitRect read{};
    if (confined && fitCladdingPassImageBox(p[0]->width, p[0]->height, p[0]->nmPerPixel, *params, read))
        fitNeedImage(context, read.x0, read.x1, read.y0, read.y1);
    else
        fitNeedWholeImage(context);
    int rc = claddingEdges(context, params, sizes, confined ? &reach : nullptr);
    if (rc == kFitOk &&
        fitFindParticles(context, *params, sizes, {true, false, false, confined ? &zoneBox : nullptr}) != 0)
        rc = kFitFailed;
    copyLabels(p[9], p[0], labels, confined ? &zoneBox : nullptr, span);
    summary->coreSaturationPercent = fitCoreSaturation(p[0], sizes.coreNm, params->centerX, params->centerY);
    if (rc == kFitOk && params->scratchDetection != 0) {
        // The gradient with its components, again from the smoothed image
        // (the particle pass gave up magnitudes), where the scratch pass
        // reads it; the rest of the planes is not read before the next pass
        // derives them anew.
        const FitScratchReach r = fitScratchReach(p[1], params->centerX, params->centerY, sizes.claddingNm);
        if (fitSobelRegion(p[1], p[5], p[4], p[2], p[3], r.x0, r.x1, r.y0, r.y1) == 0)
            fitSuppressNonMaximaRegion(p[5], p[4], p[6],
                                       fitScratchThreshold(params->scratchSensitivity, params->curveType), r.x0,
                                       r.x1, r.y0, r.y1);
        const bool dark = (params->darkScratchDetection & 0xFF) != 0;
        fitFindScratches(context, params->centerX, params->centerY, sizes.coreNm, sizes.claddingNm,
                         params->scratchSensitivity, dark, params->curveType);
        if (dark)
            fitWithdrawDirtOnScratches(context, firstRecord, labels, p[0]->pixelCount(), params->centerX,
                                       params->centerY, sizes.claddingNm);
    }
    summary->defectCount = context->defects->count;
    return rc;
}

} // namespace

bool fitCladdingPassImageBox(int width, int height, float nmPerPixel, const FitParams& params, FitRect& box)
{
    if (width <= 0 || height <= 0 || params.ferrulePass != 0 || params.curveType == 64 ||
        !fitParamsInRange(params, nmPerPixel))
        return false;
    // The head of the image the pass runs on (no pixels are read here).
    const FitPlane image{width, height, nmPerPixel, -1};
    const FitPassSizes sizes = passSizes(params);
    FitRect reach{};
    if (!fitCladdingPassReach(&image, params.centerX, params.centerY, sizes.coreNm, sizes.claddingNm, sizes.outerNm,
                              reach))
        return false;
    // The Gaussian reads two pixels around what it smooths; the particles'
    // grey values lie in the label box; the core's saturation and the means
    // of large cores lie within the cladding.
    FitRect read = united(grown(smoothingBox(&image, params, sizes, reach), 2),
                          fitCladdingLabelBox(reach, width, height));
    const float r = std::max(sizes.coreNm, sizes.claddingNm) / nmPerPixel * 0.5f + 2.0f;
    if (!(r < kFitMaxSizePx))
        return false;
    read = united(read, {static_cast<int>(params.centerX - r) - 1, static_cast<int>(params.centerX + r) + 2,
                         static_cast<int>(params.centerY - r) - 1, static_cast<int>(params.centerY + r) + 2});
    box = {std::max(read.x0, 0), std::min(read.x1, width), std::max(read.y0, 0), std::min(read.y1, height)};
    return box.x1 > box.x0 && box.y1 > box.y0;
}

int fitAnalyse(FitContext* context, FitParams* params, FitSummary* summary, int32_t* labels, FitLabelSpan* span)
{
    if (!fitValid(context) || !params || !summary || !labels ||
        !fitParamsInRange(*params, context->planes[0]->nmPerPixel))
        return 0;
    return params->ferrulePass != 0 ? ferrulePass(context, params, summary, labels, span)
                                    : claddingPass(context, params, summary, labels, span);
}

int fitAnalyse(FitContext* context, FitParams* params, FitSummary* summary, int32_t* labels)
{
    return fitAnalyse(context, params, summary, labels, nullptr);
}
