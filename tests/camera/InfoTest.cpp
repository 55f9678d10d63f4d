// Camera information text and temperature from the feature list.
#include "CameraFixture.h"

namespace {

// Splits at newlines and drops the newline itself. A final newline adds no empty entry, so
// "a\nb\n" and "a\nb" both give two entries, while an empty line in the middle is kept and
// counted.
std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        out.push_back(text.substr(start, end - start));
    if (start < text.size())
        out.push_back(text.substr(start));
    return out;
}

// The device list is set before the camera is opened. EXPECT is used since ASSERT cannot appear in
// a function that returns a value, so callers check the returned pointer themselves.
Camera* openWith(const sim::DeviceConfig& device)
{
    EXPECT_TRUE(sim::setDevices({device}));
    return initializeCamera("***");
}

} // namespace

TEST_F(CameraFixture, InfoHoldsTheDeviceLinesAndTheManufacturerAndFirmwareFeatures)
{
    Camera* c = open();
    ASSERT_NE(c, nullptr);
    const std::vector<std::string> expected = {
        "uid:SIM:SIM32080001",
        "Vendor:SimVision",
        "Model:SV-3208M-U3",
        "DisplayName:SV-3208M-U3 (SIM32080001)",
        "TLType:U3V",
        "Serial Number:SIM32080001",
        "Version:1.0",
        "DeviceManufacturerInfo: simulated camera", // the hidden DeviceManufacturerDebugMode is not listed
        "DeviceFirmwareVersion: 2.4.17",
    };
    EXPECT_EQ(splitLines(getCameraInfo(c)), expected);
    EXPECT_EQ(getCameraInfo(c), getCameraInfo(c)); // one library-owned buffer
    EXPECT_EQ(getCameraTemperature(c), 42.5f);
}

// Every record of the feature list is examined, the first one as well.
TEST_F(CameraFixture, TheFirstFeatureRecordCounts)
{
    sim::DeviceConfig device;
    // These two move to the front in this order. The seven device lines take indexes 0 to 6, so
    // the firmware line lands at 7 and the manufacturer line at 8, the reverse of the test above.
    device.leadingFeatures = {"DeviceFirmwareVersion", "DeviceManufacturerInfo"};
    Camera* c = openWith(device);
    ASSERT_NE(c, nullptr);
    const auto lines = splitLines(getCameraInfo(c));
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[7], "DeviceFirmwareVersion: 2.4.17");
    EXPECT_EQ(lines[8], "DeviceManufacturerInfo: simulated camera");
    EXPECT_EQ(closeCamera(c), ZH_CAMERA_OK);

    device.leadingFeatures = {"DeviceTemperature"};
    device.temperatureC = 45.25;
    c = openWith(device);
    ASSERT_NE(c, nullptr);
    // 45.25 has an exact binary form, so comparing floats for equality holds here.
    EXPECT_EQ(getCameraTemperature(c), 45.25f); // from "45.250000"
    EXPECT_EQ(closeCamera(c), ZH_CAMERA_OK);
}

TEST_F(CameraFixture, WithoutMatchingFeaturesInfoHasSevenLinesAndTheTemperatureIsMinusOne)
{
    sim::DeviceConfig device;
    device.missingFeatures = {"DeviceManufacturerInfo", "DeviceFirmwareVersion", "DeviceTemperature"};
    Camera* c = openWith(device);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(splitLines(getCameraInfo(c)).size(), 7u);
    EXPECT_EQ(getCameraTemperature(c), -1.0f); // only DeviceTemperatureSelector is left
    EXPECT_EQ(closeCamera(c), ZH_CAMERA_OK);
}

TEST_F(CameraFixture, TheInfoTextIsCutAt1023Characters)
{
    sim::DeviceConfig device;
    // With device lines as in the first test, those take 142 characters including newlines. The
    // manufacturer line adds 24 + 500 + 1, which makes 667, and the firmware label 23 more, 690.
    // That leaves room for 333 of the 500 'f' characters before the cut at 1023.
    device.manufacturerInfo = std::string(500, 'm');
    device.firmwareVersion = std::string(500, 'f');
    Camera* c = openWith(device);
    ASSERT_NE(c, nullptr);
    const std::string info = getCameraInfo(c);
    EXPECT_EQ(info.size(), 1023u);
    EXPECT_EQ(info.back(), 'f');
    EXPECT_NE(info.find("DeviceFirmwareVersion: fff"), std::string::npos);
    EXPECT_EQ(closeCamera(c), ZH_CAMERA_OK);
}
