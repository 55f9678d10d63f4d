// The stream object: buffers, the acquisition thread and the one pending frame.
#include "CameraFixture.h"

#include <chrono>
#include <thread>

namespace {

constexpr uint64_t kSecond = 1000000000ull;

class AcquisitionFixture : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        camera = open();
        ASSERT_NE(camera, nullptr);
        // These tests start the stream object directly and not through startStream, which would
        // otherwise choose the trigger source, so the line input is selected here.
        setEnumFeature(camera, "TriggerSource", "Line1");
        // Borrowed from the camera: a test that closes and reopens the camera has to fetch this
        // pointer again.
        acq = camera->acquisition.get();
        // Drops the writes made by opening and by the trigger source above, so that the counts in
        // a test cover its own calls only.
        sim::clearFeatureWrites();
    }

    // Fires one pulse and waits for the frame to be pending.
    PendingFrame triggerAndWait(uint64_t timestamp)
    {
        // The checks are EXPECT because ASSERT needs a void function; after a failure the caller
        // goes on with a default PendingFrame. The caller releases the frame before the next
        // pulse, or the newer frame is dropped.
        EXPECT_EQ(sim::fireLineTrigger(timestamp), 1);
        EXPECT_TRUE(acq->hNewFrame.wait(2000));
        auto f = acq->pendingFrame();
        EXPECT_TRUE(f.has_value());
        return f.value_or(PendingFrame{});
    }

    // Counts exact matches only: a feature write reads "Name=value", a command "Name()".
    size_t writesOf(const std::string& write)
    {
        size_t n = 0;
        for (const auto& w : sim::featureWrites(kSerial))
            n += w == write ? 1 : 0;
        return n;
    }

    Camera* camera = nullptr;
    SVCamAcquisition* acq = nullptr;
};

} // namespace

TEST_F(AcquisitionFixture, FramesArriveOnTheAcquisitionThreadWithRisingNumbers)
{
    ASSERT_EQ(acq->AcquisitionStart(), 0);
    EXPECT_FALSE(acq->isStopped());
    EXPECT_EQ(acq->announcedBuffers(), 4u);
    EXPECT_EQ(sim::featureValue(kSerial, "TLParamsLocked"), "1");
    uint64_t previous = 0;
    for (int i = 0; i < 5; ++i) {
        // Stamps in nanoseconds, 7.7 ms apart: 3.0000 s, 3.0077 s and so on up to 3.0308 s.
        const uint64_t ts = 3 * kSecond + static_cast<uint64_t>(i) * 7700000ull;
        const PendingFrame f = triggerAndWait(ts);
        EXPECT_GT(f.frameNumber, previous);
        previous = f.frameNumber;
        EXPECT_EQ(f.timestamp, ts);
        EXPECT_EQ(f.width, 3208);
        EXPECT_EQ(f.height, 2200);
        EXPECT_EQ(f.imageBytes, 3208u * 2200u);
        ASSERT_NE(f.pixels, nullptr);
        // The fibre in the middle is brighter than the ferrule at the corner.
        EXPECT_GT(f.pixels[1100 * 3208 + 1604], f.pixels[10 * 3208 + 10] + 40);
        // Released only after the pixels have been read. Left pending, this frame would cause the
        // next pulse's frame to be dropped.
        acq->releasePendingFrame();
    }
    // Five strictly rising numbers above 0 that end at 5 can only be 1, 2, 3, 4, 5, so no frame
    // was skipped.
    EXPECT_EQ(previous, 5u);
    acq->AcquisitionStop();
    EXPECT_TRUE(acq->isStopped());
    EXPECT_EQ(sim::featureValue(kSerial, "TLParamsLocked"), "0");
    EXPECT_EQ(writesOf("AcquisitionStart()"), 1u);
    EXPECT_EQ(writesOf("AcquisitionStop()"), 1u);
}

