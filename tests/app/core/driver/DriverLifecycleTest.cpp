#include "DriverTestSupport.h"

TEST(DriverLifecycle, OpensKeepTheLibrariesHandles)
{
    expectStandinsLoaded();
    zhDriver driver;
    // 127.0.0.2 in network order, as the caller hands it over.
    const uint32_t address = 127u | 0u << 8 | 0u << 16 | 2u << 24;
    EXPECT_TRUE(driver.initializeAnalyser());
    EXPECT_TRUE(driver.initializeMotorControl(address, 5000));
    EXPECT_TRUE(driver.initializeFocusControl(address, 5000));
    EXPECT_EQ(standin::takeCalls(), (Calls{"initializeAnalyser()", "initializeMotorControl(33554559, 5000)",
                                           "initializeFocusControl(33554559, 5000)"}));
    EXPECT_EQ(driver.engineHandle, standin::handleOf("engine"));
    EXPECT_EQ(driver.motorHandle, standin::handleOf("motor"));
    EXPECT_EQ(driver.focusHandle, standin::handleOf("focus"));
}

TEST(DriverLifecycle, CameraBeforeTheControllerIsAnyCamera)
{
    zhDriver driver;
    EXPECT_TRUE(driver.initializeCamera());
    EXPECT_EQ(standin::takeCalls(), Calls{"initializeCamera(\"***\")"});
    EXPECT_EQ(driver.cameraHandle, standin::handleOf("camera"));
}

TEST(DriverLifecycle, CameraAfterTheControllerIsTheOneItNames)
{
    zhDriver driver;
    ASSERT_TRUE(driver.initializeMotorControl(0x0100007Fu, 4001));
    standin::takeCalls();
    standin::setAnswers(0, 0.0f, "SN-20417");
    EXPECT_TRUE(driver.initializeCamera());
    EXPECT_EQ(standin::takeCalls(), (Calls{"getCameraID(motor)", "initializeCamera(\"SN-20417\")"}));
}

TEST(DriverLifecycle, ClosingTwiceCallsTheLibraryOnce)
{
    auto driver = openDriver();
    standin::setAnswers(13, 0.0f, "");
    EXPECT_EQ(driver->closeConnection(), 13);
    EXPECT_EQ(driver->closeConnection(), 7);
    driver->closeCamera();
    driver->closeCamera();
    driver->closeFocusControl();
    driver->closeFocusControl();
    driver->closeAnalyser();
    driver->closeAnalyser();
    EXPECT_EQ(standin::takeCalls(), (Calls{"closeConnection(motor)", "closeCamera(camera)",
                                           "closeFocusControl(focus)", "closeAnalyser(engine)"}));
    // Every device is now closed: nothing reaches a library.
    EXPECT_EQ(driver->goHome(ZH_MOTOR_FOCUS), 7);
    EXPECT_EQ(driver->getImage(nullptr), 6);
    EXPECT_EQ(driver->doFocusHighMag(0, nullptr), 5);
    EXPECT_EQ(driver->analyseFiber(1, nullptr, nullptr), 2);
    driver.reset();
    EXPECT_EQ(standin::takeCalls(), Calls{});
}

TEST(DriverLifecycle, DeletingClosesCameraFocusMotorInThisOrder)
{
    // main deletes the driver through its device interface.
    Microscope* microscope = openDriver().release();
    delete microscope;
    // The engine handle is its worker's to close.
    EXPECT_EQ(standin::takeCalls(),
              (Calls{"closeCamera(camera)", "closeFocusControl(focus)", "closeConnection(motor)"}));

    // The device interface on its own closes the same way.
    auto* bare = new Microscope;
    bare->cameraHandle = static_cast<Camera*>(standin::handleOf("camera"));
    bare->focusHandle = static_cast<ZHFocusModule*>(standin::handleOf("focus"));
    bare->motorHandle = static_cast<CPangolixMotor*>(standin::handleOf("motor"));
    delete bare;
    EXPECT_EQ(standin::takeCalls(),
              (Calls{"closeCamera(camera)", "closeFocusControl(focus)", "closeConnection(motor)"}));
}

TEST(DriverLifecycle, DeletingClosesOnlyWhatIsOpen)
{
    auto driver = std::make_unique<zhDriver>();
    ASSERT_TRUE(driver->initializeMotorControl(0x0100007Fu, 4001));
    standin::takeCalls();
    driver.reset();
    EXPECT_EQ(standin::takeCalls(), Calls{"closeConnection(motor)"});
}
