// The deliverable writes its text log when it is unloaded, and only when the
// log holds lines.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> textLogs()
{
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator("."))
        if (e.path().filename().string().rfind("txtlog_", 0) == 0)
            out.push_back(e.path());
    return out;
}

// Loads the library, runs the body with it, unloads it and checks that it is gone.
template <class Body>
void withLibrary(Body body)
{
    const std::string path = std::string(std::getenv("ZH_BIN_DIR")) + "/libZHCameraControl.so";
    void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    body(lib);
    ASSERT_EQ(dlclose(lib), 0);
    EXPECT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr) << "the library stayed loaded";
}

void failAnOpening(void* lib)
{
    using Init = void* (*)(const char*);
    auto init = reinterpret_cast<Init>(dlsym(lib, "initializeCamera"));
    ASSERT_NE(init, nullptr);
    unsetenv("SVS_SDK_BIN_64");
    EXPECT_EQ(init("***"), nullptr);
}

} // namespace

TEST(CameraUnload, WritesTheLoggedLinesAtUnload)
{
    std::ofstream("zhConfigurationFile.ini") << "[log]\nflags=panic\n";
    withLibrary([](void* lib) {
        failAnOpening(lib);
        EXPECT_TRUE(textLogs().empty()); // nothing is written before the unload
    });
    const auto logs = textLogs();
    ASSERT_EQ(logs.size(), 1u);
    std::ifstream in(logs[0]);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_NE(line.find(": ZHCameraContainer::findCamera SVLibInit FAILED, code: -1001, GetLastError: "),
              std::string::npos)
        << line;
}

TEST(CameraUnload, WritesNoFileWhenNothingWasKept)
{
    // No configuration: level 0, the failure is not kept.
    withLibrary([](void* lib) { failAnOpening(lib); });
    EXPECT_TRUE(textLogs().empty());
    // A library that logged nothing.
    std::ofstream("zhConfigurationFile.ini") << "[log]\nflags=info\n";
    withLibrary([](void* lib) { EXPECT_NE(dlsym(lib, "getCameraVersion"), nullptr); });
    EXPECT_TRUE(textLogs().empty());
}
