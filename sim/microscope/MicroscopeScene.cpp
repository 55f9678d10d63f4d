#include "MicroscopeScene.h"

#include <cmath>

namespace zh::sim {

bool operator==(const MicroscopeState& a, const MicroscopeState& b)
{
    return a.focusMm == b.focusMm && a.scanMm == b.scanMm && a.panMm == b.panMm && a.mirrorIn == b.mirrorIn && a.ringLevels == b.ringLevels &&
           a.axialLevels == b.axialLevels;
}

bool operator==(const FaceParticle& a, const FaceParticle& b)
{
    return a.xUm == b.xUm && a.yUm == b.yUm && a.diameterUm == b.diameterUm && a.grey == b.grey;
}

bool operator==(const FaceScratch& a, const FaceScratch& b)
{
    return a.x1Um == b.x1Um && a.y1Um == b.y1Um && a.x2Um == b.x2Um && a.y2Um == b.y2Um &&
           a.widthUm == b.widthUm && a.grey == b.grey;
}

bool operator==(const MicroscopeOptions& a, const MicroscopeOptions& b)
{
    return a.bestFocusMm == b.bestFocusMm && a.highMagNmPerPixel == b.highMagNmPerPixel &&
           a.lowMagNmPerPixel == b.lowMagNmPerPixel && a.highMagBlurPxPerMm == b.highMagBlurPxPerMm &&
           a.lowMagBlurPxPerMm == b.lowMagBlurPxPerMm && a.highMagLevel == b.highMagLevel &&
           a.highMagExposureUs == b.highMagExposureUs && a.highMagGainDb == b.highMagGainDb &&
           a.lowMagLevel == b.lowMagLevel && a.lowMagExposureUs == b.lowMagExposureUs &&
           a.lowMagGainDb == b.lowMagGainDb && a.cameraReferenceExposureUs == b.cameraReferenceExposureUs &&
           a.followStage == b.followStage && a.highMagPanMm == b.highMagPanMm &&
           a.highMagScanMm == b.highMagScanMm && a.lowMagPanMm == b.lowMagPanMm &&
           a.lowMagScanMm == b.lowMagScanMm && a.particles == b.particles && a.scratches == b.scratches;
}

Scene microscopeScene(const MicroscopeState& state, const MicroscopeOptions& o, int sensorWidth, int sensorHeight,
                      uint32_t seed)
{
    const bool low = state.mirrorIn;
    Scene s;
    s.width = sensorWidth;
    s.height = sensorHeight;
    s.nmPerPixel = low ? o.lowMagNmPerPixel : o.highMagNmPerPixel;
    // The look under the microscope: the ferrule scatters and looks bright,
    // the polished glass of the cladding reflects little and looks darker,
    // the core a little lighter than the cladding.
    s.ferruleGrey = 150;
    s.opticsBlurPx = 1.2;
    s.noiseSigma = 2.0;
    s.seed = seed;
    s.defocusMm = state.focusMm - o.bestFocusMm;
    s.blurPxPerMm = low ? o.lowMagBlurPxPerMm : o.highMagBlurPxPerMm;
    double cx = sensorWidth * 0.5, cy = sensorHeight * 0.5;
    if (o.followStage && s.nmPerPixel > 0) {
        const double mmPerPixel = s.nmPerPixel * 1e-6;
        cx += (state.panMm - (low ? o.lowMagPanMm : o.highMagPanMm)) / mmPerPixel;
        cy += (state.scanMm - (low ? o.lowMagScanMm : o.highMagScanMm)) / mmPerPixel;
    }
    // The whole ferrule fits the low-magnification view.
    if (low)
        addWholeFerrule(s, cx, cy);
    SceneFibre fibre;
    fibre.x = cx;
    fibre.y = cy;
    fibre.claddingGrey = 90;
    fibre.coreGrey = 100;
    s.fibres.push_back(fibre);
    for (const FaceParticle& p : o.particles) {
        SceneParticle particle;
        particle.x = cx + s.umToPx(p.xUm);
        particle.y = cy + s.umToPx(p.yUm);
        particle.diameterUm = p.diameterUm;
        particle.grey = p.grey;
        s.particles.push_back(particle);
    }
    for (const FaceScratch& f : o.scratches) {
        SceneScratch scratch;
        scratch.x1 = cx + s.umToPx(f.x1Um);
        scratch.y1 = cy + s.umToPx(f.y1Um);
        scratch.x2 = cx + s.umToPx(f.x2Um);
        scratch.y2 = cy + s.umToPx(f.y2Um);
        scratch.widthPx = s.umToPx(f.widthUm);
        scratch.grey = f.grey;
        s.scratches.push_back(scratch);
    }

    double light, referenceLight, exposure, gain;
    if (low) {
        light = 0;
        for (size_t g = 1; g <= 8; ++g)
            light += state.ringLevels[g];
        referenceLight = 4 * o.lowMagLevel;
        exposure = o.lowMagExposureUs;
        gain = o.lowMagGainDb;
    } else {
        light = state.axialLevels[1] + state.axialLevels[2];
        referenceLight = o.highMagLevel;
        exposure = o.highMagExposureUs;
        gain = o.highMagGainDb;
    }
    const double camera = brightnessFor(exposure, gain, o.cameraReferenceExposureUs);
    s.brightness = referenceLight > 0 && camera > 0 ? light / referenceLight / camera : 0.0;
    return s;
}

} // namespace zh::sim
