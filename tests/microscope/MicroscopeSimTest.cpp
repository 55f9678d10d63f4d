// The camera stand-in following the board simulator: focus, magnification,
// lights and trigger pulses, in one process and over the loopback link; and
// the program zh-microscope-sim.
#include "ConnectorLayout.h"
#include "MicroscopeCoupling.h"
#include "MicroscopeLink.h"
#include "MicroscopeLinkServer.h"
#include "SimCamera.h"
#include "ZHCameraControl.h"
#include "ZHFocusControl.h"
#include "ZHMotorControl.h"

#include "Clock.h"
#include "Environment.h"
#include "TcpSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <cstdio>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace simcam = zh::sim::camera;
using zh::sim::MicroscopeOptions;

constexpr uint32_t kLoopback = 127u | (1u << 24);

// Frames of the hardware-triggered stream: the focus measure of each, and
// the frame-number step the library reports with it (0 for the first).
struct Frames {
    std::mutex lock;
    std::vector<float> measures;
    std::vector<int32_t> gaps;
} g_frames;

void onFrame(const uint8_t* image, int32_t width, int32_t height, int32_t, int32_t gap)
{
    const float m = getFocusMeasure(image, width, height);
    std::lock_guard<std::mutex> g(g_frames.lock);
    g_frames.measures.push_back(m);
    g_frames.gaps.push_back(gap);
}

size_t framesSeen()
{
    std::lock_guard<std::mutex> g(g_frames.lock);
    return g_frames.measures.size();
}

bool eventually(const std::function<bool()>& condition, int64_t timeoutMs = 3000)
{
    const int64_t end = zh::platform::monotonicMs() + timeoutMs;
    while (!condition()) {
        if (zh::platform::monotonicMs() > end)
            return false;
        zh::platform::sleepMs(5);
    }
    return true;
}

// The microscope as the program drives it: controller and camera opened
// through their libraries.
class Microscope : public ::testing::Test {
protected:
    void SetUp() override
    {
        zh::sim::BoardOptions o;
        o.timeScale = 20;
        board = std::make_unique<zh::sim::BoardSimulator>(o);
        ASSERT_TRUE(board->start(0));
        std::lock_guard<std::mutex> g(g_frames.lock);
        g_frames.measures.clear();
        g_frames.gaps.clear();
    }

    void TearDown() override
    {
        if (camera) {
            stopStream(camera);
            closeCamera(camera);
        }
        if (motor)
            closeConnection(motor);
        coupling.reset();
        link.reset();
        board.reset();
        zh::platform::unsetEnv(zh::sim::link::kPortVariable);
    }

    void openDevices()
    {
        motor = initializeMotorControl(kLoopback, board->port());
        ASSERT_NE(motor, nullptr);
        camera = initializeCamera("***");
        ASSERT_NE(camera, nullptr);
        // 640 x 480 about the fibre in the middle of the sensor.
        ASSERT_EQ(setImageWidth(camera, 640), 0);
        ASSERT_EQ(setImageHeight(camera, 480), 0);
        ASSERT_EQ(setImageOffsetX(camera, 1284), 0);
        ASSERT_EQ(setImageOffsetY(camera, 860), 0);
    }

    // One software-triggered frame of the current crop.
    std::vector<uint8_t> frame()
    {
        std::vector<uint8_t> px(static_cast<size_t>(getImageWidth(camera)) * getImageHeight(camera));
        EXPECT_EQ(startStream(camera, false, nullptr), 0);
        EXPECT_EQ(getImage(camera, px.data()), 0);
        EXPECT_EQ(stopStream(camera), 0);
        return px;
    }

    // Magnification, light and the camera settings that show the look.
    void lookAt(int magnification)
    {
        ASSERT_EQ(setMagnificationMirror(motor, magnification), 0);
        const bool low = magnification == ZH_MAGNIFICATION_LOW;
        for (uint32_t g : {1u, 3u, 5u, 7u})
            ASSERT_EQ(setRingLight(motor, g, low ? 80 : 0), 0);
        ASSERT_EQ(setAxialPWM(motor, 1, low ? 0 : 80), 0);
        ASSERT_EQ(setExposureTime(camera, low ? 5000.0f : 800.0f), 0);
        ASSERT_EQ(setGainDb(camera, low ? 10.0f : 0.0f), 0);
    }

