#include "DriverTestSupport.h"

#include <functional>

namespace {

ZH_Image image{450.0f, 640, 480, 8, nullptr};
ZH_Image secondExposure{450.0f, 640, 480, 8, nullptr};
ZH_AnalysisSettings settings{};
ZH_ArraySettings arraySettings{};
ZH_FocusRequest request{};
unsigned char frame[16];
void onResults(ZH_FeatureHead**, uint32_t) {}
void onExposure(float) {}

std::string p(const void* pointer) { return standin::nameOf(pointer); }
template <typename R, typename... A>
std::string p(R (*f)(A...))
{
    return standin::nameOf(reinterpret_cast<const void*>(f));
}

struct Row {
    std::string expectedCall; // with @R for the answer of the stand-in
    std::function<std::string(zhDriver&)> call;
    enum Answer { Int, Float, Text } answer;
};

#define R(expected, answer, expr) Row{expected, [](zhDriver& d) { return resultText(expr); }, Row::answer}

std::vector<Row> rows()
{
    return {
        // Image engine.
        R("findCladdings(engine, " + p(&image) + ", 2, " + p(&settings) + ", " + p(onResults) + ")", Int,
          d.findCladdings(&image, 2, &settings, onResults)),
        R("findCladdingsLM(engine, " + p(&image) + ", 1, " + p(&arraySettings) + ", " + p(onResults) + ")", Int,
          d.findCladdingsLM(&image, 1, &arraySettings, onResults)),
        R("analyseFiber(engine, 2, " + p(&settings) + ", " + p(onResults) + ")", Int,
          d.analyseFiber(2, &settings, onResults)),
        R("analyseFiberHdr(engine, 1, " + p(&settings) + ", " + p(&secondExposure) + ", " + p(onResults) + ")", Int,
          d.analyseFiberHdr(1, &settings, &secondExposure, onResults)),
        R("getInputImage(engine, " + p(&image) + ")", Int, d.getInputImage(&image)),
        R("getFoundCladdingsNum(engine)", Int, d.getFoundCladdingsNum()),
        R("cancelAnalysis(engine)", Int, d.cancelAnalysis()),
        R("getAnalyserVersion()", Text, d.getAnalyserVersion()),
        // Camera, through the device interface.
        R("getCameraInfo(camera)", Text, d.getCameraInfo()),
        R("getCameraTemperature(camera)", Float, d.getCameraTemperature()),
        R("getCameraTemperature(camera)", Float, static_cast<Microscope&>(d).getCameraTemperature()),
        R("getImageWidth(camera)", Int, d.getImageWidth()),
        R("getImageHeight(camera)", Int, d.getImageHeight()),
        R("getExposureTime(camera)", Float, d.getExposureTime()),
        R("setExposureTime(camera, 12345.5)", Int, d.setExposureTime(12345.5f)),
        R("startStream(camera, false, null)", Int, d.startStream()),
        R("stopStream(camera)", Int, d.stopStream()),
        R("getImage(camera, " + p(frame) + ")", Int, d.getImage(frame)),
        R("getCameraVersion()", Text, d.getCameraVersion()),
        R("getCameraLastError()", Int, d.getCameraLastError()),
        // Camera, the driver's own forwarders.
        R("setGainDb(camera, 6.25)", Int, d.setGainDb(6.25f)),
        R("getGainDb(camera)", Float, d.getGainDb()),
        R("setImageDecimation(camera, 1)", Int, d.setImageDecimation(true)),
        R("setImageDecimation(camera, 0)", Int, d.setImageDecimation(false)),
        R("getImageDecimation(camera)", Int, d.getImageDecimation()),
        R("setAutoExposure(camera, true, 0.75, 320.5, 240.25, 62.5, 5, 40, 451.5, " + p(onExposure) + ")", Int,
          d.setAutoExposure(true, 0.75f, 320.5f, 240.25f, 62.5f, 5.0f, 40.0f, 451.5f, onExposure)),
        // Motion controller, through the device interface.
        R("getCameraID(motor)", Text, d.getCameraID()),
        R("goHome(motor, 2)", Int, d.goHome(ZH_MOTOR_PAN)),
        R("getFPGAVersion(motor)", Text, d.getFPGAVersion()),
        R("getIDN(motor)", Text, d.getIDN()),
        R("getConfig(motor)", Text, d.getConfig()),
        R("getInfo(motor)", Text, d.getInfo()),
        R("getSystemError(motor)", Text, d.getSystemError()),
        R("getMotorControlVersion()", Text, d.getMotorControlVersion()),
        R("getLastError(motor)", Int, d.getLastError()),
        // Motion controller, the driver's own forwarders.
        R("setPanPosition(motor, 12.5)", Int, d.setPanPosition(12.5f)),
        R("setScanPosition(motor, -3.25)", Int, d.setScanPosition(-3.25f)),
        R("setFocusPosition(motor, 1.375)", Int, d.setFocusPosition(1.375f)),
        R("getPanPosition(motor)", Float, d.getPanPosition()),
        R("getScanPosition(motor)", Float, d.getScanPosition()),
        R("getFocusPosition(motor)", Float, d.getFocusPosition()),
        R("setPanMoveSpeed(motor, 800)", Int, d.setPanMoveSpeed(800.0f)),
        R("setScanMoveSpeed(motor, 650.5)", Int, d.setScanMoveSpeed(650.5f)),
        R("getPanMoveSpeed(motor)", Float, d.getPanMoveSpeed()),
        R("getScanMoveSpeed(motor)", Float, d.getScanMoveSpeed()),
        R("getPanMinDistance(motor)", Float, d.getPanMinDistance()),
        R("getScanMinDistance(motor)", Float, d.getScanMinDistance()),
        R("setFocusMoveSpeeds(motor, 3000, 1500, 250)", Int, d.setFocusMoveSpeeds(3000.0f, 1500.0f, 250.0f)),
        R("setFocusSpeedIndex(motor, 2)", Int, d.setFocusSpeedIndex(ZH_FOCUS_SPEED_LOW)),
        R("getFocusSpeedIndex(motor)", Int, d.getFocusSpeedIndex()),
        R("getFocusSpeed(motor, 1)", Float, d.getFocusSpeed(ZH_FOCUS_SPEED_MEDIUM)),
        R("getFocusMinDistance(motor, 0)", Float, d.getFocusMinDistance(ZH_FOCUS_SPEED_HIGH)),
        R("getFocusRangeMin(motor)", Float, d.getFocusRangeMin()),
        R("getFocusRangeMax(motor)", Float, d.getFocusRangeMax()),
        R("setMagnificationMirror(motor, 1)", Int, d.setMagnificationMirror(ZH_MAGNIFICATION_LOW)),
        R("getMagnificationMirror(motor)", Int, d.getMagnificationMirror()),
        R("setMagnificationMotors(motor, 0, true)", Int, d.setMagnificationMotors(ZH_MAGNIFICATION_HIGH, 1)),
        R("setMagnificationMotors(motor, 1, false)", Int, d.setMagnificationMotors(ZH_MAGNIFICATION_LOW, 0)),
        R("setRingLight(motor, 8, 100)", Int, d.setRingLight(8, 100)),
        R("setAxialPWM(motor, 1, 40)", Int, d.setAxialPWM(40)),
        // Autofocus.
        R("doFocusLowMag(focus, 2, " + p(&request) + ")", Int, d.doFocusLowMag(2, &request)),
        R("doFocusHighMag(focus, 4096, " + p(&request) + ")", Int, d.doFocusHighMag(4096, &request)),
        R("getFocusControlVersion()", Text, d.getFocusControlVersion()),
        R("getFocusLastError(focus)", Int, d.getFocusLastError()),
    };
}

} // namespace

