// The focus handle over the simulated microscope: sharing the program's
// controller connection and camera, the registry, the overrides of the
// configuration file, the window and band at each magnification, and the
// devices restored after a run.
#include "FocusRegistry.h"
#include "FocusTestSupport.h"

#include "Clock.h"
#include "TcpSocket.h"
#include "ZHConfiguration.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <thread>

namespace {

void writeConfiguration(const std::string& text) { std::ofstream(ZHConfiguration::kFileName) << text; }

bool written(const std::string& write)
{
    for (const auto& w : simcam::featureWrites(kSerial))
        if (w == write)
            return true;
    return false;
}

// x, y, width and height.
using Rect = std::array<double, 4>;

Rect windowOf(const ZHFocusModule* m) { return {double(m->windowX), double(m->windowY), double(m->windowWidth), double(m->windowHeight)}; }

Rect regionOf(const FocusFrameState& st) { return {double(st.regionX), double(st.regionY), st.regionWidth, st.regionHeight}; }

// The camera's crop.
Rect cameraCrop()
{
    return {featureNumber("OffsetX"), featureNumber("OffsetY"), featureNumber("Width"), featureNumber("Height")};
}

class FocusModule : public MicroscopeRig {
protected:
    void TearDown() override
    {
        MicroscopeRig::TearDown();
        simcam::setDevices({simcam::DeviceConfig()});
        std::remove(ZHConfiguration::kFileName);
    }

    // One simulated camera with the given changes.
    static void cameraWith(int dropEveryNthFrame, std::vector<std::string> missing = {})
    {
        simcam::DeviceConfig c;
        c.dropEveryNthFrame = dropEveryNthFrame;
        c.missingFeatures = std::move(missing);
        ASSERT_TRUE(simcam::setDevices({c}));
    }

    // Waits until the board's log holds a line.
    bool waitForLine(const std::string& line, int64_t timeoutMs = 5000)
    {
        const int64_t end = zh::platform::monotonicMs() + timeoutMs;
        while (zh::platform::monotonicMs() < end) {
            for (const auto& l : board->commandLog())
                if (l == line)
                    return true;
            zh::platform::sleepMs(2);
        }
        return false;
    }
};

} // namespace

TEST_F(FocusModule, SharesTheProgramsConnectionAndCamera)
{
    CPangolixMotor* motor = openMotor();
    Camera* camera = openCamera();
    ASSERT_NE(motor, nullptr);
    ASSERT_NE(camera, nullptr);
    const int accepted = board->connectionsAccepted();
    board->clearCommandLog();

    ZHFocusModule* focus = openFocus();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus->motor, motor);
    EXPECT_EQ(focus->camera, camera);
    EXPECT_EQ(board->connectionsAccepted(), accepted);
    const auto log = board->commandLog();
    EXPECT_TRUE(linesStarting(log, "GET:MOTOR:PARAMS?").empty()) << "the board was set up again";
    // The construction's own commands: trigger off and the sweep's speed tables.
    EXPECT_EQ(linesStarting(log, "CAMERA:TRIGGER:SET? 0").size(), 1u);
    EXPECT_EQ(linesStarting(log, "MOTOR:TABLE:SET? 0 1100 0").size(), 1u);
    EXPECT_EQ(linesStarting(log, "MOTOR:TABLE:SET? 2 40 0").size(), 1u);
    // The camera is cropped to the whole sensor width and 2192 rows.
    EXPECT_EQ(featureNumber("Width"), 3208);
    EXPECT_EQ(featureNumber("Height"), 2192);
    EXPECT_EQ(focus->windowWidth, 3200);
    EXPECT_EQ(focus->windowHeight, 2192);

    // The focus library holds a camera reference of its own.
    EXPECT_EQ(closeCamera(camera), ZH_CAMERA_REFERENCES_REMAIN);
    EXPECT_EQ(simcam::stats().openDevices, 1);
    EXPECT_EQ(getImageWidth(camera), 3208);
    closeFocusControl(focus);
    EXPECT_EQ(simcam::stats().openDevices, 0);
    EXPECT_EQ(board->openConnections(), 1); // the program's reference keeps the connection
}

