/*
 * Turns measured defects into result records and keeps the context's defect table in step with the
 * label plane. A defect's table index doubles as its label. Reporting takes the pixels labelled
 * with the table's current count, so it comes before fitStoreDefect puts the defect into that
 * entry and raises the count. After both passes, dark particles that merely trace a dark scratch
 * can be withdrawn again, which closes the gap in the table and renumbers the labels to match.
 */
#include "FitDefectRecords.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
    // The index of the new entry, which is its label. After a reset the count is 2, so the first
    // defect lands in entry 2 and 2 is returned; 0 therefore stays free to mean failure.
    return table->count - 1;
}

namespace {

// Scans the label plane twice in the same order: first to count the pixels, because the record is
// created for a given number of points, then to fill them in. The image is read with the label
// plane's index, so both planes must have the same width.
ZH_Particle* makeParticle(FitOwner& owner, const FitDefect& d, const FitPlane& labels, const FitPlane& image,
                          int32_t label, float k, float cx, float cy, const FitBox* box)
{
    // The particle's pixels in row order, searched in its box (the whole
    // plane without one).
    const int w = labels.width;
    const int x0 = box ? std::max(box->x0, 0) : 0, x1 = box ? std::min(box->x1, w - 1) : w - 1;
    const int y0 = box ? std::max(box->y0, 0) : 0, y1 = box ? std::min(box->y1, labels.height - 1) : labels.height - 1;
    const int32_t* lp = labels.pixels();
    int count = 0;
    for (int y = y0; y <= y1; ++y) {
        const int32_t* row = lp + static_cast<size_t>(y) * w;
        for (int x = x0; x <= x1; ++x)
            count += row[x] == label;
    }
    ZH_Particle* p = owner.fitNewParticle(count);
    if (!p)
        return nullptr;
    // Any polarity other than 0 or 1 is recorded as 9.
    p->Type = d.polarity == 0 || d.polarity == 1 ? d.polarity : 9;
    p->Passes = d.passes;
    p->XCentroidUM = d.x1Um;
    p->YCentroidUM = d.y1Um;
    // Micrometres from the centre become plane pixels: with k = 2 and cx = 400, an x1Um of 10
    // gives 420.
    p->circleX = d.x1Um * k + cx;
    p->circleY = d.y1Um * k + cy;
    p->MinRadiusUM = d.minRadiusUm;
    p->MaxRadiusUM = d.maxRadiusUm;
    p->DiameterUM = d.sizeUm;
    p->diameterPix = d.sizeUm * k;
    p->AreaUM2 = d.extent;
    // The spread of the radii stands in for the second dimension: size 10 with radii 30 and 34
    // gives 10 / 4 = 2.5. The floor of 0.001 prevents a division by zero when both radii are
    // equal.
    const double size = d.sizeUm, spread = std::fabs(d.maxRadiusUm - d.minRadiusUm);
    p->AspectRatio = static_cast<float>(std::max(size, spread) / std::max(0.001, std::min(size, spread)));
    const int32_t* values = image.pixels();
    int lo = 0, hi = 0, j = 0;
    for (int y = y0; y <= y1 && j < count; ++y) {
        for (int x = x0; x <= x1 && j < count; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            if (lp[i] != label)
                continue;
            const int v = values[i];
            p->points[j++] = {x, y, static_cast<uint32_t>(v)};
            // j has already been advanced, so 1 means the first point, which sets both limits.
            // With no pixels both stay 0 and so does the contrast.
            lo = j == 1 ? v : std::min(lo, v);
            hi = j == 1 ? v : std::max(hi, v);
        }
    }
    p->MaxContrast = static_cast<float>(hi - lo);
    return p;
}

ZH_Scratch* makeScratch(FitOwner& owner, const FitDefect& d, float k, float cx, float cy)
{
    ZH_Scratch* s = owner.fitNewScratch();
    if (!s)
        return nullptr;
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
                    ZH_FeatureHead** record, const FitBox* box)
{
    // Cleared before any check, so every early return leaves the caller with null.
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
    // Pixels per micrometre: 500 nm per pixel gives k = 2.
    const float k = 1000.0f / labelPlane->nmPerPixel;
    FitOwner* owner = context->owner;
    const ZH_Cladding* parent = owner && owner->fitCurrentList() ? owner->fitParentCladding(cx, cy) : nullptr;
    if (!parent) {
        fitNoteLoss(context, kFitLossNoParent, cx, cy);
        return 0;
    }
    ZH_FeatureHead* made = nullptr;
    if (defect->kind == kFitDefectKindParticle) {
        // The count is the label this defect will have once stored, so its pixels must already
        // carry that value in the label plane.
        if (ZH_Particle* p = makeParticle(*owner, *defect, *labelPlane, *context->planes[0], table->count, k, cx, cy,
                                          box))
            made = &p->head;
    } else if (ZH_Scratch* s = makeScratch(*owner, *defect, k, cx, cy)) {
        made = &s->head;
    }
    if (!made)
        return 0;
    const bool go = fitReport(context, made, parent);
    if (record)
        *record = made;
    // The defect is not stored yet, so this is one less than its label: with a count of 2 it
    // returns 1, and fitStoreDefect then returns 2.
    return go ? table->count - 1 : kFitReportRefused;
}

// Entries 0 and 1 are reserved and cannot be dropped. With a count of 6, dropping entry 3 moves 4
// and 5 to 3 and 4 and leaves a count of 5. Labels in the plane are not touched here; the caller
// must lower them.
void fitDropDefectEntry(FitDefectTable* table, int32_t l)
{
    if (!table || l < 2 || l >= table->count)
        return;
    // Read before the copy, which overwrites this entry.
    const int32_t kind = table->entries[l].kind;
    std::copy(table->entries + l + 1, table->entries + table->count, table->entries + l);
    --table->count;
    if (kind == kFitDefectKindParticle)
        --table->particleCount;
    else if (kind == kFitDefectKindScratch)
        --table->scratchCount;
}

namespace {

// A dark scratch in pixels: the band takes the scratch's width and two
// pixels more on each side (the particle pass traces the blurred edges),
// along the line from end to end and as far again beyond each end.
struct ScratchBand {
    // Begin point, unit direction, length and half width of the band, in pixels.
    double bx, by, ux, uy, length, half;
    // beyondEnds: the band goes on past the ends of the line (between the
    // end of the scratch search and the boundary ring).
    bool contains(double x, double y, bool beyondEnds) const
    {
        const double dx = x - bx, dy = y - by;
        // Distances along and across the line. From (10, 10) in direction (1, 0) with length 20
        // and half 3, the point (15, 12) has along 5 and across 2 and is inside; (40, 12) has
        // along 30 and is inside only with beyondEnds.
        const double along = dx * ux + dy * uy, across = -dx * uy + dy * ux;
        return std::fabs(across) <= half && (beyondEnds || (along >= -half && along <= length + half));
    }
};

// Whether the particle's outline (its pixels with a 4-neighbour outside it)
// runs only within the scratch's band and along the cladding's boundary
// ring: the region the particle pass traced along a dark scratch, up to the
// ring where the scratch crosses it.
bool outlinedByScratch(const ZH_Particle& particle, const ScratchBand& band, double cx, double cy, double searchEnd,
                       double ringIn, double ringOut)
{
    const int n = particle.pointCount;
    if (n <= 0)
        return false;
    int x0 = particle.points[0].x, x1 = x0, y0 = particle.points[0].y, y1 = y0;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, particle.points[i].x);
        x1 = std::max(x1, particle.points[i].x);
        y0 = std::min(y0, particle.points[i].y);
        y1 = std::max(y1, particle.points[i].y);
    }
    // One empty pixel on each side of the particle's box keeps the four neighbour lookups below
    // within the vector, even for a particle of one pixel.
    const int w = x1 - x0 + 3, h = y1 - y0 + 3;
    std::vector<uint8_t> inside(static_cast<size_t>(w) * h, 0);
    for (int i = 0; i < n; ++i)
        inside[static_cast<size_t>(particle.points[i].y - y0 + 1) * w + (particle.points[i].x - x0 + 1)] = 1;
    for (int i = 0; i < n; ++i) {
        const int x = particle.points[i].x, y = particle.points[i].y;
        const size_t at = static_cast<size_t>(y - y0 + 1) * w + (x - x0 + 1);
        // All four neighbours belong to the particle, so this pixel is not outline.
        if (inside[at - 1] && inside[at + 1] && inside[at - w] && inside[at + w])
            continue;
        const double r = std::hypot(x - cx, y - cy);
        if (band.contains(x, y, r >= searchEnd))
            continue;
        // Outside the band, only the boundary ring excuses an outline pixel; a single one
        // elsewhere keeps the particle.
        if (r < ringIn || r > ringOut)
            return false;
    }
    return true;
}

} // namespace

