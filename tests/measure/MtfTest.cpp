// MTF measurement through the Python runtime, with "mtf4" modules that the
// tests write themselves.
#include "ZHImageEngine.h"

#include "Environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using zh::platform::setEnv;
using zh::platform::unsetEnv;

namespace {

// Writes mtf4.py with the given source into a folder of its own below the
// test's working directory and puts that folder on the runtime's import path.
void useModule(const std::string& folder, const std::string& source)
{
    const fs::path dir = fs::current_path() / folder;
    fs::create_directories(dir);
    std::ofstream(dir / "mtf4.py") << source;
    setEnv("PYTHONPATH", dir.string());
}

// Reports what it was given. It loads one of the runtime's own extension
// modules, as any real measurement would (numerical libraries are such
// modules).
const char kDescribingModule[] = R"(import _json

def calculateMTF(image, width, height):
    return "%dx%d %s %d bytes, %d zero, sum %d" % (
        width, height, type(image).__name__, len(image), image.count(0), sum(image))
)";

std::string mtf(const std::vector<uint8_t>& image, uint16_t width, uint16_t height)
{
    return computeMTF(image.data(), width, height);
}

} // namespace

TEST(Mtf, ReturnsTheModulesAnswerAsTextOnEveryCall)
{
    useModule("describe", kDescribingModule);
    std::vector<uint8_t> image(40 * 30, 7);
    image[0] = 0;
    image[5] = 0;
    image.back() = 255;
    EXPECT_EQ(mtf(image, 40, 30), "40x30 bytes 1200 bytes, 2 zero, sum " + std::to_string(7 * 1197 + 255));
    // The runtime is loaded and started again for the next call.
    EXPECT_EQ(mtf(std::vector<uint8_t>(6, 1), 3, 2), "3x2 bytes 6 bytes, 0 zero, sum 6");

    useModule("half", "def calculateMTF(image, width, height):\n    return 0.5\n");
    EXPECT_EQ(mtf(image, 40, 30), "0.5");
}

TEST(Mtf, AModuleThatFailsGivesAnEmptyReport)
{
    const std::vector<uint8_t> image(16, 50);
    useModule("raising", "def calculateMTF(image, width, height):\n    raise ValueError('no edge')\n");
    EXPECT_EQ(mtf(image, 4, 4), "");
    useModule("nofunction", "x = 1\n");
    EXPECT_EQ(mtf(image, 4, 4), "");
    useModule("badargs", "def calculateMTF(image):\n    return 1\n");
    EXPECT_EQ(mtf(image, 4, 4), "");
    setEnv("PYTHONPATH", (fs::current_path() / "nothing-here").string());
    EXPECT_EQ(mtf(image, 4, 4), "");
    EXPECT_STREQ(computeMTF(nullptr, 4, 4), "incorrect arguments");
}

TEST(Mtf, AMissingRuntimeOrEntryPointIsNamed)
{
    useModule("half", "def calculateMTF(image, width, height):\n    return 0.5\n");
    const std::vector<uint8_t> image(16, 50);
    setEnv("ZH_PYTHON_RUNTIME", "/nonexistent/libpython3.so");
    EXPECT_EQ(mtf(image, 4, 4), "cannot load python3.dll");
    setEnv("ZH_PYTHON_RUNTIME", "libm.so.6");
    EXPECT_EQ(mtf(image, 4, 4), "cannot load Py_DecRef");
    const auto stub = zh::platform::getEnv("ZH_TEST_PYSTUB");
    ASSERT_TRUE(stub);
    setEnv("ZH_PYTHON_RUNTIME", *stub);
    EXPECT_EQ(mtf(image, 4, 4), "cannot load PyObject_CallObject");
    // Each call looks for the runtime again.
    unsetEnv("ZH_PYTHON_RUNTIME");
    EXPECT_EQ(mtf(image, 4, 4), "0.5");
}