TEST_F(FocusModule, OneHandlePerAddressAndPort)
{
    EXPECT_STREQ(getFocusControlVersion(), "1.7.1.18");
    ZHFocusModule* a = initializeFocusControl(kLoopback, board->port());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(initializeFocusControl(kLoopback, board->port()), a);

    zh::sim::BoardSimulator other;
    ASSERT_TRUE(other.start(0));
    ZHFocusModule* b = initializeFocusControl(kLoopback, other.port());
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(b->camera, a->camera); // one camera for both boards

    EXPECT_STREQ(getDebugString(a), "");
    EXPECT_EQ(getFocusLastError(a), ZH_FOCUS_OK);
    EXPECT_EQ(closeFocusControl(a), 0);
    EXPECT_EQ(getFocusLastError(a), ZH_FOCUS_OK); // one reference left
    EXPECT_EQ(closeFocusControl(a), 0);
    EXPECT_EQ(getFocusLastError(a), ZH_FOCUS_INVALID_HANDLE);
    EXPECT_EQ(getDebugString(a), nullptr);
    EXPECT_EQ(getLastFocusMeasure(a), 0.0f);
    EXPECT_EQ(setFocusROI(a, 1, 2, 3, 4), ZH_FOCUS_INVALID_HANDLE);
    ZH_FocusRequest request{};
    EXPECT_EQ(doFocusHighMag(a, 0, &request), ZH_FOCUS_INVALID_HANDLE);
    EXPECT_EQ(closeFocusControl(a), 0);
    EXPECT_EQ(closeFocusControl(nullptr), 0);
    int never = 0;
    EXPECT_EQ(closeFocusControl(reinterpret_cast<ZHFocusModule*>(&never)), 0);
    EXPECT_EQ(getFocusLastError(nullptr), ZH_FOCUS_INVALID_HANDLE);
    // A run needs a request: nothing moves without one.
    board->clearCommandLog();
    EXPECT_EQ(doFocusLowMag(b, 0, nullptr), ZH_FOCUS_INVALID_HANDLE);
    EXPECT_TRUE(board->commandLog().empty());
    EXPECT_EQ(closeFocusControl(b), 0);
    EXPECT_TRUE(other.waitForOpenConnections(0, 2000));
}

TEST_F(FocusModule, NoModuleWithoutBoardOrCamera)
{
    int port;
    {
        zh::platform::TcpListener l;
        ASSERT_EQ(l.listen("127.0.0.1", 0), 0);
        port = l.port();
    }
    EXPECT_EQ(initializeFocusControl(kLoopback, port), nullptr);

    ASSERT_TRUE(simcam::setDevices({}));
    EXPECT_EQ(initializeFocusControl(kLoopback, board->port()), nullptr);
    // The controller connection the construction opened is closed again.
    EXPECT_TRUE(board->waitForOpenConnections(0, 2000));
    EXPECT_EQ(board->connectionsAccepted(), 1);
}

TEST_F(FocusModule, OverridesOfTheConfigurationFile)
{
    ZHFocusModule* focus = openFocus();
    ASSERT_NE(focus, nullptr);
    struct Case {
        const char* text;
        float exposure, gain, light;
    } cases[] = {
        {"[log]\nflags=info\n", -1, -1, -1},
        {"[autofocus]\nexp_over=9000\ngain_over=30\nlight_over=150\n", 7000, 20, 100},
        {"[autofocus]\nexp_over=-3\ngain_over=2.5\n", -1, 2.5f, -1},
        {"[AutoFocus]\nexp_over=250us\ngain_over=abc\nlight_over=0\n", 250, -1, 0},
    };
    for (const Case& c : cases) {
        writeConfiguration(c.text);
        focus->readAutofocusOverrides(ZHConfiguration());
        EXPECT_EQ(focus->exposureOverride, c.exposure) << c.text;
        EXPECT_EQ(focus->gainOverride, c.gain) << c.text;
        EXPECT_EQ(focus->lightOverride, c.light) << c.text;
    }
    // light_over = 0: the lights are out during the run, and back after it.
    ASSERT_EQ(setAxialPWM(focus->motor, 1, 35), 0);
    focus->initFocus(ZH_MAGNIFICATION_HIGH, 0);
    EXPECT_EQ(board->state().axialLevels[1], 0);
    EXPECT_EQ(featureNumber("ExposureTime"), 250);
    focus->deinitFocus(ZH_MAGNIFICATION_HIGH);
    EXPECT_EQ(board->state().axialLevels[1], 35);
}

