// Storing accepted defects in the context's table and turning them into the
// engine's result records (ZH_Particle, ZH_Scratch) under their cladding.
#pragma once
#include "FitContext.h"

// The report was refused: the analysis is cancelled and the pass stops.
constexpr int kFitReportRefused = -2;

// Copies the defect into the next entry; its label, or 0 when the table is full.
int fitStoreDefect(FitContext* context, const FitDefect* defect);
// Builds and reports the record of one defect (kind 1 or 2) whose parent is
// the listed cladding at (cx, cy). labelPlane gives the scale and, for a
// particle, its pixels (label = the table's count). Returns the table's
// count - 1 when reported, 0 when not (full table, no parent cladding, other
// kind) and kFitReportRefused when the report was refused. The record goes
// to *record when given (null when none was reported).
int fitReportDefect(FitContext* context, const FitDefect* defect, const FitPlane* labelPlane, float cx, float cy,
                    ZH_FeatureHead** record = nullptr);
