#pragma once
// A driver over the recording stand-ins, and the texts the tests compare.

#include "StandinLog.h"
#include "zhDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using Calls = std::vector<std::string>;

inline std::string resultText(int v) { return "int " + std::to_string(v); }
inline std::string resultText(float v) { return "float " + standin::text(v); }
inline std::string resultText(bool v) { return v ? "bool true" : "bool false"; }
inline std::string resultText(const char* v) { return "text " + standin::text(v); }

// The stand-in exports answer only for themselves: a real library behind the
// driver would answer its own version text.
inline void expectStandinsLoaded()
{
    standin::setAnswers(0, 0.0f, "stand-in");
    zhDriver driver;
    ASSERT_STREQ(driver.getAnalyserVersion(), "stand-in");
    ASSERT_STREQ(driver.getMotorControlVersion(), "stand-in");
    ASSERT_STREQ(driver.getCameraVersion(), "stand-in");
    ASSERT_STREQ(driver.getFocusControlVersion(), "stand-in");
    standin::takeCalls();
}

// A driver with all four handles open; the opening calls are taken off the log.
inline std::unique_ptr<zhDriver> openDriver()
{
    auto driver = std::make_unique<zhDriver>();
    EXPECT_TRUE(driver->initializeAnalyser());
    EXPECT_TRUE(driver->initializeMotorControl(0x0100007Fu, 4001));
    EXPECT_TRUE(driver->initializeCamera());
    EXPECT_TRUE(driver->initializeFocusControl(0x0100007Fu, 4001));
    standin::takeCalls();
    return driver;
}