TEST_F(FocusModule, ExposureAndGainOfEachMode)
{
    ZHFocusModule* focus = openFocus();
    ASSERT_NE(focus, nullptr);
    struct Case {
        int magnification, mode;
        double exposure, gain;
    } cases[] = {
        {ZH_MAGNIFICATION_LOW, 2048, 7000, 20 * std::log10(11250.0 / 7000)},
        {ZH_MAGNIFICATION_LOW, 4096, 7000, 20 * std::log10(5.0)},
        {ZH_MAGNIFICATION_LOW, 1024, 5000, 0},
        {ZH_MAGNIFICATION_LOW, 2, 6000, 15},
        {ZH_MAGNIFICATION_LOW, 1, 5000, 10},
        {ZH_MAGNIFICATION_HIGH, 0, 800, 0},
        {ZH_MAGNIFICATION_HIGH, 2, 1500, 2},
        {ZH_MAGNIFICATION_HIGH, 2048, 235, 0},
        {ZH_MAGNIFICATION_HIGH, 7, 800, 0},
    };
    for (const Case& c : cases) {
        focus->initFocus(c.magnification, c.mode);
        EXPECT_NEAR(featureNumber("ExposureTime"), c.exposure, 1e-3) << c.magnification << " " << c.mode;
        EXPECT_NEAR(featureNumber("Gain"), c.gain, 1e-4) << c.magnification << " " << c.mode;
        EXPECT_EQ(featureNumber("AcquisitionFrameRate"), 130);
        focus->deinitFocus(c.magnification);
    }
}

// The fine pass runs at the camera's exposure limited to 7000 us; the lost
// factor goes into the gain, which is in dB: 20 log10 of the factor.
TEST_F(FocusModule, FinePassBrightnessMovesLostExposureIntoGain)
{
    ZHFocusModule* focus = openFocus();
    ASSERT_NE(focus, nullptr);
    const FocusFrameState& st = focusFrameState();
    struct Case {
        float exposure, gain;
        float fineExposure, fineGain;
    } cases[] = {
        {5000, 2, 5000, 2},
        {14000, 1, 7000, 1 + 20 * std::log10(2.0f)},
        {700000, 5, 7000, 20}, // capped at the largest gain
    };
    for (const Case& c : cases) {
        ASSERT_EQ(setExposureTime(focus->camera, c.exposure), 0);
        ASSERT_EQ(setGainDb(focus->camera, c.gain), 0);
        focus->initFocus(ZH_MAGNIFICATION_HIGH, 0);
        EXPECT_FLOAT_EQ(st.exposure, c.fineExposure) << c.exposure;
        EXPECT_NEAR(st.gain, c.fineGain, 1e-4) << c.exposure;
        focus->deinitFocus(ZH_MAGNIFICATION_HIGH);
    }
}

TEST_F(FocusModule, WindowAndBandAtHighMagnification)
{
    ZHFocusModule* focus = openFocus();
    ASSERT_NE(focus, nullptr);
    const FocusFrameState& st = focusFrameState();
    focus->initFocus(ZH_MAGNIFICATION_HIGH, 0);
    EXPECT_NEAR(focus->roiWidthPercent, 23.70, 0.005);
    EXPECT_NEAR(focus->roiHeightPercent, 34.56, 0.005);
    EXPECT_EQ(focus->roiXPercent, -1);
    EXPECT_EQ(focus->roiYPercent, -1);
    EXPECT_EQ(windowOf(focus), (Rect{1216, 704, 752, 752}));
    // A full-width band about the window (its offset is written after the
    // height that makes room for it); the region lies in the band.
    EXPECT_EQ(cameraCrop(), (Rect{0, 704, 3208, 752}));
    EXPECT_EQ(simcam::featureValue(kSerial, "SensorReadoutMode"), "Normal");
    EXPECT_EQ(regionOf(st), (Rect{1223, 0, 752, 752}));
    EXPECT_NEAR(st.expectedDiameterPx, 277.8, 0.05);
    EXPECT_EQ(st.threshold, 15);
    EXPECT_FALSE(st.found);
    focus->deinitFocus(ZH_MAGNIFICATION_HIGH);
    EXPECT_EQ(cameraCrop(), (Rect{0, 0, 3208, 2192}));

    // The percentages stay: a low-magnification run then uses a 760 px
    // window, below the decimation threshold.
    focus->initFocus(ZH_MAGNIFICATION_LOW, 0);
    EXPECT_EQ(simcam::featureValue(kSerial, "SensorReadoutMode"), "Normal");
    EXPECT_EQ(focus->windowWidth, 752);
    EXPECT_NEAR(st.expectedDiameterPx, 55.56, 0.01);
    focus->deinitFocus(ZH_MAGNIFICATION_LOW);

    // Stored percentages: 150, -3, -40, 0 become 100, -1, 40, 0; at high
    // magnification the wide window is brought below 768 px and the zero
    // height grows to the 32 px minimum; x 100 % is pulled back to W - 1 - width.
    ASSERT_EQ(setFocusROI(focus, 150, -3, -40, 0), ZH_FOCUS_OK);
    EXPECT_EQ(focus->roiXPercent, 100);
    EXPECT_EQ(focus->roiYPercent, -1);
    EXPECT_EQ(focus->roiWidthPercent, 40);
    EXPECT_EQ(focus->roiHeightPercent, 0);
    focus->initFocus(ZH_MAGNIFICATION_HIGH, 0);
    EXPECT_EQ(focus->windowHeight, 32);
    EXPECT_EQ(st.regionX, 2446);
    EXPECT_EQ(focus->windowX, 2432);
    focus->deinitFocus(ZH_MAGNIFICATION_HIGH);
}

