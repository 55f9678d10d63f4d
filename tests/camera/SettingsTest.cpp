// Settings by feature name: skip of equal values, flag mappings, crop
// window, user sets, the lock-free brightness writer and the last error.
#include "CameraFixture.h"

namespace {

// Gives each test an opened camera and an empty write record, so a test compares only the feature
// writes it caused itself.
class SettingsFixture : public CameraFixture {
protected:
    void SetUp() override
    {
        // This override hides the base version, which GoogleTest would then not run, so it has to
        // be called by hand.
        CameraFixture::SetUp();
        camera = open();
        // A fatal failure in SetUp makes GoogleTest skip the test body, which is why the tests use
        // the camera without checking it again.
        ASSERT_NE(camera, nullptr);
        sim::clearFeatureWrites();
    }

    // Returns the recorded writes and empties the record, so two calls in a row never report the
    // same write twice. A test that skips a call finds the older writes in front of the next
    // result.
    std::vector<std::string> takeWrites()
    {
        auto w = sim::featureWrites(kSerial);
        sim::clearFeatureWrites();
        return w;
    }

    Camera* camera = nullptr;
};

using Writes = std::vector<std::string>;

} // namespace

TEST_F(SettingsFixture, EqualValuesAreSkippedOtherValuesWritten)
{
    // Integer and float settings share one table by passing through float. The integers used here
    // are small enough to survive the conversion unchanged, so the equality checks are exact.
    struct Case {
        const char* name;
        std::function<int32_t(float)> set;
        std::function<float()> get;
        float current, next;
        const char* write;
    };
    // A lambda cannot capture a data member by name, so the pointer is copied into a local first.
    Camera* c = camera;
    // The rows run on one camera and build on each other. Width shrinks to 1600 before offset x
    // becomes 400, and 400 + 1600 fits in 3208; with the full width the offset would not fit.
    // Height and offset y follow the same order, with 200 + 1000 inside 2200.
    const Case cases[] = {
        {"width", [c](float v) { return setImageWidth(c, int32_t(v)); }, [c] { return float(getImageWidth(c)); },
         3208, 1600, "Width=1600"},
        {"offset x", [c](float v) { return setImageOffsetX(c, int32_t(v)); },
         [c] { return float(getImageOffsetX(c)); }, 0, 400, "OffsetX=400"},
        {"height", [c](float v) { return setImageHeight(c, int32_t(v)); }, [c] { return float(getImageHeight(c)); },
         2200, 1000, "Height=1000"},
        {"offset y", [c](float v) { return setImageOffsetY(c, int32_t(v)); },
         [c] { return float(getImageOffsetY(c)); }, 0, 200, "OffsetY=200"},
        {"exposure", [c](float v) { return setExposureTime(c, v); }, [c] { return getExposureTime(c); }, 10000,
         2500, "ExposureTime=2500"},
        {"gain", [c](float v) { return setGainDb(c, v); }, [c] { return getGainDb(c); }, 0, 6.5f, "Gain=6.5"},
        {"frame rate", [c](float v) { return setMaxFrameRate(c, v); }, [c] { return getMaxFrameRate(c); }, 30, 130,
         "AcquisitionFrameRate=130"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.get(), k.current);
        // Setting the value that was just read has to succeed and leave the write record empty. A
        // setter that wrote regardless would fail on the next line.
        EXPECT_EQ(k.set(k.current), ZH_CAMERA_OK);
        EXPECT_EQ(takeWrites(), Writes{});
        EXPECT_EQ(k.set(k.next), ZH_CAMERA_OK);
        EXPECT_EQ(takeWrites(), Writes{k.write});
        EXPECT_EQ(k.get(), k.next);
    }
    // Binning factors are written even when unchanged.
    EXPECT_EQ(setImageHorinzontalBinning(c, 1), ZH_CAMERA_OK);
    EXPECT_EQ(setImageVerticalBinning(c, 2), ZH_CAMERA_OK);
    EXPECT_EQ(takeWrites(), (Writes{"BinningHorizontal=1", "BinningVertical=2"}));
    EXPECT_EQ(getImageVerticalBinning(c), 2);
    EXPECT_EQ(getImageHorinzontalBinning(c), 1);
}

