#include "DriverTestSupport.h"

#include <functional>

namespace {

struct Row {
    const char* operation;
    std::function<std::string(zhDriver&)> call;
    std::string expected;
};

#define R(name, expr, expected) Row{name, [](zhDriver& d) { return resultText(expr); }, resultText(expected)}

ZH_Image image{450.0f, 640, 480, 8, nullptr};
ZH_AnalysisSettings settings{};
ZH_ArraySettings arraySettings{};
ZH_FocusRequest request{};
unsigned char frame[16];

const std::vector<Row> kWithoutHandle = {
    // Image engine: 2, count 0.
    R("findCladdings", d.findCladdings(&image, 1, &settings, nullptr), 2),
    R("findCladdingsLM", d.findCladdingsLM(&image, 2, &arraySettings, nullptr), 2),
    R("analyseFiber", d.analyseFiber(1, &settings, nullptr), 2),
    R("analyseFiberHdr", d.analyseFiberHdr(1, &settings, &image, nullptr), 2),
    R("getInputImage", d.getInputImage(&image), 2),
    R("cancelAnalysis", d.cancelAnalysis(), 2),
    R("getFoundCladdingsNum", d.getFoundCladdingsNum(), 0),
    // Camera: commands 6, queries 0 or empty.
    R("getCameraInfo", d.getCameraInfo(), ""),
    R("getCameraTemperature", d.getCameraTemperature(), 0.0f),
    R("Microscope::getCameraTemperature", static_cast<Microscope&>(d).getCameraTemperature(), 0.0f),
    R("getImageWidth", d.getImageWidth(), 0),
    R("getImageHeight", d.getImageHeight(), 0),
    R("getExposureTime", d.getExposureTime(), 0.0f),
    R("setExposureTime", d.setExposureTime(1000.0f), 6),
    R("startStream", d.startStream(), 6),
    R("stopStream", d.stopStream(), 6),
    R("getImage", d.getImage(frame), 6),
    R("getCameraLastError", d.getCameraLastError(), 6),
    R("setGainDb", d.setGainDb(3.0f), 6),
    R("getGainDb", d.getGainDb(), 0.0f),
    R("setImageDecimation", d.setImageDecimation(true), 6),
    R("getImageDecimation", d.getImageDecimation(), 0),
    R("setAutoExposure", d.setAutoExposure(true, 0.5f, 1, 2, 3, 4, 5, 6, nullptr), 6),
    // Motion controller: commands 7, float queries 0.0, the fixed defaults.
    R("getCameraID", d.getCameraID(), "***"),
    R("goHome", d.goHome(ZH_MOTOR_FOCUS), 7),
    R("getFPGAVersion", d.getFPGAVersion(), ""),
    R("getIDN", d.getIDN(), ""),
    R("getConfig", d.getConfig(), ""),
    R("getInfo", d.getInfo(), ""),
    R("getSystemError", d.getSystemError(), ""),
    R("getLastError", d.getLastError(), 7),
    R("setPanPosition", d.setPanPosition(1.0f), 7),
    R("setScanPosition", d.setScanPosition(1.0f), 7),
    R("setFocusPosition", d.setFocusPosition(1.0f), 7),
    R("getPanPosition", d.getPanPosition(), 0.0f),
    R("getScanPosition", d.getScanPosition(), 0.0f),
    R("getFocusPosition", d.getFocusPosition(), 0.0f),
    R("setPanMoveSpeed", d.setPanMoveSpeed(1.0f), 7),
    R("setScanMoveSpeed", d.setScanMoveSpeed(1.0f), 7),
    R("getPanMoveSpeed", d.getPanMoveSpeed(), 0.0f),
    R("getScanMoveSpeed", d.getScanMoveSpeed(), 0.0f),
    R("getPanMinDistance", d.getPanMinDistance(), 0.0f),
    R("getScanMinDistance", d.getScanMinDistance(), 0.0f),
    R("setFocusMoveSpeeds", d.setFocusMoveSpeeds(1, 2, 3), 7),
    R("setFocusSpeedIndex", d.setFocusSpeedIndex(ZH_FOCUS_SPEED_LOW), 7),
    R("getFocusSpeedIndex", d.getFocusSpeedIndex(), -1),
    R("getFocusSpeed", d.getFocusSpeed(ZH_FOCUS_SPEED_HIGH), 0.0f),
    R("getFocusMinDistance", d.getFocusMinDistance(ZH_FOCUS_SPEED_HIGH), 0.0f),
    R("getFocusRangeMin", d.getFocusRangeMin(), 0.5f),
    R("getFocusRangeMax", d.getFocusRangeMax(), 3.5f),
    R("setMagnificationMirror", d.setMagnificationMirror(ZH_MAGNIFICATION_HIGH), 7),
    R("getMagnificationMirror", d.getMagnificationMirror(), -1),
    R("setMagnificationMotors", d.setMagnificationMotors(ZH_MAGNIFICATION_LOW, 0), 7),
    R("setRingLight", d.setRingLight(1, 50), 7),
    R("setAxialPWM", d.setAxialPWM(40), 7),
    R("closeConnection", d.closeConnection(), 7),
    // Autofocus: 5.
    R("doFocusLowMag", d.doFocusLowMag(0, &request), 5),
    R("doFocusHighMag", d.doFocusHighMag(0, &request), 5),
    R("getFocusLastError", d.getFocusLastError(), 5),
};

} // namespace

