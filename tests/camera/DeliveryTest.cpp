// Frame delivery in software-trigger mode (getImage) and hardware-trigger
// mode (the delivery thread), frame gaps and missed triggers.
#include "CameraFixture.h"

#include "ProcessPriority.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint64_t kSecond = 1000000000ull;

// What the frame callback saw; the callback is a plain function.
struct Frames {
    std::mutex lock;
    std::vector<int32_t> gaps;
    std::vector<std::thread::id> threads;
    int32_t width = 0, height = 0, bytes = 0;
    uint8_t centre = 0;

    void reset()
    {
        std::lock_guard<std::mutex> g(lock);
        gaps.clear();
        threads.clear();
    }
    size_t count()
    {
        std::lock_guard<std::mutex> g(lock);
        return gaps.size();
    }
} g_frames;

void onFrame(const uint8_t* image, int32_t width, int32_t height, int32_t bytes, int32_t gap)
{
    std::lock_guard<std::mutex> g(g_frames.lock);
    g_frames.gaps.push_back(gap);
    g_frames.threads.push_back(std::this_thread::get_id());
    g_frames.width = width;
    g_frames.height = height;
    g_frames.bytes = bytes;
    g_frames.centre = image[static_cast<size_t>(height / 2) * width + width / 2];
}

bool waitForFrames(size_t n, int timeoutMs = 3000)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (g_frames.count() < n && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return g_frames.count() >= n;
}

class DeliveryFixture : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        g_frames.reset();
    }

    Camera* openCamera(const sim::DeviceConfig& device = sim::DeviceConfig())
    {
        EXPECT_TRUE(sim::setDevices({device}));
        Camera* c = open();
        EXPECT_NE(c, nullptr);
        return c;
    }
};

} // namespace

TEST_F(DeliveryFixture, GetImageCopiesTheTriggeredFrameAndCallsTheCallback)
{
    Camera* c = openCamera();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(startStream(c, false, onFrame), ZH_CAMERA_OK);
    EXPECT_EQ(sim::featureValue(kSerial, "TriggerSource"), "Software");
    std::vector<uint8_t> frame(3208 * 2200, 7);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(getImage(c, frame.data()), ZH_CAMERA_OK); // 0: within 500 ms of the trigger
    ASSERT_EQ(g_frames.count(), 3u);
    EXPECT_EQ(g_frames.threads[0], std::this_thread::get_id()); // inside getImage
    EXPECT_EQ(g_frames.width, 3208);
    EXPECT_EQ(g_frames.bytes, 3208 * 2200);
    EXPECT_EQ(frame[1100 * 3208 + 1604], g_frames.centre);
    EXPECT_GT(frame[1100 * 3208 + 1604], frame[20 * 3208 + 20] + 40); // fibre against ferrule
    EXPECT_EQ(sim::frameCounts(kSerial).exposed, 3u);

    // Without a callback only the copy; without a buffer only the callback.
    ASSERT_EQ(startStream(c, false, nullptr), ZH_CAMERA_OK);
    std::fill(frame.begin(), frame.end(), 0);
    ASSERT_EQ(getImage(c, frame.data()), ZH_CAMERA_OK);
    EXPECT_EQ(g_frames.count(), 3u);
    EXPECT_NE(frame[1100 * 3208 + 1604], 0);
    ASSERT_EQ(startStream(c, false, onFrame), ZH_CAMERA_OK);
    ASSERT_EQ(getImage(c, nullptr), ZH_CAMERA_OK);
    EXPECT_EQ(g_frames.count(), 4u);
    EXPECT_EQ(stopStream(c), ZH_CAMERA_OK);
}

// A trigger whose frame does not come within 500 ms gives 1; the late frame
// is not taken for the next trigger's frame.
TEST_F(DeliveryFixture, ABlockedTriggerGivesOneAndItsLateFrameIsNeverReturned)
{
    Camera* c = openCamera();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(startStream(c, false, onFrame), ZH_CAMERA_OK);
    std::vector<uint8_t> frame(3208 * 2200);
    // The late, bright frame comes before the next trigger (it is pending
    // then) or while it is fired (still on its way): either way it is dropped.
    const int pauses[] = {400, 0};
    size_t shots = 0;
    for (int pauseMs : pauses) {
        ASSERT_EQ(setExposureTime(c, 700000.0f), ZH_CAMERA_OK); // the frame takes 0.7 s
        const auto t0 = Clock::now();
        EXPECT_EQ(getImage(c, frame.data()), ZH_CAMERA_NO_FRAME) << pauseMs;
        EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(490));
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        ASSERT_EQ(setExposureTime(c, 2000.0f), ZH_CAMERA_OK);
        ASSERT_EQ(getImage(c, frame.data()), ZH_CAMERA_OK) << pauseMs;
        shots += 2;
        EXPECT_EQ(sim::frameCounts(kSerial).delivered, shots);
        // The frame of the second trigger: dim (2 ms), not the saturated 0.7 s one.
        EXPECT_LT(frame[20 * 3208 + 20], 40) << pauseMs;
    }
    EXPECT_EQ(logLinesWith("ZHCameraContainer::performImageAcquisition single shot timeout: 500").size(), 2u);
    EXPECT_EQ(g_frames.count(), 2u);
}

