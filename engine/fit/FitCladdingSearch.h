// The cladding search: a gradient-based circle Hough transform in stages (a
// coarse vote on a reduced image, a vote over radii around the expected one,
// a refinement on a crop of the full image) for one cladding or up to 24
// claddings of a fibre array. Each circle found is reported as a ZH_Cladding.
// The context's work planes are the accumulators: 1 to 8 per direction code,
// 0 their total, 9 the smoothed total.
#pragma once
#include "FitContext.h"

struct FitCircle {
    float x;
    float y;
    float diameter; // pixels or nanometres, as each operation says
};

struct FitSearch {
    float resultX, resultY, resultDiameter; // in the coordinates of plane 5
    bool found;
    float estimateX, estimateY;
    int32_t width, height;                  // size of plane 5
    int32_t fibreType;
    float radius;                           // radius searched, pixels of plane 5
    int32_t voteMode;                       // 1 against the gradient, 3 both ways (arrays)
    int32_t x0, x1, y0, y1;                 // where peaks are searched
    int32_t nmRounded;                      // nm per pixel of plane 5, rounded
    int32_t* rays[9];                       // ray tables in the scratch block
    int32_t* rayDx[9];                      // x step of each ray offset
};

// A peak or centroid: position and value (or mass).
struct FitPeak {
    float x, y;
    int32_t value;
};

constexpr int kFitMaxCladdings = 24;

// Searches claddingNm-sized claddings with the edge threshold; type 8 finds
// the brightest spot and 64 takes the image centre (neither reports). For
// maxCount > 1 an array of up to 24. out needs room for 24. 0 found, -1 not.
int fitFindCladdings(FitContext* context, int threshold, int type, int claddingNm, int maxCount, FitCircle* out);
int fitFindBrightestSpot(FitContext* context, FitCircle* out);
int fitSearchCircle(FitContext* context, int claddingNm, FitCircle* out, int type, bool wholePlane);
int fitSearchArray(FitContext* context, int claddingNm, FitCircle* circles, int count, int groups, int groupSize,
                   int type);
int fitCircleFit(FitContext* context, FitSearch* search, bool wholePlane);
int fitRefineCircle(FitCircle* circle, FitContext* context, int claddingNm, int type, int threshold);
// Reports the circle (diameter in pixels of plane 0) as a cladding without a
// parent; the answer of the report, or 0 when nothing was reported.
int fitReportCladding(FitContext* context, const FitCircle* circle);

// Stages of the search, reachable for tests.
void fitClearWorkPlanes(FitContext* context);
int fitBuildRays(FitContext* context, FitSearch* search, int rMin, int rMax, bool wide);
void fitVoteRays(FitContext* context, FitSearch* search, int flags, int x0, int x1, int y0, int y1);
void fitVoteWeighted(FitContext* context, FitSearch* search, int flags, int x0, int x1, int y0, int y1,
                     bool dropLargest);
int fitPeak(const FitSearch* search, const FitPlane* plane, FitPeak* peak);
int fitPeakCentroid(const FitPlane* plane, FitPeak start, int halfWindow, int limit, FitPeak* result);
int fitPeakHistogram(const FitSearch* search, const FitPlane* plane, int top, int counts[10]);
int fitArgMax(const int32_t* pixels, int width, int height, int x0, int x1, int y0, int y1);
int fitPredictArray(int peakIndex, FitContext* context, FitSearch* search, FitCircle* circles, int count,
                    int groupSize);