TEST(DriverWithoutDevices, FixedValuesAndNoLibraryCall)
{
    expectStandinsLoaded();
    zhDriver driver;
    // Answers no fixed value equals, so a call that slipped through shows.
    standin::setAnswers(99, 99.0f, "from the library");
    for (const Row& row : kWithoutHandle) {
        SCOPED_TRACE(row.operation);
        EXPECT_EQ(row.call(driver), row.expected);
        EXPECT_EQ(standin::takeCalls(), Calls{});
    }
    // The closes of null handles call nothing either.
    driver.closeAnalyser();
    driver.closeCamera();
    driver.closeFocusControl();
    EXPECT_EQ(standin::takeCalls(), Calls{});
}

TEST(DriverWithoutDevices, VersionQueriesAlwaysAskTheLibrary)
{
    zhDriver driver;
    standin::setAnswers(0, 0.0f, "9.8.7");
    EXPECT_STREQ(driver.getAnalyserVersion(), "9.8.7");
    EXPECT_STREQ(driver.getCameraVersion(), "9.8.7");
    EXPECT_STREQ(driver.getMotorControlVersion(), "9.8.7");
    EXPECT_STREQ(driver.getFocusControlVersion(), "9.8.7");
    EXPECT_EQ(standin::takeCalls(), (Calls{"getAnalyserVersion()", "getCameraVersion()",
                                           "getMotorControlVersion()", "getFocusControlVersion()"}));
}

TEST(DriverWithoutDevices, FailedOpensLeaveTheHandlesNull)
{
    zhDriver driver;
    standin::setOpenFails(true);
    EXPECT_FALSE(driver.initializeAnalyser());
    EXPECT_FALSE(driver.initializeMotorControl(0x0100007Fu, 4001));
    EXPECT_FALSE(driver.initializeCamera());
    EXPECT_FALSE(driver.initializeFocusControl(0x0100007Fu, 4001));
    EXPECT_EQ(standin::takeCalls(),
              (Calls{"initializeAnalyser()", "initializeMotorControl(16777343, 4001)", "initializeCamera(\"***\")",
                     "initializeFocusControl(16777343, 4001)"}));
    EXPECT_EQ(driver.engineHandle, nullptr);
    EXPECT_EQ(driver.motorHandle, nullptr);
    EXPECT_EQ(driver.cameraHandle, nullptr);
    EXPECT_EQ(driver.focusHandle, nullptr);
    EXPECT_EQ(driver.findCladdings(nullptr, 1, nullptr, nullptr), 2);
    EXPECT_EQ(driver.goHome(ZH_MOTOR_SCAN), 7);
    EXPECT_EQ(driver.getImage(nullptr), 6);
    EXPECT_EQ(driver.doFocusLowMag(0, nullptr), 5);
    EXPECT_EQ(standin::takeCalls(), Calls{});
}
