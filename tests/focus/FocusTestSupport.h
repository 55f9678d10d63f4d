// Shared set-up of the focus library tests: the simulated microscope (the
// board simulator on a free port of 127.0.0.1 coupled to the camera
// stand-in in this process), and handles that are closed at the end of
// every test.
#pragma once
#include "BoardSimulator.h"
#include "FocusFrame.h"
#include "MicroscopeCoupling.h"
#include "SimCamera.h"
#include "ZHCameraControl.h"
#include "ZHFocusControl.h"
#include "ZHFocusModule.h"
#include "ZHMotorControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace simcam = zh::sim::camera;

// 127.0.0.1 as the libraries take it (first octet in the lowest byte).
constexpr uint32_t kLoopback = 127u | (1u << 24);
constexpr const char* kSerial = "SIM32080001";

// A camera feature's value as a number (the stand-in's text of it).
double featureNumber(const std::string& name);

class MicroscopeRig : public ::testing::Test {
protected:
    // Simulated seconds per real second of the board: moves and trigger
    // pulses of a fast board are over at once; a focus run whose frames
    // matter runs at the real pace, at which the camera draws every frame.
    static constexpr double kFastBoard = 50.0;
    static constexpr double kFramePaceBoard = 1.0;

    void SetUp() override { startRig(kFastBoard); }
    void TearDown() override;
    void startRig(double timeScale, const zh::sim::MicroscopeOptions& scene = {});

    ZHFocusModule* openFocus();
    CPangolixMotor* openMotor();
    Camera* openCamera();
    // The camera as the program's live view leaves it before a run at this
    // magnification: exposure and gain that suit the run's light.
    void liveView(ZHFocusModule* focus, int magnification);

    std::unique_ptr<zh::sim::BoardSimulator> board;
    std::unique_ptr<zh::sim::MicroscopeCoupling> coupling;

private:
    std::vector<ZHFocusModule*> m_focus;
    std::vector<CPangolixMotor*> m_motors;
    std::vector<Camera*> m_cameras;
};

// The speed table selected at each switch-on of the camera trigger in a
// board log (table: the one selected when the log begins), and whether every
// switch-on was followed by a switch-off before the next one.
struct Passes {
    std::vector<int> tables;
    bool pairedOff = true;
};
Passes passesOf(const std::vector<std::string>& log, int table);

// The command lines of the board's log that begin with the prefix.
std::vector<std::string> linesStarting(const std::vector<std::string>& log, const std::string& prefix);
