// The segmentation analyser (".MLSEG", cladding mode 5): a model rebuilds the
// window around one cladding as it would look without defects; pixels where
// the image and the rebuilt window differ by more than a threshold set by the
// dirt sensitivity are grouped by density, and every group becomes a particle
// of that cladding.
#pragma once
#include "OnnxModel.h"
#include "ZHMlAnalysis.h"

#include <opencv2/core.hpp>

#include <vector>

class ZHMlSegNetwork : public ZHMlAnalysis {
public:
    static constexpr const char* kModel = "zhCaHmV1.onnx";

    // Loads the model; a failure is written to standard output and leaves
    // the analyser without a model (every analysis then gives 7).
    ZHMlSegNetwork();
    ~ZHMlSegNetwork() override;

    int setImageData(const ZH_Image& image) override;
    int findHoles(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list, int count) override;
    int findHolesLM(int fiberType, const ZH_ArraySettings* settings, ResultList& list, int count) override;
    int analyzeFerrule(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list) override;
    // The particles of the cladding at the settings' centre, which the list
    // must hold. 0; 5 null settings, no image or no cladding diameter; 6 no
    // cladding listed there; 7 the model cannot run.
    int analyzeCladding(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list) override;

    // Density grouping: a point with at least `minimum` points (itself
    // included) closer than `radius` starts or extends a group, and its
    // neighbours join it. Groups in the order of their first point, each
    // with its indices ascending.
    static std::vector<std::vector<int>> groupPoints(const std::vector<cv::Point2f>& points, float radius,
                                                     int minimum);

    // The defect threshold of a dirt sensitivity (clamped to 0..1): 1 at 0,
    // 0.04 at 0.5, 0.01 at 1.
    static float defectThreshold(float dirtSensitivity);

    const zh::ml::OnnxModel& model() const { return m_model; }
    int windowWidth() const { return m_windowWidth; }
    int windowHeight() const { return m_windowHeight; }
    const cv::Mat& workingImage() const { return m_working; }
    const std::vector<float>& inputBuffer() const { return m_input; }
    const std::vector<float>& outputBuffer() const { return m_output; }

    float groupingRadius = 2.0f;
    float minimumGroupSize = 5.0f;

private:
    // The window around the cladding centre: the cladding disc of the
    // working image, white around it, its inner disc's mean brought to 175.
    struct Window {
        cv::Mat pixels;   // 8-bit, Ww x Wh
        cv::Mat inner;    // 255 inside the inner disc
        float level = 0;  // the inner disc's mean grey before the shift
    };
    Window makeWindow(const ZH_AnalysisSettings& settings, float k) const;
    // Runs the window through the model into the output buffer; 0 or 7.
    int runModel(const cv::Mat& window);
    // Turns one group of defect points into a particle; null when none of
    // its points lies inside the working image.
    ZH_Particle* makeParticle(const std::vector<cv::Point2f>& points, const std::vector<int>& group,
                              const ZH_AnalysisSettings& settings, float level, float k) const;
    void endRun();

    cv::Mat m_working;
    cv::Mat m_blob;
    zh::ml::OnnxModel m_model;
    std::vector<float> m_input;
    std::vector<float> m_output;
    int32_t m_windowWidth = 0;
    int32_t m_windowHeight = 0;
    int64_t m_inputCount = 0;
    int64_t m_outputCount = 0;
};