    // Radius (px) of the cladding in a frame, 0 when none.
    float claddingRadius(float expected)
    {
        const std::vector<uint8_t> px = frame();
        float x = 0, y = 0;
        return getFastCladding(px.data(), getImageWidth(camera), getImageHeight(camera), expected, &x, &y);
    }

    // Mean grey of a ferrule patch in the frame's corner, away from the fibre.
    double ferruleGrey()
    {
        const std::vector<uint8_t> px = frame();
        const int width = getImageWidth(camera);
        double sum = 0;
        int n = 0;
        for (int y = 10; y < 60; ++y)
            for (int x = 10; x < 60; ++x, ++n)
                sum += px[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
        return sum / n;
    }

    std::unique_ptr<zh::sim::BoardSimulator> board;
    std::unique_ptr<zh::sim::MicroscopeCoupling> coupling;
    std::unique_ptr<zh::sim::MicroscopeLinkServer> link;
    CPangolixMotor* motor = nullptr;
    Camera* camera = nullptr;
};

} // namespace

TEST_F(Microscope, FramesFollowFocusMagnificationAndLight)
{
    coupling = std::make_unique<zh::sim::MicroscopeCoupling>(*board);
    openDevices();
    const MicroscopeOptions options;
    lookAt(ZH_MAGNIFICATION_HIGH);
    ASSERT_EQ(setFocusPosition(motor, static_cast<float>(options.bestFocusMm)), 0);
    // 125 um at 450 nm per pixel.
    EXPECT_NEAR(claddingRadius(138.9f), 138.9f, 3);
    EXPECT_NEAR(ferruleGrey(), 150, 3);
    ASSERT_EQ(setAxialPWM(motor, 1, 40), 0);
    EXPECT_NEAR(ferruleGrey(), 75, 3);
    ASSERT_EQ(setAxialPWM(motor, 1, 80), 0);

    // Sharp at best focus, blurred away from it on either side.
    auto measureAt = [&](double mm) {
        EXPECT_EQ(setFocusPosition(motor, static_cast<float>(mm)), 0);
        const std::vector<uint8_t> px = frame();
        return getFocusMeasure(px.data(), getImageWidth(camera), getImageHeight(camera));
    };
    const float sharp = measureAt(options.bestFocusMm);
    EXPECT_LT(measureAt(options.bestFocusMm + 0.05), sharp * 0.97f);
    EXPECT_LT(measureAt(options.bestFocusMm - 0.05), sharp * 0.97f);

    // 125 um at 2250 nm per pixel under the ring light.
    lookAt(ZH_MAGNIFICATION_LOW);
    EXPECT_NEAR(claddingRadius(27.8f), 27.8f, 1.5);
    EXPECT_NEAR(ferruleGrey(), 150, 3);
}

TEST_F(Microscope, EndFaceFollowsTheStageOnlyWhenTheCentresAreGiven)
{
    MicroscopeOptions options;
    options.followStage = true;
    options.highMagPanMm = 35.0;
    options.highMagScanMm = 3.0;
    options.lowMagPanMm = 7.0;
    options.lowMagScanMm = 3.1;
    coupling = std::make_unique<zh::sim::MicroscopeCoupling>(*board, options);
    openDevices();
    auto claddingAt = [&](float expectedRadius, float* x, float* y) {
        const std::vector<uint8_t> px = frame();
        return getFastCladding(px.data(), getImageWidth(camera), getImageHeight(camera), expectedRadius, x, y);
    };
    float x = 0, y = 0;
    // Low magnification, 2250 nm per pixel: 0.1125 mm of pan right of the
    // centre and 0.045 mm of scan below it move the fibre 50 px right and
    // 20 px down in the 640 x 480 crop about the middle.
    lookAt(ZH_MAGNIFICATION_LOW);
    ASSERT_EQ(setPanPosition(motor, 7.1125f), 0);
    ASSERT_EQ(setScanPosition(motor, 3.145f), 0);
    ASSERT_GT(claddingAt(27.8f, &x, &y), 0.0f);
    EXPECT_NEAR(x, 320 + 50, 1.5);
    EXPECT_NEAR(y, 240 + 20, 1.5);
    // High magnification, 450 nm per pixel, the other centre: 0.036 mm of
    // pan left of it is 80 px left.
    lookAt(ZH_MAGNIFICATION_HIGH);
    ASSERT_EQ(setFocusPosition(motor, static_cast<float>(options.bestFocusMm)), 0);
    ASSERT_EQ(setPanPosition(motor, 34.964f), 0);
    ASSERT_EQ(setScanPosition(motor, 3.0f), 0);
    ASSERT_GT(claddingAt(138.9f, &x, &y), 0.0f);
    EXPECT_NEAR(x, 320 - 80, 2);
    EXPECT_NEAR(y, 240, 2);

    // Without the centres the fibre stays in the middle wherever the stage is.
    coupling.reset();
    coupling = std::make_unique<zh::sim::MicroscopeCoupling>(*board);
    ASSERT_GT(claddingAt(138.9f, &x, &y), 0.0f);
    EXPECT_NEAR(x, 320, 2);
    EXPECT_NEAR(y, 240, 2);
}