// getImage on a stream that is not started has no frame to give: an error,
// no copy and no auto-exposure step.
TEST_F(DeliveryFixture, GetImageOnAStoppedStreamIsAnError)
{
    Camera* c = openCamera();
    ASSERT_NE(c, nullptr);
    static int exposureReports = 0;
    ASSERT_EQ(setAutoExposure(c, true, 150, 1604, 1100, 62.5f, 70, 100, 450, [](float) { ++exposureReports; }),
              ZH_CAMERA_OK);
    EXPECT_EQ(stopStream(c), ZH_CAMERA_OK); // never started
    std::vector<uint8_t> frame(3208 * 2200, 9);
    EXPECT_EQ(getImage(c, frame.data()), ZH_CAMERA_NO_FRAME);
    ASSERT_EQ(startStream(c, false, onFrame), ZH_CAMERA_OK);
    ASSERT_EQ(stopStream(c), ZH_CAMERA_OK);
    EXPECT_EQ(getImage(c, frame.data()), ZH_CAMERA_NO_FRAME);
    EXPECT_EQ(frame[1100 * 3208 + 1604], 9);
    EXPECT_EQ(g_frames.count(), 0u);
    EXPECT_EQ(exposureReports, 0); // no auto-exposure step on the old buffer
    EXPECT_TRUE(c->acquisition->autoExposure);
    EXPECT_EQ(getImage(nullptr, frame.data()), ZH_CAMERA_INVALID_HANDLE);
}

// A callback runs under the camera's lock inside getImage: exports that
// need that lock refuse instead of deadlocking; the brightness writer works.
TEST_F(DeliveryFixture, ACallbackInsideGetImageCannotDeadlockTheCamera)
{
    static Camera* s_camera = nullptr;
    static int32_t s_width = 0, s_close = 0, s_brightness = -1;
    s_camera = openCamera();
    ASSERT_NE(s_camera, nullptr);
    ASSERT_EQ(startStream(s_camera, false,
                          [](const uint8_t*, int32_t, int32_t, int32_t, int32_t) {
                              s_width = getImageWidth(s_camera);
                              s_close = closeCamera(s_camera);
                              s_brightness = _internal_setBrightness(s_camera, 5000, 1.5);
                          }),
              ZH_CAMERA_OK);
    ASSERT_EQ(getImage(s_camera, nullptr), ZH_CAMERA_OK);
    EXPECT_EQ(s_width, -1);
    EXPECT_EQ(s_close, ZH_CAMERA_BUSY);
    EXPECT_EQ(s_brightness, 0);
    EXPECT_EQ(getExposureTime(s_camera), 5000.0f);
    EXPECT_EQ(ZHCameraContainer::instance().openCameras(), 1u);
}

TEST_F(DeliveryFixture, AFailedTriggerSourceOrStreamStartGivesFour)
{
    sim::DeviceConfig noSource;
    noSource.missingFeatures = {"TriggerSource"};
    Camera* c = openCamera(noSource);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(startStream(c, true, onFrame), ZH_CAMERA_SDK_FAILED);
    EXPECT_EQ(startStream(c, false, onFrame), ZH_CAMERA_SDK_FAILED);
    EXPECT_EQ(getCameraLastError(), ZH_CAMERA_LAST_CALL_FAILED);
    EXPECT_EQ(logLinesWith("ZHCameraContainer::startAquisitionERROR SVFeatureGetByName-TriggerSource-hw").size(), 1u);
    EXPECT_EQ(logLinesWith("ZHCameraContainer::startAquisitionERROR SVFeatureGetByName-TriggerSource -sw").size(),
              1u);
    ASSERT_EQ(closeCamera(c), ZH_CAMERA_OK);

    sim::DeviceConfig failing;
    failing.failStreamStart = true;
    c = openCamera(failing);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(startStream(c, true, onFrame), ZH_CAMERA_SDK_FAILED);
    EXPECT_EQ(ZHCameraContainer::instance().lastSdkCode(), SV_ERROR_IO);
    EXPECT_TRUE(c->acquisition->isStopped());
    EXPECT_EQ(c->h_AqThread, nullptr); // no delivery thread for a stream that did not start
    EXPECT_EQ(zh::platform::processPriorityRequests(), 0);
}

