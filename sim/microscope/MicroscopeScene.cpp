/*
 * Turns the board's state and the options into a scene description for the renderer, and compares
 * the state, the options and their parts field by field. The mirror picks one of two sets of
 * scale, blur, centre position and light reference. The image centre is settled first, shifted by
 * the stage if asked; fibres, guide holes and marks are then placed relative to it in pixels. The
 * brightness comes last and does not depend on the geometry.
 */
#include "MicroscopeScene.h"

#include <cmath>

namespace zh::sim {

// Compares exactly, without tolerance, so the link server sends a new state line for even the
// smallest axis movement it sees.
bool operator==(const MicroscopeState& a, const MicroscopeState& b)
{
    return a.focusMm == b.focusMm && a.scanMm == b.scanMm && a.panMm == b.panMm && a.mirrorIn == b.mirrorIn && a.ringLevels == b.ringLevels &&
           a.axialLevels == b.axialLevels;
}

bool operator==(const FaceParticle& a, const FaceParticle& b)
{
    return a.xUm == b.xUm && a.yUm == b.yUm && a.diameterUm == b.diameterUm && a.grey == b.grey &&
           a.fibre == b.fibre;
}

bool operator==(const FibreArray& a, const FibreArray& b)
{
    return a.rows == b.rows && a.columns == b.columns && a.pitchUm == b.pitchUm && a.rowPitchUm == b.rowPitchUm &&
           a.pinDistanceMm == b.pinDistanceMm && a.pinHoleUm == b.pinHoleUm;
}

bool operator==(const FaceScratch& a, const FaceScratch& b)
{
    return a.x1Um == b.x1Um && a.y1Um == b.y1Um && a.x2Um == b.x2Um && a.y2Um == b.y2Um &&
           a.widthUm == b.widthUm && a.grey == b.grey && a.fibre == b.fibre;
}

// The vectors compare element by element, so the same marks in another order count as different. A
// new option takes part only once it is added here.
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
           a.lowMagScanMm == b.lowMagScanMm && a.array == b.array && a.particles == b.particles && a.scratches == b.scratches;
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
    // Signed: a focus of 2.0 mm with the sharp position at 2.137 gives -0.137.
    s.defocusMm = state.focusMm - o.bestFocusMm;
    s.blurPxPerMm = low ? o.lowMagBlurPxPerMm : o.highMagBlurPxPerMm;
    double cx = sensorWidth * 0.5, cy = sensorHeight * 0.5;
    // At 450 nm per pixel a pixel is 0.00045 mm, so 0.09 mm of pan moves the centre by 200 pixels.
    // The scale check avoids a division by zero.
    if (o.followStage && s.nmPerPixel > 0) {
        const double mmPerPixel = s.nmPerPixel * 1e-6;
        cx += (state.panMm - (low ? o.lowMagPanMm : o.highMagPanMm)) / mmPerPixel;
        cy += (state.scanMm - (low ? o.lowMagScanMm : o.highMagScanMm)) / mmPerPixel;
    }
    const FibreArray& array = o.array;
    // Zero means a single fibre. xUm() and yUm() divide by the column count, so they are called
    // only when this is above zero. With 12 columns at 250 um pitch, fibre 1 lies at -1375 um and
    // fibre 12 at +1375.
    const int fibres = array.count();
    // The centre of fibre n in pixels (the single fibre: the centre itself).
    const auto fibreX = [&](int n) { return cx + (fibres > 0 ? s.umToPx(array.xUm(n)) : 0.0); };
    const auto fibreY = [&](int n) { return cy + (fibres > 0 ? s.umToPx(array.yUm(n)) : 0.0); };
    SceneFibre fibre;
    fibre.claddingGrey = 90;
    fibre.coreGrey = 100;
    if (fibres > 0) {
        // The ferrule's face reaches a little beyond the guide holes and
        // the rows (at low magnification in its housing; at high
        // magnification it fills the view).
        const double halfPins = array.pinDistanceMm * 500.0;
        // With the default 4.6 mm and 700 um the width is 4600 + 700 + 1100 = 6400 um; the height
        // stays 2500 um until the rows span more than 1500.
        if (low)
            addMultiFibreFerrule(s, cx, cy, 2 * halfPins + array.pinHoleUm + 1100.0,
                                 std::max(2500.0, (array.rows - 1) * array.rowPitchUm + 1000.0));
        for (double side : {-1.0, 1.0}) {
            SceneHole hole;
            hole.x = cx + side * s.umToPx(halfPins);
            hole.y = cy;
            hole.diameterUm = array.pinHoleUm;
            hole.grey = 25;
            s.holes.push_back(hole);
        }
        for (int n = 1; n <= fibres; ++n) {
            fibre.x = fibreX(n);
            fibre.y = fibreY(n);
            s.fibres.push_back(fibre);
        }
    } else {
        // The whole ferrule fits the low-magnification view.
        if (low)
            addWholeFerrule(s, cx, cy);
        fibre.x = cx;
        fibre.y = cy;
        s.fibres.push_back(fibre);
    }
    // Marks of a fibre the connector does not have are not drawn.
    const auto onFibre = [&](int n) { return n == 1 || (n >= 1 && n <= fibres); };
    // Fibre 1 passes even when the count is zero, the single-fibre case; with 12 fibres a mark on
    // fibre 13 is dropped.
    for (const FaceParticle& p : o.particles) {
        if (!onFibre(p.fibre))
            continue;
        SceneParticle particle;
        particle.x = fibreX(p.fibre) + s.umToPx(p.xUm);
        particle.y = fibreY(p.fibre) + s.umToPx(p.yUm);
        particle.diameterUm = p.diameterUm;
        particle.grey = p.grey;
        s.particles.push_back(particle);
    }
    for (const FaceScratch& f : o.scratches) {
        if (!onFibre(f.fibre))
            continue;
        SceneScratch scratch;
        scratch.x1 = fibreX(f.fibre) + s.umToPx(f.x1Um);
        scratch.y1 = fibreY(f.fibre) + s.umToPx(f.y1Um);
        scratch.x2 = fibreX(f.fibre) + s.umToPx(f.x2Um);
        scratch.y2 = fibreY(f.fibre) + s.umToPx(f.y2Um);
        scratch.widthPx = s.umToPx(f.widthUm);
        scratch.grey = f.grey;
        s.scratches.push_back(scratch);
    }

    double light, referenceLight, exposure, gain;
    if (low) {
        // Only the ring counts at low magnification; its groups sit at indices 1 to 8, so index 0
        // is left out.
        light = 0;
        for (size_t g = 1; g <= 8; ++g)
            light += state.ringLevels[g];
        // Four groups at the reference level: with 80 each, a ring sum of 320 gives a ratio of 1
        // and 160 gives half.
        referenceLight = 4 * o.lowMagLevel;
        exposure = o.lowMagExposureUs;
        gain = o.lowMagGainDb;
    } else {
        light = state.axialLevels[1] + state.axialLevels[2];
        referenceLight = o.highMagLevel;
        exposure = o.highMagExposureUs;
        gain = o.highMagGainDb;
    }
    // The camera's factor at the reference settings is divided out, so that the grey values come
    // out unchanged there. A reference or factor that is not positive gives brightness 0 instead
    // of a division by zero.
    const double camera = brightnessFor(exposure, gain, o.cameraReferenceExposureUs);
    s.brightness = referenceLight > 0 && camera > 0 ? light / referenceLight / camera : 0.0;
    return s;
}

} // namespace zh::sim