TEST_F(Microscope, TriggerPulsesExposeFramesAtTheirFocusPosition)
{
    // A board at the real pace: the camera draws every frame of the small
    // crop in time.
    board.reset();
    board = std::make_unique<zh::sim::BoardSimulator>();
    ASSERT_TRUE(board->start(0));
    coupling = std::make_unique<zh::sim::MicroscopeCoupling>(*board);
    openDevices();
    lookAt(ZH_MAGNIFICATION_HIGH);
    ASSERT_EQ(setFocusPosition(motor, 1.9f), 0);
    ASSERT_EQ(selectFocusSpeed(motor, 2.4f, 1), 0);
    ASSERT_EQ(startStream(camera, true, onFrame), 0);
    ASSERT_EQ(setTriggerFrequency(motor, 130), 0);
    ASSERT_EQ(setFocusPosition(motor, 2.4f), 0);
    ASSERT_EQ(setTriggerFrequency(motor, 0), 0);
    const uint64_t pulses = board->state().triggerPulses;
    ASSERT_GT(pulses, 20u);
    // Every pulse exposes a frame, and the camera hands each one on.
    EXPECT_TRUE(eventually([&] { return simcam::frameCounts("SIM32080001").delivered >= pulses; }));
    // The last of them reaches the callback, unless the library dropped it.
    (void)eventually([&] { return framesSeen() >= pulses; }, 500);
    ASSERT_EQ(stopStream(camera), 0);
    EXPECT_EQ(simcam::frameCounts("SIM32080001").exposed, pulses);

    std::vector<float> measures;
    std::vector<int32_t> gaps;
    {
        std::lock_guard<std::mutex> g(g_frames.lock);
        measures = g_frames.measures;
        gaps = g_frames.gaps;
    }
    // The library drops a frame that comes while the callback still runs
    // (a loaded machine can be that slow); the frame-number step it reports
    // places every frame seen at its own pulse.
    ASSERT_GT(measures.size(), pulses / 2);
    std::vector<uint64_t> pulseOf(measures.size(), 0);
    for (size_t j = 1; j < measures.size(); ++j) {
        ASSERT_GE(gaps[j], 1) << "frame " << j;
        pulseOf[j] = pulseOf[j - 1] + static_cast<uint64_t>(gaps[j]);
    }
    ASSERT_LT(pulseOf.back(), pulses);
    size_t best = 0;
    for (size_t j = 1; j < measures.size(); ++j)
        if (measures[j] > measures[best])
            best = j;
    // The sharpest frame is the one whose pulse came nearest best focus.
    const double at = 1.9 + getTriggerPosition(motor, static_cast<int>(pulseOf[best]));
    const double step = getTriggerPosition(motor, 2) - getTriggerPosition(motor, 1);
    EXPECT_NEAR(at, MicroscopeOptions().bestFocusMm, 1.5 * step);
}