TEST_F(DeliveryFixture, HardwareTriggerDeliversEveryPulseOnTheDeliveryThreadWithFrameGaps)
{
    sim::DeviceConfig device;
    device.dropEveryNthFrame = 10; // every tenth frame is lost on the link
    Camera* c = openCamera(device);
    ASSERT_NE(c, nullptr);
    // The focus sweep's band of the sensor (height first: the offset must fit).
    ASSERT_EQ(setImageHeight(c, 752), ZH_CAMERA_OK);
    ASSERT_EQ(setImageOffsetY(c, 704), ZH_CAMERA_OK);
    ASSERT_EQ(startStream(c, true, onFrame), ZH_CAMERA_OK);
    ASSERT_EQ(startStream(c, true, onFrame), ZH_CAMERA_OK); // still one delivery thread
    EXPECT_EQ(sim::featureValue(kSerial, "TriggerSource"), "Line1");
    EXPECT_EQ(zh::platform::processPriorityRequests(), 2);

    // The first pulse draws the frame; the next ones find it drawn.
    const uint64_t t0 = 10 * kSecond;
    ASSERT_EQ(sim::fireLineTrigger(t0), 1);
    ASSERT_TRUE(waitForFrames(1));

    // Then a second of pulses at 130 Hz from a thread of their own, as the board gives them.
    // The time stamps are the board's; on a loaded machine the pulses wait for
    // the frame before them, so that the count shows the link's losses only.
    constexpr int kPulses = 130;
    constexpr uint64_t kPeriodNs = kSecond / 130;
    std::thread board([&] {
        auto next = Clock::now();
        for (int i = 1; i <= kPulses; ++i) {
            next += std::chrono::nanoseconds(kPeriodNs);
            std::this_thread::sleep_until(next);
            const size_t frameNumber = static_cast<size_t>(i); // frames 1..i drawn so far
            waitForFrames(frameNumber - frameNumber / 10, 2000);
            sim::fireLineTrigger(t0 + static_cast<uint64_t>(i) * kPeriodNs);
        }
    });
    board.join();
    // Frames 1 to 131; 10, 20, ... 130 are lost.
    constexpr size_t kDelivered = 131 - 13;
    ASSERT_TRUE(waitForFrames(kDelivered));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(stopStream(c), ZH_CAMERA_OK);
    EXPECT_EQ(c->h_AqThread, nullptr); // joined
    EXPECT_EQ(stopStream(c), ZH_CAMERA_OK);

    std::lock_guard<std::mutex> g(g_frames.lock);
    ASSERT_EQ(g_frames.gaps.size(), kDelivered);
    EXPECT_EQ(g_frames.height, 752);
    EXPECT_EQ(g_frames.gaps[0], 0); // the first frame, 10 s after time stamp 0
    size_t twos = 0;
    for (size_t i = 1; i < g_frames.gaps.size(); ++i) {
        EXPECT_TRUE(g_frames.gaps[i] == 1 || g_frames.gaps[i] == 2) << i << ": " << g_frames.gaps[i];
        twos += g_frames.gaps[i] == 2 ? 1 : 0;
    }
    EXPECT_EQ(twos, 13u);
    for (const auto& id : g_frames.threads)
        EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(DeliveryFixture, FrameGapsFollowFrameNumbersWithinHalfASecond)
{
    Camera* c = openCamera();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(setCropWindow(c, 0, 0, 640, 480), ZH_CAMERA_OK);
    ASSERT_EQ(startStream(c, true, onFrame), ZH_CAMERA_OK);
    // Time stamps (ns) of the pulses; the first is below 0.5 s, so its gap is
    // its frame number.
    const uint64_t stamps[] = {100000000, 200000000, 800000000, 900000000};
    for (uint64_t ts : stamps) {
        ASSERT_EQ(sim::fireLineTrigger(ts), 1);
        ASSERT_TRUE(waitForFrames(g_frames.count() + 1));
    }
    ASSERT_EQ(stopStream(c), ZH_CAMERA_OK);
    const std::vector<int32_t> expected = {1, 1, 0, 1};
    EXPECT_EQ(g_frames.gaps, expected);
}

TEST_F(DeliveryFixture, MissingPulsesAreCountedAndLoggedEveryFiftyWaits)
{
    Camera* c = openCamera();
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(startStream(c, true, onFrame), ZH_CAMERA_OK);
    std::this_thread::sleep_for(std::chrono::milliseconds(2700));
    EXPECT_GE(ZHCameraContainer::missedTriggers(), 50);
    ASSERT_EQ(stopStream(c), ZH_CAMERA_OK);
    const auto lines = logLinesWith("ZHCameraContainer::performImageAcquisition trigger shot missed: ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("missed: 50"), std::string::npos);
    EXPECT_EQ(g_frames.count(), 0u);
}
