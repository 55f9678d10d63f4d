// Synthetic end-face images: a ferrule with fibres (cladding and core),
// guide holes, particles and scratches, drawn at a given scale with the blur
// of the optics and of a focus error, the brightness of an exposure and gain,
// and noise from a fixed seed. Tests draw their fixtures with it, and the
// simulated camera draws its frames with it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zh::sim {

struct SceneFibre {
    double x = 0, y = 0;        // centre, pixels
    double claddingUm = 125.0;  // cladding diameter
    double coreUm = 9.0;        // core diameter (0: no core drawn)
    double claddingGrey = 170;  // grey values before brightness
    double coreGrey = 185;
};

struct SceneHole {
    double x = 0, y = 0;   // centre, pixels
    double diameterUm = 700;
    double grey = 25;
};

// A rectangle of uniform grey, centred on (x, y) pixels: the body of a
// multi-fibre ferrule in its housing.
struct SceneBlock {
    double x = 0, y = 0;          // centre, pixels
    double width = 0, height = 0; // pixels
    double grey = 150;
};

// A disc or an ellipse of uniform grey (dark dirt, bright chips).
struct SceneParticle {
    double x = 0, y = 0;   // centre, pixels
    double diameterUm = 5;
    double grey = 60;
    double aspect = 1.0;   // long axis / short axis; diameterUm is the long axis
    double angleDeg = 0;   // direction of the long axis
};

// A straight band from (x1, y1) to (x2, y2) with round ends.
struct SceneScratch {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // pixels
    double widthPx = 3;
    double grey = 220;
};

struct Scene {
    int width = 2048;
    int height = 1536;
    double nmPerPixel = 450;
    double ferruleGrey = 95;
    // A dark ring of epoxy around each cladding (0: none).
    double epoxyRingUm = 0;
    double epoxyGrey = 50;
    std::vector<SceneBlock> blocks; // drawn first, under everything else
    std::vector<SceneFibre> fibres;
    std::vector<SceneHole> holes;
    std::vector<SceneParticle> particles;
    std::vector<SceneScratch> scratches;

    double opticsBlurPx = 0.8;  // Gaussian sigma at best focus
    double defocusMm = 0;       // distance of the focus axis from best focus
    double blurPxPerMm = 60;    // sigma added per mm of defocus
    double brightness = 1.0;    // factor of exposure and gain on every grey value
    double noiseSigma = 1.5;    // grey levels
    uint32_t seed = 1;

    double umToPx(double um) const { return um * 1000.0 / nmPerPixel; }
    double pxToUm(double px) const { return px * nmPerPixel / 1000.0; }
    // Total blur sigma (pixels) of the optics and the focus error.
    double blurSigmaPx() const;
};

// Equal scenes render equal pictures (every field is compared; a new field
// belongs here too).
bool operator==(const SceneFibre& a, const SceneFibre& b);
bool operator==(const SceneHole& a, const SceneHole& b);
bool operator==(const SceneBlock& a, const SceneBlock& b);
bool operator==(const SceneParticle& a, const SceneParticle& b);
bool operator==(const SceneScratch& a, const SceneScratch& b);
bool operator==(const Scene& a, const Scene& b);
inline bool operator!=(const Scene& a, const Scene& b) { return !(a == b); }

// Renders width x height grey bytes, row after row.
std::vector<uint8_t> render(const Scene& scene);
// Renders into the caller's buffer with the given row stride (bytes).
void renderInto(const Scene& scene, uint8_t* dst, int stride);
// The scene's grey values blurred by sigmaPx (whatever its own focus), before
// brightness and noise, rounded to bytes: one plane of a focus stack.
std::vector<uint8_t> renderGreys(const Scene& scene, double sigmaPx);

// Adds cols x rows fibres centred on (cx, cy) pixels, pitch in micrometres,
// rows turned by angleRad; returns the index of the first fibre added.
size_t addFibreArray(Scene& scene, int cols, int rows, double pitchUm, double cx, double cy, double angleRad = 0,
                     const SceneFibre& prototype = SceneFibre());

// The low-magnification look of a single-fibre connector: the whole 2.5 mm
// ferrule, centred on (cx, cy) pixels, as a bright disc (grey 150) in the
// dark connector housing (grey 20), drawn under the fibres added after it.
void addWholeFerrule(Scene& scene, double cx, double cy);

// The low-magnification look of a multi-fibre connector: the ferrule's
// rectangular face, widthUm x heightUm centred on (cx, cy) pixels, bright
// (grey 150) in the connector's plastic housing, which, wide and close
// behind the face, scatters the ring light nearly as much (grey 140), under
// the face's guide holes and fibres.
void addMultiFibreFerrule(Scene& scene, double cx, double cy, double widthUm, double heightUm);

// The brightness factor of an exposure (us) and gain (dB) relative to a
// reference exposure at 0 dB.
double brightnessFor(double exposureUs, double gainDb, double referenceExposureUs);

} // namespace zh::sim