TEST_F(AcquisitionFixture, StartTwiceStartsOnceAndStopWithoutStartDoesNothing)
{
    acq->AcquisitionStop();
    EXPECT_TRUE(sim::featureWrites(kSerial).empty());
    ASSERT_EQ(acq->AcquisitionStart(), 0);
    ASSERT_EQ(acq->AcquisitionStart(), 0);
    EXPECT_EQ(writesOf("TLParamsLocked=1"), 1u);
    EXPECT_EQ(writesOf("AcquisitionStart()"), 1u);
    acq->AcquisitionStop();
    acq->AcquisitionStop();
    EXPECT_EQ(writesOf("AcquisitionStop()"), 1u);
}

TEST_F(AcquisitionFixture, WhileAFrameIsPendingNewerFramesAreDropped)
{
    ASSERT_EQ(acq->AcquisitionStart(), 0);
    const PendingFrame first = triggerAndWait(5 * kSecond);
    for (int i = 1; i <= 3; ++i)
        sim::fireLineTrigger(5 * kSecond + static_cast<uint64_t>(i) * 1000000ull);
    // A dropped frame leaves nothing to wait for, so a fixed pause gives the acquisition thread
    // time to take all three.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The simulated camera counts what it handed over, the first frame and the three later ones,
    // whether or not the library kept them.
    EXPECT_EQ(sim::frameCounts(kSerial).delivered, 4u);
    auto pending = acq->pendingFrame();
    ASSERT_TRUE(pending.has_value());
    EXPECT_EQ(pending->frameNumber, first.frameNumber); // the oldest stays
    acq->releasePendingFrame();
    // The dropped frames' buffers went back to the stream: it keeps delivering.
    for (int i = 0; i < 6; ++i) {
        // Dropped frames use up numbers too: 1 to 4 are gone, so this goes on at 5. Six more
        // frames are more than the four announced buffers, so buffers lost by the drops would show
        // here.
        EXPECT_EQ(triggerAndWait(6 * kSecond + static_cast<uint64_t>(i) * kSecond).frameNumber,
                  5u + static_cast<uint64_t>(i));
        acq->releasePendingFrame();
    }
}

TEST_F(AcquisitionFixture, AFramePendingAtStopIsNeverDeliveredLater)
{
    ASSERT_EQ(acq->AcquisitionStart(), 0);
    // Left unreleased on purpose, so that the stop finds a frame pending.
    triggerAndWait(kSecond);
    acq->AcquisitionStop();
    EXPECT_FALSE(acq->pendingFrame().has_value());
    ASSERT_EQ(acq->AcquisitionStart(), 0);
    EXPECT_FALSE(acq->pendingFrame().has_value());
    // Numbering begins again at 1 with the new start, which also shows that this is not the frame
    // from before the stop.
    EXPECT_EQ(triggerAndWait(2 * kSecond).frameNumber, 1u);
}

TEST_F(AcquisitionFixture, WithoutStreamPayloadTheFeatureGivesTheBufferSize)
{
    sim::DeviceConfig device;
    device.streamDefinesPayload = false;
    // The camera is closed before the simulated device is replaced. The reopened one needs its
    // trigger source and stream pointer set afresh.
    ASSERT_EQ(closeCamera(camera), ZH_CAMERA_OK);
    ASSERT_TRUE(sim::setDevices({device}));
    camera = open();
    ASSERT_NE(camera, nullptr);
    setEnumFeature(camera, "TriggerSource", "Line1");
    acq = camera->acquisition.get();
    // One byte per pixel: 3208 * 2200 = 7057600 bytes.
    EXPECT_EQ(acq->getPayloadsize(), 3208 * 2200);
    ASSERT_EQ(acq->AcquisitionStart(), 0);
    EXPECT_EQ(triggerAndWait(kSecond).imageBytes, 3208u * 2200u);
}

