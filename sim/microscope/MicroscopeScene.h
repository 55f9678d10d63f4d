// What the simulated microscope camera sees: one fibre end face, or the
// face of a multi-fibre ferrule with its fibres and two guide holes, in the
// middle of the sensor or where the stage's pan and scan positions put it,
// at the scale of the magnification the mirror gives,
// blurred by the focus axis' distance from best focus, lit by the ring
// light (low magnification) or the axial light (high magnification).
//
// The state comes from the board simulator, in one process directly or
// across processes over the loopback link (MicroscopeLink.h).
#pragma once
#include "SceneRenderer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace zh::sim {

// The part of the board's state the camera follows.
struct MicroscopeState {
    double focusMm = 2.0;
    double scanMm = 0.0;
    double panMm = 0.0;
    bool mirrorIn = true;                   // low magnification (2x); out: high (10x)
    std::array<int32_t, 9> ringLevels = {}; // groups 1 to 8 at their index
    std::array<int32_t, 3> axialLevels = {}; // channels 1 and 2 at their index
};
bool operator==(const MicroscopeState& a, const MicroscopeState& b);
inline bool operator!=(const MicroscopeState& a, const MicroscopeState& b) { return !(a == b); }

// Marks on the end face, placed in micrometres from the centre of their
// fibre (x to the right, y down), so that they keep their place and size at
// either magnification. Fibres are numbered from 1, row after row, each row
// from the left (the single fibre is fibre 1).
struct FaceParticle {
    double xUm = 0, yUm = 0;
    double diameterUm = 5;
    double grey = 30;
    int fibre = 1;
};
struct FaceScratch {
    double x1Um = 0, y1Um = 0, x2Um = 0, y2Um = 0;
    double widthUm = 1.5;
    double grey = 200;
    int fibre = 1;
};

// A multi-fibre ferrule: rows x columns fibres around the ferrule's centre,
// the rows along x (the pan axis), and two guide holes on the line of the
// rows, left and right of the fibres. No fibres: the single-fibre connector.
struct FibreArray {
    int rows = 0, columns = 0;
    double pitchUm = 250;      // between neighbours of a row (along x)
    double rowPitchUm = 0;     // between rows (along y)
    double pinDistanceMm = 4.6; // between the guide holes' centres
    double pinHoleUm = 700;    // guide hole diameter
    int count() const { return rows > 0 && columns > 0 ? rows * columns : 0; }
    // The centre of fibre n (from 1) in micrometres from the ferrule's centre.
    double xUm(int n) const { return ((n - 1) % columns - (columns - 1) * 0.5) * pitchUm; }
    double yUm(int n) const { return ((n - 1) / columns - (rows - 1) * 0.5) * rowPitchUm; }
};
bool operator==(const FibreArray& a, const FibreArray& b);
bool operator==(const FaceParticle& a, const FaceParticle& b);
bool operator==(const FaceScratch& a, const FaceScratch& b);

struct MicroscopeOptions {
    // Focus axis position (mm) at which the end face is sharp.
    double bestFocusMm = 2.137;
    // Object scale of the sensor's pixels at high and low magnification.
    double highMagNmPerPixel = 450;
    double lowMagNmPerPixel = 2250;
    // Blur sigma (pixels) added per mm of defocus at each magnification:
    // the low-magnification optics blur the same object distance over a
    // fifth of the pixels.
    double highMagBlurPxPerMm = 60;
    double lowMagBlurPxPerMm = 12;
    // The light at which the end face shows the grey values of its look
    // with the camera at the given exposure (us) and gain (dB): axial
    // channel 1 at high magnification, ring groups 1, 3, 5 and 7 at low
    // magnification (the autofocus run's own settings). Light adds up over
    // channels and groups.
    double highMagLevel = 80, highMagExposureUs = 800, highMagGainDb = 0;
    double lowMagLevel = 80, lowMagExposureUs = 5000, lowMagGainDb = 10;
    // Exposure (us) at which the camera shows a scene's grey values unchanged at 0 dB.
    double cameraReferenceExposureUs = 10000;
    // With followStage the end face moves with the stage: at the pan and scan
    // positions given here for a magnification it lies in the middle of the
    // sensor, and every mm of pan (scan) away from them moves it by 1 mm at
    // the object's scale along x (y). Without it the end face stays in the
    // middle wherever the stage stands.
    bool followStage = false;
    double highMagPanMm = 0, highMagScanMm = 0;
    double lowMagPanMm = 0, lowMagScanMm = 0;
    // The connector: a single fibre unless the array has fibres; with
    // followStage the centre positions are those of the array's centre.
    FibreArray array;
    // Particles and scratches on the end face (none by default).
    std::vector<FaceParticle> particles;
    std::vector<FaceScratch> scratches;
};
bool operator==(const MicroscopeOptions& a, const MicroscopeOptions& b);

// The scene on the full sensor (camera crop, binning and brightness are the
// camera's). seed varies the sensor noise from frame to frame.
Scene microscopeScene(const MicroscopeState& state, const MicroscopeOptions& options, int sensorWidth,
                      int sensorHeight, uint32_t seed = 1);

} // namespace zh::sim