int fitWithdrawDirtOnScratches(FitContext* context, size_t first, int32_t* labels, int pixelCount, float cx, float cy,
                               int claddingNm)
{
    FitRecordList* list = fitValid(context) && context->owner ? context->owner->fitCurrentList() : nullptr;
    if (!list || first >= list->size())
        return 0;
    std::vector<ScratchBand> dark;
    for (size_t i = first; i < list->size(); ++i) {
        const ZH_FeatureHead* r = (*list)[i];
        if (!r || r->featureType != ZH_FEATURE_SCRATCH)
            continue;
        const auto* scratch = reinterpret_cast<const ZH_Scratch*>(r);
        const double vx = scratch->endX - scratch->beginX, vy = scratch->endY - scratch->beginY;
        const double length = std::hypot(vx, vy);
        // Polarity 1 is dark for a scratch, while a dark particle has Type 0. A scratch of zero
        // length has no direction and would divide by zero.
        if (scratch->Polarity == 1 && length > 0.0)
            dark.push_back({scratch->beginX, scratch->beginY, vx / length, vy / length, length,
                            0.5 * std::fabs(scratch->widthPix) + 2.0});
    }
    if (dark.empty())
        return 0;
    // The boundary ring of the particle pass (4 um on each side of the
    // cladding edge), with the band's allowance.
    const double nm = context->planes[0]->nmPerPixel;
    // For a cladding of 125000 nm at 500 nm per pixel the edge lies at radius 125, the ring runs
    // from 119 to 131 and searchEnd is 110.5.
    const double ringIn = (claddingNm - 4000) / (2.0 * nm) - 2.0, ringOut = (claddingNm + 4000) / (2.0 * nm) + 2.0;
    // The scratch search ends at 0.9 of the cladding radius.
    const double searchEnd = 0.9 * claddingNm / (2.0 * nm) - 2.0;
    // Candidates are gathered first, so the list is not being walked while records are withdrawn.
    std::vector<ZH_FeatureHead*> along;
    for (size_t i = first; i < list->size(); ++i) {
        ZH_FeatureHead* r = (*list)[i];
        if (!r || r->featureType != ZH_FEATURE_PARTICLE)
            continue;
        const auto* particle = reinterpret_cast<const ZH_Particle*>(r);
        if (particle->Type != 0)
            continue;
        for (const ScratchBand& band : dark)
            if (outlinedByScratch(*particle, band, cx, cy, searchEnd, ringIn, ringOut)) {
                along.push_back(r);
                // One matching band is enough, and stopping here keeps a particle from being
                // listed twice.
                break;
            }
    }
    int withdrawn = 0;
    for (ZH_FeatureHead* r : along) {
        const auto* particle = reinterpret_cast<const ZH_Particle*>(r);
        const ZH_Point& at = particle->points[0];
        const int width = context->planes[0]->width;
        const long long index = static_cast<long long>(at.y) * width + at.x;
        // Looked up before the withdrawal, since the record is not used after it, and after
        // earlier renumbering, so it matches the table as it now stands. Without a usable label it
        // is 0, and only the record is withdrawn.
        const int32_t l = labels && index >= 0 && index < pixelCount ? labels[index] : 0;
        if (!fitWithdraw(context, r))
            continue; // already delivered: it stays a result
        ++withdrawn;
        if (l < 2)
            continue;
        fitDropDefectEntry(context->defects, l);
        // Labels follow the entries that moved up: when 5 is dropped, its pixels become 0 and 6
        // becomes 5. Without this, the next particle's label would point at the wrong entry.
        for (int i = 0; i < pixelCount; ++i) {
            if (labels[i] == l)
                labels[i] = 0;
            else if (labels[i] > l)
                --labels[i];
        }
    }
    return withdrawn;
}