// A start that cannot start the stream reports it and leaves the object
// stopped, instead of counting as started.
TEST_F(AcquisitionFixture, AFailedStartIsReportedAndUndone)
{
    struct Case {
        const char* name;
        sim::DeviceConfig device;
        const char* line;
    };
    sim::DeviceConfig streamFails;
    streamFails.failStreamStart = true;
    sim::DeviceConfig noPayload;
    noPayload.streamDefinesPayload = false;
    noPayload.missingFeatures = {"PayloadSize"};
    for (const Case& c : {Case{"stream start fails", streamFails, "SVStreamAcquisitionStart Failed!: -1010"},
                          Case{"no payload size", noPayload, "SVStreamAnnounceBuffer Failed!: -1009"}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(closeCamera(camera), ZH_CAMERA_OK);
        ASSERT_TRUE(sim::setDevices({c.device}));
        camera = open();
        ASSERT_NE(camera, nullptr);
        acq = camera->acquisition.get();
        EXPECT_NE(acq->AcquisitionStart(), 0);
        EXPECT_TRUE(acq->isStopped());
        EXPECT_EQ(sim::featureValue(kSerial, "TLParamsLocked"), "0");
        // The log puts the function name directly in front of the message without a separator,
        // hence the plain concatenation.
        EXPECT_FALSE(logLinesWith(std::string("SVCamAcquisition::AcquisitionStart") + c.line).empty());
        // Nothing is left behind: a stop does nothing, a later start tries again.
        acq->AcquisitionStop();
        // The device still has its fault, so a second non-zero result shows that the start was
        // really tried again and not taken as already running.
        EXPECT_NE(acq->AcquisitionStart(), 0);
    }
    // Only the case without a payload size fails at announcing: two starts with four buffers each
    // give eight lines.
    EXPECT_EQ(logLinesWith("SVCamAcquisition::AcquisitionStartSVStreamAnnounceBuffer Failed!: ").size(), 8u);
}

namespace {

// The frame callback is a plain function and can capture nothing, so it counts in a global that is
// reset before each stream start.
int g_hostileFrames = 0;
void countHostileFrame(const uint8_t*, int32_t, int32_t, int32_t, int32_t) { ++g_hostileFrames; }

class HostileSdk : public CameraFixture {
protected:
    // The simulated device list outlives a test, so the default device is put back for the next
    // one.
    void TearDown() override
    {
        CameraFixture::TearDown();
        sim::setDevices({sim::DeviceConfig()});
    }

    // A camera of the given configuration, opened alone.
    Camera* openWith(const sim::DeviceConfig& config)
    {
        // Handles are closed before the device changes, and the list is emptied so that no handle
        // is closed a second time.
        for (Camera* c : m_cameras)
            closeCamera(c);
        m_cameras.clear();
        EXPECT_TRUE(sim::setDevices({config}));
        Camera* c = initializeCamera("***");
        if (c)
            m_cameras.push_back(c);
        return c;
    }

    void closeAll()
    {
        for (Camera* c : m_cameras)
            closeCamera(c);
        m_cameras.clear();
    }

    std::vector<Camera*> m_cameras;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(3208 * 2200);
};

} // namespace

// The payload is believed up to the camera's frame and at most the largest
// sensor's (4104 x 2208 pixels of two bytes) with a margin, whatever size
// the camera claims: no buffers of gigabytes, no size cut to 32 bits.
TEST_F(HostileSdk, APayloadSizeBeyondTheFrameRefusesTheStart)
{
    constexpr int64_t kFrame = 3208 * 2200;
    constexpr int64_t kLargest = int64_t{4104} * 2208 * 2;
    struct Case {
        int64_t payload;
        int32_t start;
        // Rows that give only two values keep this default sensor.
        int sensorWidth = 3208, sensorHeight = 2200;
    } cases[] = {
        {int64_t{1} << 62, ZH_CAMERA_SDK_FAILED}, // would throw from the allocation
        {kFrame * 4, ZH_CAMERA_SDK_FAILED},
        {kFrame + 4096, ZH_CAMERA_OK}, // a little more than the frame: chunk data
        // A camera that claims a sensor of 65536 x 65536 pixels.
        {int64_t{1} << 32, ZH_CAMERA_SDK_FAILED, 65536, 65536}, // 4 GiB, 0 in 32 bits
        {(int64_t{1} << 32) + kFrame, ZH_CAMERA_SDK_FAILED, 65536, 65536},
        {int64_t{3} << 30, ZH_CAMERA_SDK_FAILED, 65536, 65536},
        {kLargest + kLargest / 8 + 65536 + 1, ZH_CAMERA_SDK_FAILED, 65536, 65536},
    };
    // The 65536 x 65536 rows make the frame itself 4 GiB, so only the fixed upper bound can refuse
    // them. Cut to 32 bits, the second of them would look like a normal 7057600 byte frame. The
    // last row is one byte past 18123264 + 2265408 + 65536 = 20454208.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.payload);
        sim::DeviceConfig config;
        config.reportedPayloadSize = k.payload;
        config.sensorWidth = k.sensorWidth;
        config.sensorHeight = k.sensorHeight;
        Camera* camera = openWith(config);
        ASSERT_NE(camera, nullptr);
        // The log is not cleared between cases, so each case compares with the count before its
        // own start.
        const size_t refusals = logLinesWith("payload size beyond the frame size: ").size();
        EXPECT_EQ(startStream(camera, false, nullptr), k.start);
        EXPECT_EQ(logLinesWith("payload size beyond the frame size: ").size(),
                  refusals + (k.start == ZH_CAMERA_OK ? 0 : 1));
        // A refused start leaves the stream stopped and the camera usable.
        EXPECT_EQ(camera->acquisition->isStopped(), k.start != ZH_CAMERA_OK);
        EXPECT_EQ(getImage(camera, buffer.data()), k.start == ZH_CAMERA_OK ? ZH_CAMERA_OK : ZH_CAMERA_NO_FRAME);
        EXPECT_EQ(sim::featureValue(kSerial, "TLParamsLocked"), k.start == ZH_CAMERA_OK ? "1" : "0");
        EXPECT_EQ(stopStream(camera), ZH_CAMERA_OK);
        closeAll();
    }
}

