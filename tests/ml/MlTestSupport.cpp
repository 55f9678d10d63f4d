/*
 * Puts model files where the network under test looks for them and supplies the images, settings
 * and scripted circle fit that the tests run it on. A test installs its models first, then builds
 * the network, sets an image and searches into a list that frees its records. The scripted fit
 * logs every request before answering, so a test can check both what was asked and what was
 * reported.
 */
#include "MlTestSupport.h"

#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

// Paths are relative to the working directory, and a file left by an earlier test is replaced.
// Tests running at the same time in one directory would therefore swap each other's models. A
// missing source file throws.
void installModel(const std::string& from, const std::string& as, bool intoLibs)
{
    const fs::path dir = intoLibs ? fs::path("libs") : fs::path(".");
    fs::create_directories(dir);
    fs::copy_file(from, dir / as, fs::copy_options::overwrite_existing);
}

std::string engineModel(const std::string& name) { return std::string(ZH_MODEL_DIR) + "/" + name; }

std::string knownModel(const std::string& name) { return std::string(ZH_TEST_MODEL_DIR) + "/" + name + ".onnx"; }

// An empty name skips that model but does not remove a file already installed.
void installKnownModels(const std::string& hm, const std::string& lm)
{
    if (!hm.empty())
        installModel(knownModel(hm), ZHMlLocNetwork::kHmModel);
    if (!lm.empty())
        installModel(knownModel(lm), ZHMlLocNetwork::kLmModel);
}

bool ScriptedRefiner::refine(int fiberType, const cv::Mat&, const cv::Rect& box, float expected, float nmPerPixel,
                             float* centerX, float* centerY, float* diameterPix)
{
    // Logged before the decision, so refused boxes count as calls too. The -1 marks a fit without
    // a median size. On refusal the outputs stay untouched.
    calls.push_back({"fit", fiberType, box, expected, nmPerPixel, -1});
    if (!finds(calls.back()))
        return false;
    *centerX = box.x + box.width * 0.5f;
    *centerY = box.y + box.height * 0.5f;
    *diameterPix = expected;
    return true;
}

bool ScriptedRefiner::hough(const cv::Mat&, const cv::Rect& box, float expected, float nmPerPixel, float* centerX,
                            float* centerY, float* diameterPix, int medianSize)
{
    // Type 0 fills the field because this call is given no fibre type.
    calls.push_back({"hough", 0, box, expected, nmPerPixel, medianSize});
    if (!finds(calls.back()))
        return false;
    *centerX = box.x + box.width * 0.5f;
    *centerY = box.y + box.height * 0.5f;
    *diameterPix = expected;
    return true;
}

ScriptedNetwork::ScriptedNetwork()
{
    auto r = std::make_unique<ScriptedRefiner>();
    // The pointer has to be taken before the move empties r. The network owns the refiner, so this
    // pointer is valid only as long as the network lives.
    refiner = r.get();
    net = std::make_unique<ZHMlLocNetwork>(std::move(r));
}

GreyImage::GreyImage(int width, int height, float nmPerPixel, uint8_t grey)
    : pixels(static_cast<size_t>(width) * static_cast<size_t>(height), grey)
{
    // The image only points into pixels, so the buffer must neither be resized nor go away while
    // the image is in use.
    image = {nmPerPixel, width, height, 8, pixels.data()};
}

GreyImage::GreyImage(const zh::sim::Scene& scene) : pixels(zh::sim::render(scene))
{
    image = {static_cast<float>(scene.nmPerPixel), scene.width, scene.height, 8, pixels.data()};
}

ZH_ArraySettings arraySettings(int cols, int rows, float pitchUm, float pinUm)
{
    // Zeroes every field that is not set below.
    ZH_ArraySettings a{};
    a.settings = defaultSettings();
    a.cols = cols;
    a.rows = rows;
    a.hSpacing = pitchUm;
    a.vSpacing = pitchUm;
    a.pinSize = pinUm;
    return a;
}

zh::sim::Scene oneFibre(int width, int height, double nmPerPixel, double x, double y)
{
    zh::sim::Scene s = endFace(width, height, nmPerPixel);
    addFibre(s, x, y);
    return s;
}

zh::sim::Scene mtFerrule(double angle)
{
    zh::sim::Scene s = endFace(3208, 2192, 2250);
    const double cx = 1604, cy = 1096, half = s.umToPx(2300);
    // Added only to obtain its look and removed again, or the row would have 13 fibres. The look
    // is copied out before clear() destroys the original.
    addFibre(s, 0, 0); // the look of every fibre of the row
    const zh::sim::SceneFibre look = s.fibres.back();
    s.fibres.clear();
    zh::sim::addFibreArray(s, 12, 1, 250, cx, cy, angle, look);
    // The holes lie 2300 um, 1022 px, on either side of the centre, at x = 582 and 2626 for angle
    // 0. The angle is in radians and turns the holes together with the row.
    s.holes.push_back({cx - half * std::cos(angle), cy - half * std::sin(angle), 700, 25});
    s.holes.push_back({cx + half * std::cos(angle), cy + half * std::sin(angle), 700, 25});
    return s;
}

OwnedList::~OwnedList()
{
    // Pointers taken from the list die with it. Freeing here also covers tests that a failed
    // assertion ends early.
    for (ZH_FeatureHead* r : list)
        zh::engine::freeRecord(r);
}
