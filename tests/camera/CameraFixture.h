// Shared set-up of the camera library tests: the simulated SDK's cameras,
// the library's configuration in the test's working directory, and handles
// that are closed at the end of every test (a camera left open would keep
// its threads running into the process exit).
#pragma once
#include "Camera.h"
#include "CameraSdkModule.h"
#include "SimCamera.h"
#include "TxtLog.h"
#include "ZHCameraContainer.h"
#include "ZHCameraControl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace sim = zh::sim::camera;

inline void writeLogFlags(const std::string& flags)
{
    std::ofstream("zhConfigurationFile.ini") << "[log]\nflags=" << flags << "\n";
}

// Lines of the text log (in memory) that contain the text.
inline std::vector<std::string> logLinesWith(const std::string& text)
{
    std::vector<std::string> out;
    for (const auto& line : TxtLog::instance().lines())
        if (line.find(text) != std::string::npos)
            out.push_back(line);
    return out;
}

inline bool writesContain(const std::string& serial, const std::string& write)
{
    for (const auto& w : sim::featureWrites(serial))
        if (w == write)
            return true;
    return false;
}

class CameraFixture : public ::testing::Test {
protected:
    static constexpr const char* kSerial = "SIM32080001";

    void SetUp() override { writeLogFlags("info"); }

    void TearDown() override
    {
        for (Camera* c : m_opened)
            while (closeCamera(c) == ZH_CAMERA_REFERENCES_REMAIN) {
            }
    }

    Camera* open(const char* text = "***")
    {
        Camera* c = initializeCamera(text);
        if (c)
            m_opened.push_back(c);
        return c;
    }

    // Sets a feature through the SDK, as another program on the camera would.
    static void setEnumFeature(Camera* c, const char* name, const char* entry)
    {
        SV_FEATURE_HANDLE f = nullptr;
        ASSERT_EQ(sdk().SVFeatureGetByName(c->hRemoteDev, name, &f), 0) << name;
        ASSERT_EQ(sdk().SVFeatureSetValueEnum(c->hRemoteDev, f, entry, false), 0) << name << "=" << entry;
    }

private:
    std::vector<Camera*> m_opened;
};
