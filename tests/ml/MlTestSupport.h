// Fixtures of the network analyser tests: model files placed in the test's
// working directory, a circle fit that a test scripts, and images.
#pragma once
#include "FitTestSupport.h"
#include "StubAnalysis.h"
#include "ZHMlLocNetwork.h"

#include <functional>
#include <string>
#include <vector>

// Copies a model into the working directory (or its "libs/" folder) under
// the name the engine looks for.
void installModel(const std::string& from, const std::string& as, bool intoLibs = false);
// The engine's own models, and the known-output models of the decoding tests.
std::string engineModel(const std::string& name);
std::string knownModel(const std::string& name);
// Installs known-output models as the two localisation models (an empty
// name installs none).
void installKnownModels(const std::string& hm, const std::string& lm);

// A circle fit that records every box it is given and answers with the
// box's centre and the expected diameter when `finds` says so (always, by
// default).
class ScriptedRefiner : public CladdingRefiner {
public:
    struct Call {
        std::string kind; // "fit" or "hough"
        int fiberType;
        cv::Rect box;
        float expected;
        float nmPerPixel;
        int medianSize;
    };
    bool refine(int fiberType, const cv::Mat& image, const cv::Rect& box, float expectedDiameterPix,
                float nmPerPixel, float* centerX, float* centerY, float* diameterPix) override;
    bool hough(const cv::Mat& image, const cv::Rect& box, float expectedDiameterPix, float nmPerPixel,
               float* centerX, float* centerY, float* diameterPix, int medianSize) override;

    std::function<bool(const Call&)> finds = [](const Call& c) { return c.kind == "fit"; };
    std::vector<Call> calls;
};

// An analyser over the installed models with a scripted circle fit.
struct ScriptedNetwork {
    ScriptedRefiner* refiner;
    std::unique_ptr<ZHMlLocNetwork> net;
    ScriptedNetwork();
};

// An 8-bit image the engine takes, with its pixels.
struct GreyImage {
    std::vector<uint8_t> pixels;
    ZH_Image image{};
    GreyImage(int width, int height, float nmPerPixel, uint8_t grey = 150);
    explicit GreyImage(const zh::sim::Scene& scene);
    cv::Mat mat() { return cv::Mat(image.height, image.width, CV_8UC1, pixels.data()); }
};

ZH_ArraySettings arraySettings(int cols, int rows, float pitchUm, float pinUm);

// One 125 um fibre at (x, y) on an end face of the fit tests' look.
zh::sim::Scene oneFibre(int width, int height, double nmPerPixel, double x, double y);
// A row of 12 fibres at 250 um between two 700 um guide holes 4.6 mm apart,
// at low magnification on a full sensor frame, turned by angle about the
// frame's centre.
zh::sim::Scene mtFerrule(double angle = 0.0);

// The records of one type in a result list, in order.
template <typename T>
std::vector<const T*> recordsOf(const ResultList& list, int type)
{
    std::vector<const T*> out;
    for (const ZH_FeatureHead* r : list)
        if (r->featureType == type)
            out.push_back(reinterpret_cast<const T*>(r));
    return out;
}

// Owns the records an analyser reports in a test.
struct OwnedList {
    ResultList list;
    ~OwnedList();
};