TEST_F(SettingsFixture, FlagsMapToEnumerationEntries)
{
    // The writes column is a list so that a row can expect no write at all. The reads column is
    // separate from the flag because a getter answers 0 or 1 whatever nonzero flag was set.
    struct Case {
        const char* name;
        int32_t (*set)(Camera*, int32_t);
        int32_t (*get)(Camera*);
        int32_t flag;
        Writes writes;
        int32_t reads;
    };
    // Rows depend on the state the previous row left. Decimation reads back as 1, so a second 1 is
    // skipped, but 2 differs from 1 and writes SubSampling again. The pixel size has no such skip:
    // the repeated 1 writes Bpp12 a second time. Flag 5 in the vertical sum row shows that a value
    // other than 1 selects Sum too.
    const Case cases[] = {
        {"decimation on", setImageDecimation, getImageDecimation, 1, {"SensorReadoutMode=SubSampling"}, 1},
        {"decimation on again", setImageDecimation, getImageDecimation, 1, {}, 1},
        {"decimation 2", setImageDecimation, getImageDecimation, 2, {"SensorReadoutMode=SubSampling"}, 1},
        {"decimation off", setImageDecimation, getImageDecimation, 0, {"SensorReadoutMode=Normal"}, 0},
        {"horizontal sum", setImageHorinzontalBinningSum, getImageHorinzontalBinningSum, 1,
         {"BinningHorizontalMode=Sum"}, 1},
        {"horizontal average", setImageHorinzontalBinningSum, getImageHorinzontalBinningSum, 0,
         {"BinningHorizontalMode=Average"}, 0},
        {"vertical sum", setImageVerticalBinningSum, getImageVerticalBinningSum, 5, {"BinningVerticalMode=Sum"}, 1},
        {"vertical average", setImageVerticalBinningSum, getImageVerticalBinningSum, 0,
         {"BinningVerticalMode=Average"}, 0},
        {"twelve bits", setPixelFormat12, getPixelFormat12, 1, {"PixelSize=Bpp12"}, 1},
        {"twelve bits again", setPixelFormat12, getPixelFormat12, 1, {"PixelSize=Bpp12"}, 1},
        {"eight bits", setPixelFormat12, getPixelFormat12, 0, {"PixelSize=Bpp8"}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.set(camera, k.flag), ZH_CAMERA_OK);
        EXPECT_EQ(takeWrites(), k.writes);
        EXPECT_EQ(k.get(camera), k.reads);
    }
    // Decimation halves the frame on the sensor.
    ASSERT_EQ(setImageDecimation(camera, 1), ZH_CAMERA_OK);
    // The full frame of 3208 x 2200 becomes 1604 x 1100, so the size getters follow the readout
    // mode without any size having been written.
    EXPECT_EQ(getImageWidth(camera), 1604);
    EXPECT_EQ(getImageHeight(camera), 1100);
}

TEST_F(SettingsFixture, CropWindowWritesInOrderAndStopsAtTheFirstRefusal)
{
    // The offsets go out before the sizes, and nothing is skipped for being equal: the second call
    // repeats Width=1024 and Height=768 although the camera already holds them.
    EXPECT_EQ(setCropWindow(camera, 0, 0, 1024, 768), ZH_CAMERA_OK);
    EXPECT_EQ(setCropWindow(camera, 64, 32, 1024, 768), ZH_CAMERA_OK);
    EXPECT_EQ(takeWrites(), (Writes{"OffsetX=0", "OffsetY=0", "Width=1024", "Height=768", "OffsetX=64", "OffsetY=32",
                                    "Width=1024", "Height=768"}));
    // A width the sensor does not have: the offsets stay written.
    EXPECT_EQ(setCropWindow(camera, 0, 0, 4000, 2200), ZH_CAMERA_SDK_FAILED);
    EXPECT_EQ(getCameraLastError(), ZH_CAMERA_LAST_CALL_FAILED);
    // Width=4000 exceeds 3208 and is refused, so Height is not attempted and keeps the 768 of the
    // earlier call. A refused crop therefore leaves a mix of new offsets and old sizes.
    EXPECT_EQ(takeWrites(), (Writes{"OffsetX=0", "OffsetY=0"}));
    EXPECT_EQ(getImageHeight(camera), 768);
    EXPECT_EQ(logLinesWith("ZHCameraContainer::SVCamSetCropWindowSVFeatureSetValueInt64 Failed!: -1019").size(), 1u);
    // An offset that does not fit the current size is refused as well.
    EXPECT_EQ(setCropWindow(camera, 0, 2000, 1024, 100), ZH_CAMERA_SDK_FAILED);
    // The offset is judged against the height in force, not the one requested. 2000 + 768 goes
    // past 2200 and is refused, although 2000 + 100 would have fitted. OffsetX had already been
    // written by then.
    EXPECT_EQ(takeWrites(), (Writes{"OffsetX=0"}));
    EXPECT_EQ(setCropWindow(nullptr, 0, 0, 64, 64), ZH_CAMERA_INVALID_HANDLE);
}