TEST_F(FocusModule, WindowAtLowMagnification)
{
    ZHFocusModule* focus = openFocus();
    ASSERT_NE(focus, nullptr);
    const FocusFrameState& st = focusFrameState();
    focus->initFocus(ZH_MAGNIFICATION_LOW, 0);
    EXPECT_EQ(windowOf(focus), (Rect{1456, 960, 256, 256}));
    EXPECT_EQ(cameraCrop(), (Rect{0, 960, 3208, 256}));
    EXPECT_EQ(regionOf(st), (Rect{1470, 0, 256, 256}));
    EXPECT_NEAR(st.expectedDiameterPx, 55.56, 0.01);
    focus->deinitFocus(ZH_MAGNIFICATION_LOW);

    // A window as wide as the sensor: the camera subsamples, the crop stays
    // as the camera has it and the region spans the subsampled frame.
    ASSERT_EQ(setFocusROI(focus, -1, -1, 100, -1), ZH_FOCUS_OK);
    simcam::clearFeatureWrites();
    focus->initFocus(ZH_MAGNIFICATION_LOW, 0);
    EXPECT_EQ(simcam::featureValue(kSerial, "SensorReadoutMode"), "SubSampling");
    for (const char* crop : {"Width=", "Height=", "OffsetX=", "OffsetY="})
        for (const auto& w : simcam::featureWrites(kSerial))
            EXPECT_NE(w.rfind(crop, 0), 0u) << w;
    EXPECT_EQ(st.regionWidth, featureNumber("Width"));
    EXPECT_EQ(st.regionX, 0);
    EXPECT_NEAR(st.expectedDiameterPx, 27.78, 0.01);
    focus->deinitFocus(ZH_MAGNIFICATION_LOW);
    EXPECT_EQ(simcam::featureValue(kSerial, "SensorReadoutMode"), "Normal");
    EXPECT_EQ(cameraCrop(), (Rect{0, 0, 3208, 2192}));
}

