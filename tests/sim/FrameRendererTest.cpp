// The simulated camera's read-out of the scene: crop, binning, decimation,
// pixel size, exposure, and the one-frame cache.
#include "FrameRenderer.h"
#include "SimCamera.h"

#include <gtest/gtest.h>

using namespace zh::sim;
using namespace zh::sim::camera;

namespace {

Scene plainScene()
{
    Scene s = defaultScene(640, 480);
    s.noiseSigma = 0; // so that pictures of different crops can be compared
    return s;
}

// Reads the whole 640 by 480 scene at the reference exposure, so that grey values come out
// unscaled. Each test case changes only the fields it is about.
CameraState fullFrame()
{
    CameraState st;
    st.width = 640;
    st.height = 480;
    st.exposureUs = kReferenceExposureUs;
    return st;
}

} // namespace

TEST(FrameRenderer, ReadsOutTheSceneAsTheCameraStateSays)
{
    const Scene scene = plainScene();
    FrameRenderer full, other;
    // Kept as a copy from a renderer of its own; the pictures below come from the other renderer
    // and are compared with it.
    const std::vector<uint8_t> reference = full.frame(scene, fullFrame());
    ASSERT_EQ(reference.size(), 640u * 480u);
    auto at = [&](int x, int y) { return reference[static_cast<size_t>(y) * 640 + x]; };

    CameraState crop = fullFrame();
    crop.width = 200;
    crop.height = 100;
    crop.offsetX = 240;
    crop.offsetY = 200;
    const auto cropped = other.frame(scene, crop);
    ASSERT_EQ(cropped.size(), 200u * 100u);
    // Row 50, column 80 of the crop lies at 240 + 80 = 320 and 200 + 50 = 250 in the full frame.
    EXPECT_EQ(cropped[50 * 200 + 80], at(320, 250));

    CameraState decimated = fullFrame();
    decimated.width = 320;
    decimated.height = 240;
    decimated.subSampling = true;
    const auto sub = other.frame(scene, decimated);
    // Half the width and height cover the same scene, so pixel (160, 120) shows what the full
    // frame has at (320, 240).
    EXPECT_EQ(sub[120 * 320 + 160], at(320, 240));

    CameraState twelve = fullFrame();
    twelve.bpp12 = true;
    const auto wide = other.frame(scene, twelve);
    ASSERT_EQ(wide.size(), 640u * 480u * 2u);
    const size_t i = (240u * 640u + 320u) * 2u;
    // Twelve-bit pixels take two bytes, low byte first, and hold the 8-bit grey times 16. A grey
    // of 185 becomes 2960, stored as 0x90 and 0x0B.
    EXPECT_EQ(wide[i] | (wide[i + 1] << 8), at(320, 240) * 16);

    CameraState brighter = fullFrame();
    brighter.exposureUs = 2 * kReferenceExposureUs;
    const auto bright = other.frame(scene, brighter);
    // A dark spot is chosen on purpose: 95 doubles to 190, whereas a grey above 127 would run into
    // the limit of 255.
    EXPECT_NEAR(bright[10 * 640 + 10], 2 * at(10, 10), 1); // ferrule grey 95 doubles
}

TEST(FrameRenderer, RendersAgainOnlyWhenTheSceneOrTheStateChanges)
{
    FrameRenderer r;
    Scene scene = plainScene();
    r.frame(scene, fullFrame());
    r.frame(scene, fullFrame());
    // The second call had the same scene and state, so it was served without rendering.
    EXPECT_EQ(r.renders(), 1);
    // The scene is changed in place, so the renderer has to compare contents; the same object is
    // passed each time.
    scene.fibres[0].x += 1;
    r.frame(scene, fullFrame());
    EXPECT_EQ(r.renders(), 2);
    CameraState st = fullFrame();
    st.gainDb = 6;
    r.frame(scene, st);
    EXPECT_EQ(r.renders(), 3);
}
