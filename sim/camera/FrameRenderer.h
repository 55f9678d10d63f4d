// The simulated camera's optics and sensor read-out: the scene (in
// full-sensor pixels) cut to the camera's region, binned or subsampled,
// brightened by exposure and gain and written at its pixel size. The last
// frame is kept, so that frames of an unchanged scene and camera state cost
// one copy.
//
// Frames that differ only in focus, brightness and noise (a focus sweep, the
// live view while the focus moves) are drawn from a focus stack: the region
// blurred at a ladder of blur widths, drawn once when a second such frame at
// another focus comes, each frame then blending the two planes around its
// blur width and adding noise from a fixed table. A frame costs a few
// milliseconds instead of a full drawing.
#pragma once
#include "SceneRenderer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zh::sim::camera {

struct CameraState {
    int width = 0, height = 0;     // frame pixels
    int offsetX = 0, offsetY = 0;  // frame pixels
    int binH = 1, binV = 1;
    bool sumH = false, sumV = false; // binning adds instead of averaging
    bool subSampling = false;        // decimation: every second (binned) pixel
    bool bpp12 = false;              // two bytes per pixel, 12 significant bits
    double exposureUs = 0, gainDb = 0;

    int factorX() const { return binH * (subSampling ? 2 : 1); }
    int factorY() const { return binV * (subSampling ? 2 : 1); }
    int bytesPerPixel() const { return bpp12 ? 2 : 1; }
    size_t frameBytes() const
    {
        return static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(bytesPerPixel());
    }
    bool operator==(const CameraState& o) const;
    bool operator!=(const CameraState& o) const { return !(*this == o); }
};

// The planes of one region scene at rising blur widths (pixels).
struct FocusStack {
    Scene key; // the region scene without focus, brightness and noise
    std::vector<double> sigmas;
    std::vector<std::vector<uint8_t>> planes;
};

class FrameRenderer {
public:
    // The frame of the scene as the camera in the given state reads it out.
    const std::vector<uint8_t>& frame(const Scene& sensorScene, const CameraState& state);
    int renders() const { return m_renders; }
    // Frames drawn from a focus stack, and stacks drawn.
    int stackFrames() const { return m_stackFrames; }
    int stacks() const { return m_stacks; }

private:
    void drawDirect(const Scene& region, const CameraState& st);
    void drawFromStack(const Scene& region, const CameraState& st);

    bool m_valid = false;
    Scene m_scene;
    CameraState m_state;
    std::vector<uint8_t> m_frame;
    int m_renders = 0;
    // The key of the last frame drawn without a stack.
    bool m_keyValid = false;
    Scene m_lastKey;
    double m_lastDefocusMm = 0;
    std::unique_ptr<FocusStack> m_stack;
    int m_stackFrames = 0;
    int m_stacks = 0;
};

} // namespace zh::sim::camera