TEST(DriverForwarders, HandleFirstArgumentsUnchangedLibraryResultReturned)
{
    expectStandinsLoaded();
    auto driver = openDriver();
    const std::vector<Row> table = rows();
    for (size_t i = 0; i < table.size(); ++i) {
        const Row& row = table[i];
        // A different answer for every row, so a fixed value cannot pass.
        const int intAnswer = 100 + int(i);
        const float floatAnswer = 0.5f + float(i) * 1.25f;
        const std::string textAnswer = "reply " + std::to_string(i);
        standin::setAnswers(intAnswer, floatAnswer, textAnswer.c_str());

        const std::string result = row.call(*driver);

        SCOPED_TRACE(row.expectedCall);
        EXPECT_EQ(standin::takeCalls(), Calls{row.expectedCall});
        switch (row.answer) {
        case Row::Int: EXPECT_EQ(result, resultText(intAnswer)); break;
        case Row::Float: EXPECT_EQ(result, resultText(floatAnswer)); break;
        case Row::Text: EXPECT_EQ(result, resultText(textAnswer.c_str())); break;
        }
    }
}

TEST(DriverForwarders, ANullTextOfTheLibraryIsPassedOn)
{
    auto driver = openDriver();
    standin::setAnswers(0, 0.0f, nullptr);
    EXPECT_EQ(driver->getIDN(), nullptr);
    EXPECT_EQ(driver->getCameraID(), nullptr);
    EXPECT_EQ(standin::takeCalls(), (Calls{"getIDN(motor)", "getCameraID(motor)"}));
}
