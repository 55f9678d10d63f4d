// The fit engine's analysis entry: one ferrule pass (the whole end face
// around the cladding) or one cladding pass (core, cladding and its edge),
// and the cladding location that may precede the ferrule pass.
#pragma once
#include "FitContext.h"

// The parameters of a pass from the analysis settings (single fibre unless
// fibreType is ZH_FIBER_ARRAY; curve type 128).
FitParams fitParamsFromSettings(const ZH_AnalysisSettings& settings, int fibreType, bool ferrulePass);
// Whether every value a pass turns into pixels or integers is a finite
// number within reach of them: sensitivities finite, diameters within
// +-100,000 um, the centre within +-1,000,000 pixels. The zone limit may be
// anything (NaN switches its test off).
bool fitParamsInRange(const FitParams& params);
// The largest size, in pixels, that a pass makes of a diameter of the
// parameters: the bound of a centre.
constexpr float kFitMaxSizePx = 1000000.0f;
// The same, and at the scale of the image the pass runs on every diameter
// of the parameters (core, cladding, outer zone) is a number of pixels
// within +-kFitMaxSizePx: a scale near 0 (or 0 itself) makes them endless.
bool fitParamsInRange(const FitParams& params, float nmPerPixel);

// The pass result (0, -1 failure, -5 cladding too far from the image
// centre), or 0 when the arguments are refused (parameters out of range too). labels: room for N int32,
// receives the label plane of the pass.
int fitAnalyse(FitContext* context, FitParams* params, FitSummary* summary, int32_t* labels);

// Where a labels array may hold non-zero values: nowhere outside the
// indices begin ... end - 1.
struct FitLabelSpan {
    int32_t begin;
    int32_t end;
};
// The same, for a labels array whose owner keeps its span: on entry labels
// is 0 outside *span (nothing else wrote it since), on return *span covers
// what the pass may have left non-zero. Only the labels of that span and of
// the pass's own box are written, not the whole array.
int fitAnalyse(FitContext* context, FitParams* params, FitSummary* summary, int32_t* labels, FitLabelSpan* span);
// The part of plane 0 (columns x0 ... x1 - 1 of rows y0 ... y1 - 1) that a
// cladding pass with these parameters reads on an image of width x height
// at nmPerPixel, which its boundary ring confines: the smoothed image's
// reach, the label box (the particles' grey values) and the core's discs.
// False when the pass may read anywhere (or reads nothing).
struct FitRect;
bool fitCladdingPassImageBox(int width, int height, float nmPerPixel, const FitParams& params, FitRect& box);
// 1 found (the summary takes the first circle), 0 not found.
int fitLocateCladding(FitContext* context, const FitParams* params, FitSummary* summary);
// The ferrule pass at the parameters' centre, with the given sizes: -5
// when the centre lies farther than the zone limit from the image centre.
int fitAnalyseFerrule(FitContext* context, const FitParams& params, const FitPassSizes& sizes);
// The same; a single fibre's pass then derives its planes around the fibre
// where it can (around says where, and whether the rest was derived too:
// whole), else over the whole plane (whole set).
struct FitPassPlanes;
int fitAnalyseFerrule(FitContext* context, const FitParams& params, const FitPassSizes& sizes, FitPassPlanes* around);