TEST_F(Microscope, CameraInAnotherProcessFollowsOverTheLink)
{
    MicroscopeOptions options;
    options.bestFocusMm = 1.8;
    link = std::make_unique<zh::sim::MicroscopeLinkServer>(*board, options);
    ASSERT_TRUE(link->start(0));
    // The camera stand-in connects when the SDK is initialised.
    zh::platform::setEnv(zh::sim::link::kPortVariable, std::to_string(link->port()));
    openDevices();
    ASSERT_TRUE(link->waitForClients(1, 3000));
    lookAt(ZH_MAGNIFICATION_HIGH);
    ASSERT_EQ(setFocusPosition(motor, 1.8f), 0);
    // The state arrives within the link's few milliseconds.
    EXPECT_TRUE(eventually([&] { return std::fabs(claddingRadius(138.9f) - 138.9f) < 3; }));
    EXPECT_TRUE(eventually([&] { return std::fabs(ferruleGrey() - 150) < 3; }));
    lookAt(ZH_MAGNIFICATION_LOW);
    EXPECT_TRUE(eventually([&] { return std::fabs(claddingRadius(27.8f) - 27.8f) < 1.5; }));

    // Trigger pulses of the board expose frames.
    ASSERT_EQ(startStream(camera, true, onFrame), 0);
    ASSERT_EQ(setTriggerFrequency(motor, 50), 0);
    EXPECT_TRUE(eventually([&] { return framesSeen() >= 20; }));
    ASSERT_EQ(setTriggerFrequency(motor, 0), 0);
    ASSERT_EQ(stopStream(camera), 0);

    // Closing the camera (and with it the SDK) ends the link.
    ASSERT_EQ(closeCamera(camera), 0);
    camera = nullptr;
    EXPECT_TRUE(eventually([&] { return link->clients() == 0; }));
}

TEST(MicroscopeScene, MarksKeepTheirPlaceOnTheEndFaceAtEitherMagnification)
{
    MicroscopeOptions o;
    o.followStage = true;
    o.highMagPanMm = 10;
    o.lowMagPanMm = 5;
    o.particles = {{9, -4.5, 6, 30}};
    o.scratches = {{-45, 0, 45, 9, 2.25, 210}};
    zh::sim::MicroscopeState st;
    st.mirrorIn = false;
    st.panMm = 10.0045; // the fibre 10 px right of the middle at 450 nm per pixel
    zh::sim::Scene high = zh::sim::microscopeScene(st, o, 400, 300);
    ASSERT_EQ(high.particles.size(), 1u);
    ASSERT_EQ(high.scratches.size(), 1u);
    EXPECT_NEAR(high.particles[0].x, 210 + 20, 1e-6);
    EXPECT_NEAR(high.particles[0].y, 150 - 10, 1e-6);
    EXPECT_EQ(high.particles[0].diameterUm, 6);
    EXPECT_EQ(high.particles[0].grey, 30);
    EXPECT_NEAR(high.scratches[0].x1, 210 - 100, 1e-6);
    EXPECT_NEAR(high.scratches[0].y2, 150 + 20, 1e-6);
    EXPECT_NEAR(high.scratches[0].widthPx, 5, 1e-9);
    EXPECT_EQ(high.scratches[0].grey, 210);
    st.mirrorIn = true;
    st.panMm = 5;
    zh::sim::Scene low = zh::sim::microscopeScene(st, o, 400, 300);
    ASSERT_EQ(low.particles.size(), 1u);
    EXPECT_NEAR(low.particles[0].x, 200 + 4, 1e-6);
    EXPECT_NEAR(low.scratches[0].widthPx, 1, 1e-9);
    // Without marks the end face is clean.
    EXPECT_TRUE(zh::sim::microscopeScene(st, MicroscopeOptions{}, 400, 300).particles.empty());
}

