// The scratch pass: straight lines brighter ("light") or darker ("dark")
// than their surroundings inside the cladding. Cross-sections are found pixel
// by pixel (planes 8 strength, 9 code, 10 signed width, 11 line angle),
// followed along the line into chains (plane 12 chain numbers), fitted,
// joined, filtered and reported as ZH_Scratch.
#pragma once
#include "FitContext.h"
#include "FitScratchLines.h"

// 0, or -1 when the centre lies outside the image (nothing done).
int fitFindScratches(FitContext* context, float cx, float cy, int coreNm, int claddingNm, float scratchSensitivity,
                     bool darkScratches, int curveType);
int fitScratchProfiles(FitContext* context, float radius, float cx, float cy, bool darkScratches, int edgeThreshold);
