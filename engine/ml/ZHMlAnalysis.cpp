/*
 * Refuses both requests with ZH_ANALYSER_NOT_OFFERED and touches neither image.
 */
#include "ZHMlAnalysis.h"

ZHMlAnalysis::~ZHMlAnalysis() = default;

int ZHMlAnalysis::mergeHdr(const ZH_Image&, float, float, float) { return ZH_ANALYSER_NOT_OFFERED; }

int ZHMlAnalysis::getInputImage(ZH_Image&) { return ZH_ANALYSER_NOT_OFFERED; }