TEST(MicroscopeScene, AFerruleFollowsTheStageWithItsGuideHolesAndMarksOnItsFibres)
{
    MicroscopeOptions o;
    o.array = {1, 12, 250, 0, 4.6, 700};
    o.followStage = true;
    o.highMagPanMm = 10;
    o.lowMagPanMm = 5;
    o.particles = {{10, 0, 6, 30, 5}, {0, 0, 6, 30, 13}};
    o.scratches = {{-20, 0, 20, 0, 1.5, 200, 12}};
    zh::sim::MicroscopeState st;
    st.panMm = 5;
    for (size_t g : {1, 3, 5, 7})
        st.ringLevels[g] = 80;
    const zh::sim::Scene low = zh::sim::microscopeScene(st, o, 3208, 2200);
    ASSERT_EQ(low.fibres.size(), 12u);
    for (int n = 1; n <= 12; ++n) {
        EXPECT_NEAR(low.fibres[size_t(n - 1)].x, 1604 + (n - 6.5) * 250 / 2.25, 1e-6) << n;
        EXPECT_EQ(low.fibres[size_t(n - 1)].y, 1100);
    }
    ASSERT_EQ(low.holes.size(), 2u);
    EXPECT_NEAR(low.holes[0].x, 1604 - 2300 / 2.25, 1e-6);
    EXPECT_NEAR(low.holes[1].x, 1604 + 2300 / 2.25, 1e-6);
    // The mark of fibre 13, which the ferrule does not have, is not drawn.
    ASSERT_EQ(low.particles.size(), 1u);
    EXPECT_NEAR(low.particles[0].x, low.fibres[4].x + 10 / 2.25, 1e-6);
    ASSERT_EQ(low.scratches.size(), 1u);
    EXPECT_NEAR(low.scratches[0].x2, low.fibres[11].x + 20 / 2.25, 1e-6);
    // The ferrule's face in its housing, the dark guide holes on it.
    zh::sim::Scene look = low;
    look.brightness = 1; // the camera's exposure and gain
    const std::vector<uint8_t> picture = zh::sim::render(look);
    const auto grey = [&](double x, double y) { return int(picture[size_t(y) * 3208 + size_t(x)]); };
    EXPECT_NEAR(grey(low.holes[0].x, 1100), 25, 8);
    EXPECT_NEAR(grey(1604, 1100), 150, 8);
    EXPECT_NEAR(grey(low.fibres[0].x, 1100), 90, 8);
    EXPECT_NEAR(grey(20, 20), 140, 4);

    // At high magnification three pitches right of the array's centre the
    // view shows fibres 1 to 6, the marked fifth among them.
    st.mirrorIn = false;
    st.panMm = 10.75;
    const zh::sim::Scene high = zh::sim::microscopeScene(st, o, 3208, 2200);
    const double radius = high.umToPx(62.5);
    for (int n = 1; n <= 12; ++n) {
        const double x = high.fibres[size_t(n - 1)].x;
        EXPECT_EQ(x - radius > 0 && x + radius < 3208, n <= 6) << n;
    }
    EXPECT_NEAR(high.particles[0].x, high.fibres[4].x + 10 / 0.45, 1e-6);
    EXPECT_TRUE(high.blocks.empty());

    // The single fibre stays the default, and takes marks of fibre 1 only.
    o.array = {};
    const zh::sim::Scene single = zh::sim::microscopeScene(st, o, 3208, 2200);
    EXPECT_EQ(single.fibres.size(), 1u);
    EXPECT_TRUE(single.holes.empty() && single.particles.empty() && single.scratches.empty());
}

