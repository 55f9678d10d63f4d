// The scratch pass: straight lines brighter ("light") or darker ("dark")
// than their surroundings inside the cladding. Cross-sections are found pixel
// by pixel (planes 8 strength, 9 code, 10 signed width, 11 line angle),
// followed along the line into chains (plane 12 chain numbers), fitted,
// joined, filtered and reported as ZH_Scratch.
#pragma once
#include "FitContext.h"
#include "FitScratchLines.h"

// Where the pass reads, in columns x0 ... x1 - 1 and rows y0 ... y1 - 1 of
// the plane: the gradient planes (2 to 5) within the cladding's box and a few
// pixels more, the profile and chain planes (8, 9, 11, 12) in the rows and
// columns around it (chains are followed a few pixels beyond the profile
// points, across a row end too where the box nears the image's side: whole
// rows then). Empty when the pass would not run.
struct FitScratchReach {
    int x0, x1, y0, y1;     // gradient planes
    int rowBegin, rowEnd;   // profile and chain planes: these rows,
    int colBegin, colEnd;   // these columns of them
};
FitScratchReach fitScratchReach(const FitPlane* plane, float cx, float cy, int claddingNm);

// 0, or -1 when the centre lies outside the image (nothing done).
int fitFindScratches(FitContext* context, float cx, float cy, int coreNm, int claddingNm, float scratchSensitivity,
                     bool darkScratches, int curveType);
int fitScratchProfiles(FitContext* context, float radius, float cx, float cy, bool darkScratches, int edgeThreshold);
