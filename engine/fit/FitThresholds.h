// Curves that turn a user sensitivity (0 ... 1, clamped) into an integer edge
// threshold, by curve type, and every rule of the passes that derives a
// threshold from the sensitivities. The engine's passes use curve type 128.
#pragma once
#include "FitContext.h"

int fitDefectThreshold(float sensitivity, int curveType);
int fitFerruleThreshold(float sensitivity, int curveType);
int fitScratchThreshold(float sensitivity, int curveType);

// The sensitivity that the curves use: NaN and values at or below 0 give 0,
// values above 1 give 1.
float fitClampSensitivity(float sensitivity);

// Edge threshold of the cladding search: 1.5 x the defect curve at the dirt
// sensitivity.
int fitCladdingSearchThreshold(float dirtSensitivity, int curveType);
// Edge threshold of the ferrule pass's gradient: 1.5 x the ferrule curve.
int fitFerruleEdgeThreshold(float ferruleSensitivity, int curveType);
// Edge threshold of the cladding pass's gradient: the ferrule curve for
// curve type 64, else the defect curve at the higher of the dirt and chip
// sensitivities.
int fitCladdingEdgeThreshold(const FitParams& params);

// Thresholds of the particle pass: dark (dirt) and bright (chip) defects,
// the ferrule, and by zone (core and cladding trace at the lower of dirt and
// chip, the boundary and everything outside at the ferrule's).
struct FitParticleThresholds {
    int dirt, chip, ferrule;
    int zone[6];
};
FitParticleThresholds fitParticleThresholds(const FitParams& params);

// The least chain quality of the scratch pass (its edge threshold is
// fitScratchThreshold).
float fitScratchQualityThreshold(float scratchSensitivity);
