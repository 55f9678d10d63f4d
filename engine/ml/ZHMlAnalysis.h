// The common base of the engine's network analysers: the scale of the last
// image handed over. Second exposures and the working image for
// getInputImage are not offered by a network analyser.
#pragma once
#include "ZHFiberAnalysis.h"

class ZHMlAnalysis : public ZHFiberAnalysis {
public:
    ZHMlAnalysis() = default;
    ~ZHMlAnalysis() override;

    int mergeHdr(const ZH_Image& second, float centerX, float centerY, float diameterPix) override;
    int getInputImage(ZH_Image& destination) override;

    float nmPerPixel = 450.0f;
};