TEST_F(FocusModule, RunsRestoreLightsCameraAndSpeedTable)
{
    CPangolixMotor* motor = openMotor();
    ZHFocusModule* focus = openFocus();
    ASSERT_NE(focus, nullptr);
    for (uint32_t g : {1u, 3u, 5u, 7u})
        ASSERT_EQ(setRingLight(motor, g, 30), 0);
    ASSERT_EQ(setAxialPWM(motor, 1, 15), 0);
    ASSERT_EQ(setFocusSpeedIndex(motor, 1), 0);
    Camera* camera = focus->camera;
    ASSERT_EQ(setImageHeight(camera, 1000), 0);
    ASSERT_EQ(setImageOffsetY(camera, 100), 0);
    ASSERT_EQ(setImageWidth(camera, 2000), 0);
    ASSERT_EQ(setExposureTime(camera, 1234), 0);
    ASSERT_EQ(setGainDb(camera, 3), 0);
    ASSERT_EQ(setMaxFrameRate(camera, 55), 0);
    auto cameraAsBefore = [&] {
        EXPECT_EQ(cameraCrop(), (Rect{0, 100, 2000, 1000}));
        EXPECT_EQ(featureNumber("ExposureTime"), 1234);
        EXPECT_EQ(featureNumber("Gain"), 3);
        EXPECT_EQ(featureNumber("AcquisitionFrameRate"), 55);
        EXPECT_EQ(simcam::featureValue(kSerial, "SensorReadoutMode"), "Normal");
    };
    const double scanBefore = board->state().axes[1].positionMm;
    const double panBefore = board->state().axes[2].positionMm;

    ZH_FocusRequest request{-1, 1.0f, 3.0f, -1, -1, 0};
    doFocusLowMag(focus, 0, &request);
    cameraAsBefore();
    for (size_t g : {1u, 3u, 5u, 7u})
        EXPECT_EQ(board->state().ringLevels[g], 30) << g;
    EXPECT_EQ(board->state().focusTable, 1);
    EXPECT_EQ(getFocusSpeedIndex(motor), 1);
    EXPECT_TRUE(board->state().mirrorIn);
    EXPECT_NEAR(board->state().axes[1].positionMm, scanBefore, 1e-3);
    EXPECT_NEAR(board->state().axes[2].positionMm, panBefore, 1e-3);
    EXPECT_FALSE(simcam::featureValue(kSerial, "TLParamsLocked") == "1") << "the stream was left running";

    // A scan position beyond the travel goes to its end; a negative pan stays.
    request = ZH_FocusRequest{-1, 1.0f, 3.0f, 1000, -1, 0};
    doFocusHighMag(focus, 0, &request);
    cameraAsBefore();
    EXPECT_EQ(board->state().axialLevels[1], 15);
    EXPECT_EQ(board->state().ringLevels[1], 30);
    EXPECT_FALSE(board->state().mirrorIn); // the mirror stays at the run's magnification
    EXPECT_EQ(board->state().focusTable, 1);
    EXPECT_NEAR(board->state().axes[1].positionMm, getScanRangeMax(motor), 0.01);
    EXPECT_NEAR(board->state().axes[2].positionMm, panBefore, 1e-3);
    EXPECT_NE(request.resultPosition, -1.0f);
}

TEST_F(FocusModule, PassesByWindowLength)
{
    ZHFocusModule* focus = openFocus();
    ASSERT_NE(focus, nullptr);
    struct Case {
        float start, stop;
        std::vector<int> tables;
    } cases[] = {
        {2.0f, 2.1f, {2}},
        {2.0f, 2.5f, {1, 2}},
        {0.5f, 3.5f, {0, 1, 2}},
        {4.0f, 5.0f, {2}}, // both beyond the travel: a window of no length
    };
    for (const Case& c : cases) {
        const int table = board->state().focusTable;
        board->clearCommandLog();
        ZH_FocusRequest request{-1, c.start, c.stop, -1, -1, 0};
        doFocusHighMag(focus, 0, &request);
        const Passes p = passesOf(board->commandLog(), table);
        EXPECT_EQ(p.tables, c.tables) << c.start << " to " << c.stop;
        EXPECT_TRUE(p.pairedOff);
    }
    EXPECT_NEAR(board->state().axes[0].positionMm, 3.5, 0.002);
}

TEST_F(FocusModule, DownwardSweepBacksOffAboveTheStart)
{
    ZHFocusModule* focus = openFocus();
    ASSERT_NE(focus, nullptr);
    const float fineStep = getFocusMinDistance(focus->motor, 2);
    ASSERT_GT(fineStep, 0.0f);
    // The board reports the focus position of every move's end: the axis
    // stands two fine steps above the start before the fine sweep.
    std::vector<double> ends;
    double last = board->state().axes[0].positionMm;
    std::atomic<bool> stop{false};
    std::thread watch([&] {
        while (!stop) {
            const double p = board->state().axes[0].positionMm;
            if (!board->state().axes[0].moving && std::fabs(p - last) > 1e-4) {
                ends.push_back(p);
                last = p;
            }
            zh::platform::sleepMs(1);
        }
    });
    ZH_FocusRequest request{-1, 2.10f, 2.05f, -1, -1, 0};
    doFocusHighMag(focus, 0, &request);
    stop = true;
    watch.join();
    ASSERT_GE(ends.size(), 3u);
    EXPECT_NEAR(ends[0], 2.10 + 2 * fineStep, 2e-4);
    EXPECT_NEAR(ends[1], 2.10, 2e-4);
    // The final position lies one fine step below the estimate, beyond it in the sweep's direction.
    EXPECT_LT(ends.back(), ends[ends.size() - 2]);
    EXPECT_NEAR(request.resultPosition, ends.back(), 2e-4);
}

