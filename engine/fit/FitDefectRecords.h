// Storing accepted defects in the context's table and turning them into the
// engine's result records (ZH_Particle, ZH_Scratch) under their cladding.
#pragma once
#include "FitContext.h"

#include <cstddef>

// A box of pixels, both ends included.
struct FitBox {
    int x0, x1, y0, y1;
};

// The report was refused: the analysis is cancelled and the pass stops.
constexpr int kFitReportRefused = -2;

// Copies the defect into the next entry; its label, or 0 when the table is full.
int fitStoreDefect(FitContext* context, const FitDefect* defect);
// Builds and reports the record of one defect (kind 1 or 2) whose parent is
// the listed cladding at (cx, cy). labelPlane gives the scale and, for a
// particle, its pixels (label = the table's count). Returns the table's
// count - 1 when reported, 0 when not (full table, no parent cladding, other
// kind) and kFitReportRefused when the report was refused. The record goes
// to *record when given (null when none was reported). A particle's pixels
// are looked for in box when given (it must hold them all), else in the
// whole plane.
int fitReportDefect(FitContext* context, const FitDefect* defect, const FitPlane* labelPlane, float cx, float cy,
                    ZH_FeatureHead** record = nullptr, const FitBox* box = nullptr);

// Takes entry l (a particle's label) out of the table: later entries move up
// one place and the counters drop.
void fitDropDefectEntry(FitDefectTable* table, int32_t l);

// Withdraws the dark particles of the current list, from index first on,
// whose outline runs only within the band of a dark scratch listed from the
// same index on (and along the boundary ring of the cladding of claddingNm
// centred on cx, cy, where the scratch crosses it): the particle pass's
// outline of a dark scratch is not a second defect. A particle that reaches
// beyond the band stays. The table entries of those withdrawn go, and labels
// (pixelCount values, the label plane handed to the caller) lose their
// label. The number withdrawn.
int fitWithdrawDirtOnScratches(FitContext* context, size_t first, int32_t* labels, int pixelCount, float cx, float cy,
                               int claddingNm);