TEST_F(CameraFixture, CropWindowOnACameraWithoutAnOffsetFeature)
{
    sim::DeviceConfig device;
    device.missingFeatures = {"OffsetY"};
    // The simulated device list has to be in place before open(), since the missing feature
    // belongs to the device being opened.
    ASSERT_TRUE(sim::setDevices({device}));
    Camera* c = open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(setCropWindow(c, 0, 0, 64, 64), ZH_CAMERA_SDK_FAILED);
    // The log text names the stage that failed: this one is the lookup of the feature by name,
    // while a refused value is logged under the set call instead.
    EXPECT_EQ(logLinesWith("ZHCameraContainer::SVCamSetCropWindowSVFeatureGetByName-OffsetY Failed!: -1014").size(),
              1u);
    EXPECT_NE(c->acquisition->hOffsetX, nullptr); // found before the failure, kept
    // The lookup failure ends the call before the sizes are written, so the width keeps its full
    // value.
    EXPECT_EQ(sim::featureValue(kSerial, "Width"), "3208");
}

TEST_F(SettingsFixture, UserSetsAreSavedAndLoadedByName)
{
    ASSERT_EQ(setExposureTime(camera, 3000), ZH_CAMERA_OK);
    EXPECT_EQ(saveUserConfiguration(camera, "UserSet1"), ZH_CAMERA_OK);
    // A different exposure is set after saving, so that the 3000 read below can only come from the
    // loaded set and not from the value left in the camera.
    ASSERT_EQ(setExposureTime(camera, 5000), ZH_CAMERA_OK);
    EXPECT_EQ(loadUserConfiguration(camera, "UserSet1"), ZH_CAMERA_OK);
    EXPECT_EQ(getExposureTime(camera), 3000.0f);
    EXPECT_EQ(loadUserConfiguration(camera, "Default"), ZH_CAMERA_OK);
    EXPECT_EQ(getExposureTime(camera), 10000.0f);

    // The two failures come from different steps. An unknown name is refused when the set is
    // selected, with -1019. Default can be selected, as the load above shows, so saving to it
    // fails later, when the save command is executed, with -1005.
    EXPECT_EQ(loadUserConfiguration(camera, "NoSuchSet"), ZH_CAMERA_SDK_FAILED);
    EXPECT_EQ(logLinesWith("ZHCameraContainer::userSetLoadERROR SVFeatureSetValueEnum-UserSetSelector-1019").size(),
              1u);
    EXPECT_EQ(saveUserConfiguration(camera, "Default"), ZH_CAMERA_SDK_FAILED); // the factory set is read-only
    EXPECT_EQ(logLinesWith("ZHCameraContainer::userSetSaveERROR SVFeatureCommandExecute-UserSetSave-1005").size(),
              1u);
    // A null name on a valid camera counts as a failed SDK operation; the invalid handle result is
    // kept for the camera argument.
    EXPECT_EQ(saveUserConfiguration(camera, nullptr), ZH_CAMERA_SDK_FAILED);
    EXPECT_EQ(loadUserConfiguration(nullptr, "UserSet1"), ZH_CAMERA_INVALID_HANDLE);
}

TEST_F(SettingsFixture, TheLastErrorFollowsTheLatestSdkCall)
{
    EXPECT_EQ(getCameraLastError(), ZH_CAMERA_OK);
    EXPECT_EQ(setImageWidth(camera, 3), ZH_CAMERA_SDK_FAILED);
    EXPECT_EQ(getCameraLastError(), ZH_CAMERA_LAST_CALL_FAILED);
    EXPECT_EQ(getCameraLastError(), ZH_CAMERA_LAST_CALL_FAILED); // reading it does not clear it
    EXPECT_EQ(setImageWidth(camera, 1000), ZH_CAMERA_OK);
    EXPECT_EQ(getCameraLastError(), ZH_CAMERA_OK);
    // The camera refuses size changes while it streams.
    ASSERT_EQ(startStream(camera, false, nullptr), ZH_CAMERA_OK);
    // The same setter accepted 1000 before the stream was started, so the refusal comes from the
    // streaming state and not from the value.
    EXPECT_EQ(setImageWidth(camera, 800), ZH_CAMERA_SDK_FAILED);
    // The exported last error only tells that a call failed. The container also keeps the SDK's
    // own code, which gives the reason.
    EXPECT_EQ(ZHCameraContainer::instance().lastSdkCode(), SV_ERROR_ACCESS_DENIED);
    // Exposure time stays writable while streaming, unlike the frame size.
    EXPECT_EQ(setExposureTime(camera, 800), ZH_CAMERA_OK);
}