TEST_F(FocusModule, TheFinalApproachComesFromTheSweepsStartSide)
{
    ZHFocusModule* focus = openFocus();
    ASSERT_NE(focus, nullptr);
    const float fine = getFocusMinDistance(focus->motor, 2);
    ASSERT_GT(fine, 0.0f);
    const double mmPerRadian = 1.0 / (2 * M_PI); // the focus pitch is 1 mm per turn
    for (bool upward : {true, false}) {
        SCOPED_TRACE(upward ? "upward" : "downward");
        board->clearCommandLog();
        // The window holds best focus (2.137 mm) well away from its ends, so
        // that the approach's first move is never one too small to be made.
        ZH_FocusRequest request{-1, upward ? 2.11f : 2.16f, upward ? 2.16f : 2.11f, -1, -1, 0};
        doFocusHighMag(focus, 0, &request);
        // The last focus move goes from two fine steps before the estimate
        // (on the sweep's start side) to one beyond it: three fine steps in
        // the sweep's direction.
        std::vector<double> moves;
        for (const std::string& line : linesStarting(board->commandLog(), "MOVE? ")) {
            double radians = 0;
            int axis = -1;
            if (std::sscanf(line.c_str(), "MOVE? %lf %d", &radians, &axis) == 2 && axis == 0)
                moves.push_back(radians * mmPerRadian);
        }
        ASSERT_GE(moves.size(), 3u);
        EXPECT_NEAR(moves.back(), (upward ? 3.0 : -3.0) * fine, 2e-4);
        EXPECT_NEAR(board->state().axes[0].positionMm, request.resultPosition, 2e-4);
    }
}

