#include "FitDefectRecords.h"

#include <algorithm>
#include <cmath>

int fitStoreDefect(FitContext* context, const FitDefect* defect)
{
    if (!fitValid(context) || !defect)
        return 0;
    FitDefectTable* table = context->defects;
    if (table->count >= kFitDefectCapacity)
        return 0;
    table->entries[table->count] = *defect;
    if (defect->kind == kFitDefectKindParticle)
        ++table->particleCount;
    else if (defect->kind == kFitDefectKindScratch)
        ++table->scratchCount;
    ++table->count;
    return table->count - 1;
}

namespace {

ZH_Particle* makeParticle(const FitDefect& d, const FitPlane& labels, const FitPlane& image, int32_t label, float k,
                          float cx, float cy)
{
    const int n = labels.pixelCount();
    const int32_t* lp = labels.pixels();
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += lp[i] == label;
    ZH_Particle* p = zh::engine::newParticle(count);
    p->Type = d.polarity == 0 || d.polarity == 1 ? d.polarity : 9;
    p->Passes = d.passes;
    p->XCentroidUM = d.x1Um;
    p->YCentroidUM = d.y1Um;
    p->circleX = d.x1Um * k + cx;
    p->circleY = d.y1Um * k + cy;
    p->MinRadiusUM = d.minRadiusUm;
    p->MaxRadiusUM = d.maxRadiusUm;
    p->DiameterUM = d.sizeUm;
    p->diameterPix = d.sizeUm * k;
    p->AreaUM2 = d.extent;
    const double size = d.sizeUm, spread = std::fabs(d.maxRadiusUm - d.minRadiusUm);
    p->AspectRatio = static_cast<float>(std::max(size, spread) / std::max(0.001, std::min(size, spread)));
    const int w = labels.width;
    const int32_t* values = image.pixels();
    int lo = 0, hi = 0, j = 0;
    for (int i = 0; i < n && j < count; ++i) {
        if (lp[i] != label)
            continue;
        const int v = values[i];
        p->points[j++] = {i % w, i / w, static_cast<uint32_t>(v)};
        lo = j == 1 ? v : std::min(lo, v);
        hi = j == 1 ? v : std::max(hi, v);
    }
    p->MaxContrast = static_cast<float>(hi - lo);
    return p;
}

ZH_Scratch* makeScratch(const FitDefect& d, float k, float cx, float cy)
{
    ZH_Scratch* s = zh::engine::newScratch();
    s->Polarity = d.polarity == 0 || d.polarity == 1 ? d.polarity : 9;
    s->Passes = d.passes;
    s->MinRadiusUM = d.minRadiusUm;
    s->MaxRadiusUM = d.maxRadiusUm;
    s->X1UM = d.x1Um;
    s->Y1UM = d.y1Um;
    s->X2UM = d.x2Um;
    s->Y2UM = d.y2Um;
    s->beginX = d.x1Um * k + cx;
    s->beginY = d.y1Um * k + cy;
    s->endX = d.x2Um * k + cx;
    s->endY = d.y2Um * k + cy;
    s->LengthUM = d.sizeUm;
    s->WidthUM = d.extent;
    s->widthPix = d.extent * k;
    s->Quality = d.quality;
    s->IntersectsCore = d.intersectsCore;
    s->Zones = d.zones;
    return s;
}

} // namespace

int fitReportDefect(FitContext* context, const FitDefect* defect, const FitPlane* labelPlane, float cx, float cy,
                    ZH_FeatureHead** record)
{
    if (record)
        *record = nullptr;
    if (!fitValid(context) || !context->defects || !defect || !labelPlane)
        return 0;
    FitDefectTable* table = context->defects;
    if (table->count >= kFitDefectCapacity) {
        fitNoteLoss(context, kFitLossTableFull, cx, cy);
        return 0;
    }
    if (defect->kind != kFitDefectKindParticle && defect->kind != kFitDefectKindScratch)
        return 0;
    const float k = 1000.0f / labelPlane->nmPerPixel;
    ResultList* list = context->owner ? context->owner->fitCurrentList() : nullptr;
    const ZH_Cladding* parent = list ? zh::engine::findParentCladding(cx, cy, ResultList(*list)) : nullptr;
    if (!parent) {
        fitNoteLoss(context, kFitLossNoParent, cx, cy);
        return 0;
    }
    ZH_FeatureHead* made =
        defect->kind == kFitDefectKindParticle
            ? &makeParticle(*defect, *labelPlane, *context->planes[0], table->count, k, cx, cy)->head
            : &makeScratch(*defect, k, cx, cy)->head;
    const bool go = fitReport(context, made, parent);
    if (record)
        *record = made;
    return go ? table->count - 1 : kFitReportRefused;
}