TEST_F(SettingsFixture, NullAndClosedHandlesGiveTheFailureValues)
{
    // Keeps the address after the camera is closed, so the loop below can require the same answers
    // for a stale handle as for null.
    Camera* closed = camera;
    ASSERT_EQ(closeCamera(closed), ZH_CAMERA_OK);
    // The cast gives both entries the type Camera*. A bare nullptr has a type of its own, and the
    // list's element type could not be deduced.
    for (Camera* c : {static_cast<Camera*>(nullptr), closed}) {
        // The value -1 is chosen on purpose: the getter also returns -1 for a bad handle. A setter
        // that compared the new value with the current one before checking the handle would find
        // them equal, skip the write and report success. The exposure and decimation lines below
        // work the same way.
        EXPECT_EQ(setImageWidth(c, -1), ZH_CAMERA_INVALID_HANDLE);
        EXPECT_EQ(setExposureTime(c, -1.0f), ZH_CAMERA_INVALID_HANDLE);
        EXPECT_EQ(setImageDecimation(c, -1), ZH_CAMERA_INVALID_HANDLE);
        EXPECT_EQ(setPixelFormat12(c, 1), ZH_CAMERA_INVALID_HANDLE);
        EXPECT_EQ(getImageWidth(c), -1);
        EXPECT_EQ(getImageDecimation(c), -1);
        EXPECT_EQ(getExposureTime(c), -1.0f);
        EXPECT_EQ(getGainDb(c), -1.0f);
        EXPECT_STREQ(getCameraInfo(c), "");
        EXPECT_EQ(getCameraTemperature(c), -1.0f);
        EXPECT_EQ(startStream(c, false, nullptr), ZH_CAMERA_INVALID_HANDLE);
        EXPECT_EQ(stopStream(c), ZH_CAMERA_INVALID_HANDLE);
        EXPECT_EQ(setAutoExposure(c, true, 100, -1, -1, 62.5f, 70, 90, 450, nullptr), ZH_CAMERA_INVALID_HANDLE);
    }
}

TEST_F(CameraFixture, TheExposureCannotBeReadSoTheWriteIsTried)
{
    sim::DeviceConfig device;
    device.missingFeatures = {"ExposureTime"};
    ASSERT_TRUE(sim::setDevices({device}));
    Camera* c = open();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(getExposureTime(c), -1.0f);
    // The failed read gives -1.0, the very value being set. If the setter took that for the
    // current exposure, it would skip the write and return OK, so a failed read has to be told
    // apart from an equal value.
    EXPECT_EQ(setExposureTime(c, -1.0f), ZH_CAMERA_SDK_FAILED);
    EXPECT_EQ(ZHCameraContainer::instance().lastSdkCode(), SV_ERROR_INVALID_HANDLE);
}

// The brightness writer of frame callbacks writes the gain as well as the
// exposure time, so that a gain making up for a capped exposure arrives.
TEST_F(CameraFixture, InternalSetBrightnessWritesExposureAndGain)
{
    // The result column holds raw SDK codes, with 0 for success, and not the ZH_CAMERA codes of
    // the exported setters.
    struct Case {
        const char* name;
        std::vector<std::string> missing;
        double exposure, gain;
        int32_t result;
        Writes writes;
    };
    // A missing feature is passed over and is an error only when both are missing. A refused
    // exposure does not stop the gain: 5e6 is rejected and its code returned, yet Gain=2 is still
    // written.
    const Case cases[] = {
        {"both", {}, 7000, 3.5, 0, {"ExposureTime=7000", "Gain=3.5"}},
        {"no exposure time", {"ExposureTime"}, 7000, 3.5, 0, {"Gain=3.5"}},
        {"no gain", {"Gain"}, 7000, 3.5, 0, {"ExposureTime=7000"}},
        {"neither", {"ExposureTime", "Gain"}, 7000, 3.5, SV_ERROR_INVALID_HANDLE, {}},
        {"exposure refused", {}, 5e6, 2.0, SV_ERROR_INVALID_VALUE, {"Gain=2"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        sim::DeviceConfig device;
        device.missingFeatures = k.missing;
        ASSERT_TRUE(sim::setDevices({device}));
        Camera* c = initializeCamera("***");
        ASSERT_NE(c, nullptr);
        // Cleared after opening, so that nothing recorded while the camera was opened is compared
        // with the expected writes.
        sim::clearFeatureWrites();
        // Taken after opening, because opening the camera may itself change the container's last
        // code. The writer must leave it as it is, even in the rows where it returns an error.
        const int32_t before = ZHCameraContainer::instance().lastSdkCode();
        EXPECT_EQ(_internal_setBrightness(c, k.exposure, k.gain), k.result);
        EXPECT_EQ(sim::featureWrites(kSerial), k.writes);
        EXPECT_EQ(ZHCameraContainer::instance().lastSdkCode(), before); // not a container operation
        // The camera is closed in each pass because the next one installs a new device list and
        // opens again.
        ASSERT_EQ(closeCamera(c), ZH_CAMERA_OK);
    }
    EXPECT_EQ(_internal_setBrightness(nullptr, 1, 0), SV_ERROR_INVALID_HANDLE);
}