TEST_F(HostileSdk, AFrameThatDoesNotFitItsBufferIsDropped)
{
    using Fault = sim::DeviceConfig::BufferFault;
    for (Fault fault : {Fault::ImageSizeBeyondBuffer, Fault::NullPixels}) {
        sim::DeviceConfig config;
        config.bufferFault = fault;
        Camera* camera = openWith(config);
        ASSERT_NE(camera, nullptr);
        g_hostileFrames = 0;
        const size_t drops = logLinesWith("frame dropped, ").size();
        ASSERT_EQ(startStream(camera, false, countHostileFrame), ZH_CAMERA_OK);
        // The start succeeds, since the fault only shows in the frame. The dropped frame never
        // becomes pending, and getImage reports that none came.
        EXPECT_EQ(getImage(camera, buffer.data()), ZH_CAMERA_NO_FRAME);
        EXPECT_EQ(g_hostileFrames, 0);
        EXPECT_EQ(logLinesWith("frame dropped, ").size(), drops + 1);
        EXPECT_EQ(stopStream(camera), ZH_CAMERA_OK);
        closeAll();
    }
    // The same camera without the fault delivers.
    Camera* camera = openWith(sim::DeviceConfig());
    ASSERT_NE(camera, nullptr);
    g_hostileFrames = 0;
    ASSERT_EQ(startStream(camera, false, countHostileFrame), ZH_CAMERA_OK);
    EXPECT_EQ(getImage(camera, buffer.data()), ZH_CAMERA_OK);
    // The counterpart to the zero above: the callback does count a good frame, so the faults alone
    // kept it silent.
    EXPECT_EQ(g_hostileFrames, 1);
    EXPECT_EQ(stopStream(camera), ZH_CAMERA_OK);
}