TEST_F(FocusModule, ScanAndPanTargetsAreLimitedToTheirRanges)
{
    ZHFocusModule* focus = openFocus();
    ASSERT_NE(focus, nullptr);
    // The controller library writes its clipping lines to standard output:
    // the process's own, caught in a file for the run.
    std::fflush(stdout);
    const int saved = dup(1);
    const int file = open("console.txt", O_CREAT | O_TRUNC | O_WRONLY, 0600);
    ASSERT_GE(file, 0);
    dup2(file, 1);
    ZH_FocusRequest request{-1, 2.05f, 2.10f, 1000.0f, 1000.0f, 0};
    doFocusHighMag(focus, 0, &request);
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    close(file);
    std::ifstream in("console.txt");
    const std::string console((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The run asked for the range ends themselves: the controller library
    // had nothing to clip.
    EXPECT_NEAR(board->state().axes[1].positionMm, getScanRangeMax(focus->motor), 1e-4);
    EXPECT_NEAR(board->state().axes[2].positionMm, getPanRangeMax(focus->motor), 1e-4);
    EXPECT_EQ(console.find("clipping"), std::string::npos) << console;
}

TEST_F(FocusModule, RunWithoutFramesFails)
{
    cameraWith(1); // every frame is lost
    ZHFocusModule* focus = openFocus();
    ASSERT_NE(focus, nullptr);
    ZH_FocusRequest request{-1, 1.0f, 3.0f, -1, -1, 0};
    EXPECT_EQ(doFocusHighMag(focus, 0, &request), ZH_FOCUS_FAILED);
    // The axis went to the middle of the window (and one fine step on).
    EXPECT_NEAR(request.resultPosition, 2.0f, 0.002);
    EXPECT_EQ(request.resultMeasure, 0.0f);

    // A single-frame measure without a frame reports no measure, not one
    // left from before.
    appendSamples(1, 42.0f);
    EXPECT_EQ(getLastFocusMeasure(focus), 0.0f);
}

TEST_F(FocusModule, AMoveTheControllerDoesNotMakeEndsTheSweep)
{
    CPangolixMotor* motor = openMotor();
    ZHFocusModule* focus = openFocus();
    ASSERT_NE(focus, nullptr);
    ASSERT_EQ(setFocusSpeedIndex(motor, 1), 0);
    ASSERT_EQ(setFocusPosition(motor, 2.0f), 0);
    board->clearCommandLog();
    // The run's first move, to the window's start, is refused and not made:
    // no pass is swept, no final approach is tried, and the run still
    // restores what it changed.
    board->addFault({zh::sim::FaultRule::Kind::Reply, "MOVE? ", 1, 0, "Move Error {tag}"});
    ZH_FocusRequest request{-1, 0.5f, 3.5f, -1, -1, 0};
    EXPECT_EQ(doFocusHighMag(focus, 0, &request), ZH_FOCUS_FAILED);
    const std::vector<std::string> log = board->commandLog();
    EXPECT_EQ(linesStarting(log, "MOVE? ").size(), 1u);
    EXPECT_TRUE(linesStarting(log, "CAMERA:TRIGGER:SET? 130").empty());
    EXPECT_TRUE(linesStarting(log, "GET:TRIGGER:POSITION?").empty());
    EXPECT_EQ(board->state().focusTable, 1);
    EXPECT_NEAR(board->state().axes[0].positionMm, 2.0, 0.002);
    EXPECT_FALSE(simcam::featureValue(kSerial, "TLParamsLocked") == "1") << "the stream was left running";
}

TEST_F(FocusModule, SingleFrameMeasureFollowsTheFocus)
{
    CPangolixMotor* motor = openMotor();
    ZHFocusModule* focus = openFocus();
    ASSERT_NE(focus, nullptr);
    // Before any run the measure uses the construction's brightness: exposure 1, gain 0.
    simcam::clearFeatureWrites();
    getLastFocusMeasure(focus);
    EXPECT_TRUE(written("ExposureTime=1"));
    EXPECT_EQ(featureNumber("ExposureTime"), 10000); // the camera's own again
    EXPECT_EQ(featureNumber("Height"), 2192);

    liveView(focus, ZH_MAGNIFICATION_HIGH);
    ZH_FocusRequest request{-1, 2.0f, 2.3f, -1, -1, 0};
    doFocusHighMag(focus, 0, &request);
    // The program's live view lights the end face again.
    ASSERT_EQ(setAxialPWM(motor, 1, 80), 0);
    const double best = zh::sim::MicroscopeOptions().bestFocusMm;
    ASSERT_EQ(setFocusPosition(motor, static_cast<float>(best)), 0);
    const float sharp = getLastFocusMeasure(focus);
    ASSERT_EQ(setFocusPosition(motor, static_cast<float>(best + 0.2)), 0);
    const float blurred = getLastFocusMeasure(focus);
    EXPECT_GT(sharp, 0.0f);
    EXPECT_LT(blurred, sharp * 0.95f);
    // The camera is as the program left it.
    EXPECT_EQ(featureNumber("ExposureTime"), 800);
    EXPECT_EQ(featureNumber("Height"), 2192);
    EXPECT_EQ(featureNumber("OffsetX"), 0);
}

TEST_F(FocusModule, CallsOnTheHandleWaitForTheRun)
{
    // A board at the real pace, so that the run lasts a while.
    startRig(1.0);
    ZHFocusModule* focus = openFocus();
    ASSERT_NE(focus, nullptr);
    auto runInBackground = [&](ZH_FocusRequest* request) {
        board->clearCommandLog();
        std::thread t([focus, request] { doFocusHighMag(focus, 0, request); });
        EXPECT_TRUE(waitForLine("SET:AXIAL:PWM? 1 80\r\n"));
        return t;
    };
    ZH_FocusRequest first{-1, 2.0f, 2.5f, -1, -1, 0};
    std::thread run = runInBackground(&first);
    EXPECT_EQ(getFocusLastError(focus), ZH_FOCUS_OK);
    EXPECT_NE(first.resultPosition, -1.0f) << "returned before the run ended";
    run.join();

    // The last close waits for the run, then closes the camera.
    ZH_FocusRequest second{-1, 2.0f, 2.5f, -1, -1, 0};
    run = runInBackground(&second);
    EXPECT_EQ(closeFocusControl(focus), 0);
    EXPECT_NE(second.resultPosition, -1.0f) << "closed before the run ended";
    EXPECT_EQ(getFocusLastError(focus), ZH_FOCUS_INVALID_HANDLE);
    EXPECT_EQ(simcam::stats().openDevices, 0);
    run.join();
}