TEST(MicroscopeScene, ConnectorLayoutFilesOfTheProgramFolder)
{
    zh::sim::FibreArray array;
    std::string error;
    // The demo's 12-fibre layout: its vertical spacing is the pitch along
    // the row, the distance the program's plan steps the pan by.
    ASSERT_TRUE(zh::sim::readConnectorLayout(PROGRAM_FOLDER "/config/mpo12.json", &array, &error)) << error;
    EXPECT_EQ(array, (zh::sim::FibreArray{1, 12, 250, 0, 4.6, 700}));
    const auto layout = [](const std::string& text) {
        std::ofstream("layout.json") << text;
        return std::string("layout.json");
    };
    for (const std::string& bad :
         {std::string("{}"), std::string("not json"),
          std::string(R"({"MPO_DUT": {"rows": 1, "columns": 0, "Fibers": {"vSpacingUM": 250}, "Pins": )"
                      R"({"PinHoleDiameterUM": 700, "PinDistanceMM": 4.6}}})"),
          std::string(R"({"MPO_DUT": {"rows": 1, "columns": 12, "Fibers": {"hSpacingUM": 250, "vSpacingUM": 0}, )"
                      R"("Pins": {"PinHoleDiameterUM": 700, "PinDistanceMM": 4.6}}})"),
          std::string(R"({"MPO_DUT": {"rows": 1, "columns": 24, "Fibers": {"vSpacingUM": 250}, "Pins": )"
                      R"({"PinHoleDiameterUM": 700, "PinDistanceMM": 4.6}}})"),
          std::string(R"({"MPO_DUT": {"rows": 2, "columns": 12, "Fibers": {"vSpacingUM": 250}, "Pins": )"
                      R"({"PinHoleDiameterUM": 700, "PinDistanceMM": 4.6}}})")}) {
        error.clear();
        EXPECT_FALSE(zh::sim::readConnectorLayout(layout(bad), &array, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    EXPECT_FALSE(zh::sim::readConnectorLayout("missing.json", &array, &error));
    EXPECT_EQ(array, (zh::sim::FibreArray{1, 12, 250, 0, 4.6, 700})) << "a refused file changed the array";
}

TEST(MicroscopeProgram, RefusesALayoutItCannotShowAndMarksOnFibresTheFerruleLacks)
{
    const std::string program = std::string(std::getenv("ZH_BIN_DIR")) + "/zh-microscope-sim";
    const std::string layout = PROGRAM_FOLDER "/config/mpo12.json";
    std::ofstream("bad-layout.json") << R"({"MPO_DUT": {"rows": 1, "columns": 0}})";
    for (const std::string& args :
         {std::string("--layout missing.json"), std::string("--layout bad-layout.json"),
          "--layout " + layout + " --particle 13:0,0,5", "--layout " + layout + " --scratch 0:0,0,5,5",
          std::string("--particle 2:0,0,5"), std::string("--particle x:0,0,5")}) {
        // Refused before it listens: with free ports it would run on.
        const int status = std::system((program + " --port 0 --link-port 0 " + args + " > out.txt 2>&1").c_str());
        ASSERT_TRUE(WIFEXITED(status)) << args;
        EXPECT_EQ(WEXITSTATUS(status), 2) << args;
        std::ifstream out("out.txt");
        const std::string text((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("zh-microscope-sim"), std::string::npos) << args << ": " << text;
    }
}

TEST(MicroscopeLink, LinesReadBackAsWritten)
{
    zh::sim::MicroscopeState s;
    s.focusMm = 2.125;
    s.scanMm = 3.0625;
    s.panMm = 35.25;
    s.mirrorIn = false;
    s.ringLevels[3] = 40;
    s.axialLevels[1] = 80;
    zh::sim::link::Message m = zh::sim::link::parseLine(zh::sim::link::stateLine(s));
    ASSERT_EQ(m.kind, zh::sim::link::Message::Kind::State);
    EXPECT_EQ(m.state, s);
    MicroscopeOptions o;
    o.bestFocusMm = 1.25;
    o.followStage = true;
    o.highMagPanMm = 35.5;
    o.lowMagScanMm = 3.25;
    m = zh::sim::link::parseLine(zh::sim::link::optionsLine(o));
    ASSERT_EQ(m.kind, zh::sim::link::Message::Kind::Options);
    EXPECT_EQ(m.options, o);
    // With marks on the end face, and with scratches only; on fibres of a
    // ferrule.
    o.array = {1, 12, 250, 0, 4.6, 700};
    o.particles = {{-10.5, 4, 6, 30, 5}, {40, -2.25, 5, 25}};
    o.scratches = {{-30, -30, 30, 20, 1.5, 210, 12}};
    m = zh::sim::link::parseLine(zh::sim::link::optionsLine(o));
    ASSERT_EQ(m.kind, zh::sim::link::Message::Kind::Options);
    EXPECT_EQ(m.options, o);
    o.particles.clear();
    m = zh::sim::link::parseLine(zh::sim::link::optionsLine(o));
    ASSERT_EQ(m.kind, zh::sim::link::Message::Kind::Options);
    EXPECT_EQ(m.options, o);
    const std::string plain = " 2.137 450 2250 60 12 80 800 0 80 5000 10 10000 0 0 0 0 0 0 0 250 0 4.6 700";
    for (const std::string& bad : {"SCENE" + plain + " 1 1 2 3 4", "SCENE" + plain + " 0 1 1 2 3 4 5 6",
                                  "SCENE" + plain + " 1.5 1 2 3 4 1 0", "SCENE" + plain + " -1 0",
                                  "SCENE" + plain + " 0 0 7", "SCENE" + plain + " 1 1 2 3 4 1.5 0",
                                  "SCENE" + plain.substr(0, plain.size() - 4),
                                  std::string("SCENE 2.137 450 2250 60 12 80 800 0 80 "
                                              "5000 10 10000 0 0 0 0 0 1.5 12 250 0 4.6 700")})
        EXPECT_EQ(zh::sim::link::parseLine(bad).kind, zh::sim::link::Message::Kind::Bad) << bad;
    m = zh::sim::link::parseLine(zh::sim::link::pulseLine(12345678901234ull, 0.5));
    ASSERT_EQ(m.kind, zh::sim::link::Message::Kind::Pulse);
    EXPECT_EQ(m.timestampNs, 12345678901234ull);
    EXPECT_EQ(m.focusMm, 0.5);
    for (const char* bad : {"", "PULSE", "PULSE x 1", "PULSE -5 1", "STATE 1 2", "SCENE 1,5 2 3", "HELLO 1",
                            "STATE 2 1 0 0 0 0 0 0 0 0 0 0"})
        EXPECT_EQ(zh::sim::link::parseLine(bad).kind, zh::sim::link::Message::Kind::Bad) << bad;
}

TEST(MicroscopeProgram, ServesTheBoardAndTheLinkUntilTerminated)
{
    const std::string program = std::string(std::getenv("ZH_BIN_DIR")) + "/zh-microscope-sim";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const char* argv[] = {program.c_str(), "--port", "0", "--link-port", "0", "--best-focus", "1.5",
                          "--fibre-centres", "35.5,3.0,7.5,3.25", "--particle", "-10,5,6", "--particle",
                          "40,0,5,25", "--scratch", "-30,-30,30,20", "--log", "board.log", nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FILE* text = fdopen(out[0], "r");
    char line[256] = {};
    ASSERT_NE(fgets(line, sizeof line, text), nullptr);
    int port = 0, linkPort = 0;
    ASSERT_EQ(std::sscanf(line, "zh-microscope-sim board on 127.0.0.1:%d, camera link on 127.0.0.1:%d", &port,
                          &linkPort),
              2)
        << line;

    CPangolixMotor* motor = initializeMotorControl(kLoopback, port);
    ASSERT_NE(motor, nullptr);
    EXPECT_NEAR(getFocusPosition(motor), 2.0f, 0.01);
    closeConnection(motor);

    zh::platform::TcpSocket client;
    ASSERT_EQ(client.connect("127.0.0.1", linkPort, 2000), 0);
    int err = 0;
    ASSERT_EQ(client.waitReadable(2000, &err), 1);
    char buf[512] = {};
    ASSERT_GT(client.receive(buf, sizeof buf - 1, &err), 0);
    const zh::sim::link::Message m = zh::sim::link::parseLine(std::string(buf).substr(0, std::string(buf).find('\n')));
    ASSERT_EQ(m.kind, zh::sim::link::Message::Kind::Options);
    EXPECT_EQ(m.options.bestFocusMm, 1.5);
    EXPECT_TRUE(m.options.followStage);
    EXPECT_EQ(m.options.highMagPanMm, 35.5);
    EXPECT_EQ(m.options.highMagScanMm, 3.0);
    EXPECT_EQ(m.options.lowMagPanMm, 7.5);
    EXPECT_EQ(m.options.lowMagScanMm, 3.25);
    const std::vector<zh::sim::FaceParticle> particles = {{-10, 5, 6, 30}, {40, 0, 5, 25}};
    EXPECT_EQ(m.options.particles, particles);
    const std::vector<zh::sim::FaceScratch> scratches = {{-30, -30, 30, 20, 1.5, 200}};
    EXPECT_EQ(m.options.scratches, scratches);

    // The log holds what the board received, already while it runs.
    std::ifstream logged("board.log");
    std::string first;
    ASSERT_TRUE(std::getline(logged, first));
    EXPECT_NE(first.find('?'), std::string::npos) << first;

    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    fclose(text);

    // A bad argument: the usage and exit code 2.
    const std::pair<const char*, const char*> badArguments[] = {
        {"--link-port", "70000"}, {"--fibre-centres", "35,3,7"}, {"--fibre-centres", "35,3,7,x"},
        {"--particle", "1,2"}, {"--particle", "1,2,0"}, {"--scratch", "1,2,3"}, {"--scratch", "1,2,3,4,-1"}};
    for (const auto& [option, value] : badArguments) {
        SCOPED_TRACE(std::string(option) + " " + value);
        const char* bad[] = {program.c_str(), option, value, nullptr};
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(bad), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_EQ(WEXITSTATUS(status), 2);
    }
}

namespace {

// zh-microscope-sim in a process of its own at the real pace (time scale 1);
// the camera stand-in of this process follows it over the link.
class MicroscopeProgram {
public:
    explicit MicroscopeProgram(double bestFocusMm)
    {
        const std::string program = std::string(std::getenv("ZH_BIN_DIR")) + "/zh-microscope-sim";
        const std::string best = std::to_string(bestFocusMm);
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const char* argv[] = {program.c_str(), "--port", "0", "--link-port", "0", "--best-focus", best.c_str(),
                              nullptr};
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        m_text = fdopen(out[0], "r");
        char line[256] = {};
        if (m_pid && fgets(line, sizeof line, m_text))
            std::sscanf(line, "zh-microscope-sim board on 127.0.0.1:%d, camera link on 127.0.0.1:%d", &port,
                        &linkPort);
        zh::platform::setEnv(zh::sim::link::kPortVariable, std::to_string(linkPort));
    }
    ~MicroscopeProgram()
    {
        zh::platform::unsetEnv(zh::sim::link::kPortVariable);
        if (m_pid) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
        }
        if (m_text)
            fclose(m_text);
    }

    int port = 0;
    int linkPort = 0;

private:
    pid_t m_pid = 0;
    FILE* m_text = nullptr;
};

struct RealPaceRun {
    int result = -1;
    ZH_FocusRequest request{0, 0.5f, 3.5f, -1, -1, 0};
};

// One run over the whole travel, the camera as the live view leaves it.
RealPaceRun focusOnProgram(const MicroscopeProgram& sim, int magnification)
{
    RealPaceRun run;
    ZHFocusModule* focus = initializeFocusControl(kLoopback, sim.port);
    Camera* camera = initializeCamera("***"); // the focus module's camera, shared
    EXPECT_NE(focus, nullptr);
    EXPECT_NE(camera, nullptr);
    if (focus && camera) {
        const bool low = magnification == ZH_MAGNIFICATION_LOW;
        EXPECT_EQ(setExposureTime(camera, low ? 5000.0f : 800.0f), 0);
        EXPECT_EQ(setGainDb(camera, low ? 10.0f : 0.0f), 0);
        // The link's options and state reach the stand-in within a few milliseconds.
        zh::platform::sleepMs(300);
        const zh::sim::camera::FrameCounts before = simcam::frameCounts("SIM32080001");
        run.result = low ? doFocusLowMag(focus, 0, &run.request) : doFocusHighMag(focus, 0, &run.request);
        const zh::sim::camera::FrameCounts after = simcam::frameCounts("SIM32080001");
        std::printf("%s magnification: result %d at %.4f mm, %llu frames exposed, %llu delivered\n",
                    low ? "low" : "high", run.result, run.request.resultPosition,
                    static_cast<unsigned long long>(after.exposed - before.exposed),
                    static_cast<unsigned long long>(after.delivered - before.delivered));
    }
    if (camera)
        closeCamera(camera);
    if (focus)
        closeFocusControl(focus);
    return run;
}

// Within this distance of best focus the low-magnification blur stays within
// 5 % of the sharpest picture's.
double lowMagTolerance()
{
    const MicroscopeOptions o;
    const double opticsBlurPx = zh::sim::microscopeScene({}, o, 16, 16).opticsBlurPx;
    return opticsBlurPx * std::sqrt(1.05 * 1.05 - 1) / o.lowMagBlurPxPerMm;
}

} // namespace

TEST(MicroscopeProgramFocus, RunsAtTheRealPaceEndAtBestFocus)
{
    for (double best : {1.3, 2.7}) {
        SCOPED_TRACE(best);
        const MicroscopeProgram sim(best);
        ASSERT_GT(sim.port, 0);
        const RealPaceRun high = focusOnProgram(sim, ZH_MAGNIFICATION_HIGH);
        EXPECT_EQ(high.result, 0);
        EXPECT_NEAR(high.request.resultPosition, best, 0.005);
        EXPECT_GT(high.request.resultMeasure, 0.0f);
        if (best == 1.3) {
            const RealPaceRun low = focusOnProgram(sim, ZH_MAGNIFICATION_LOW);
            EXPECT_EQ(low.result, 0);
            EXPECT_NEAR(low.request.resultPosition, best, lowMagTolerance());
        }
    }
}

TEST(MicroscopeProgramFocus, ARunThatLosesFramesEndsAtBestFocusOrFails)
{
    simcam::DeviceConfig lossy;
    lossy.dropEveryNthFrame = 3;
    ASSERT_TRUE(simcam::setDevices({lossy}));
    const MicroscopeProgram sim(1.7);
    ASSERT_GT(sim.port, 0);
    const RealPaceRun run = focusOnProgram(sim, ZH_MAGNIFICATION_HIGH);
    if (run.result == 0)
        EXPECT_NEAR(run.request.resultPosition, 1.7, 0.005);
    else
        EXPECT_EQ(run.result, ZH_FOCUS_FAILED);
    ASSERT_TRUE(simcam::setDevices({simcam::DeviceConfig()}));
}
