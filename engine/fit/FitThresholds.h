// Curves that turn a user sensitivity (0 ... 1, clamped) into an integer edge
// threshold, by curve type. The engine's passes use curve type 128.
#pragma once

int fitDefectThreshold(float sensitivity, int curveType);
int fitFerruleThreshold(float sensitivity, int curveType);
int fitScratchThreshold(float sensitivity, int curveType);
