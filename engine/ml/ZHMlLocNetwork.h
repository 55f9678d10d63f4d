// The localisation analyser (".MLLOC"): two box-detection models propose
// claddings (and, at low magnification, guide holes); a circle fit inside
// each proposed box settles its centre and diameter.
//   findHoles    the cladding search of findCladdings
//   setScale     shrinks the image so that a guide hole looks like a cladding
//   findHolesLM  the low-magnification search of findCladdingsLM: guide
//                holes, the fibre-array frame between them, the claddings in
//                that frame
#pragma once
#include "OnnxModel.h"
#include "ZHMlAnalysis.h"

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <array>
#include <filesystem>
#include <memory>
#include <vector>

// The circle fits that settle a proposed box. Outputs are written only when
// the fit returns true.
class CladdingRefiner {
public:
    virtual ~CladdingRefiner() = default;
    // The engine's cladding fit on a cut-out around the box.
    virtual bool refine(int fiberType, const cv::Mat& image, const cv::Rect& box, float expectedDiameterPix,
                        float nmPerPixel, float* centerX, float* centerY, float* diameterPix) = 0;
    // The Hough circle search around the box (medianSize 0: no median filter).
    virtual bool hough(const cv::Mat& image, const cv::Rect& box, float expectedDiameterPix, float nmPerPixel,
                       float* centerX, float* centerY, float* diameterPix, int medianSize) = 0;
};

namespace zh::ml {

using Box = std::array<float, 4>; // (a1, b1, a2, b2)

// Greedy suppression: repeatedly keeps the best remaining box and removes
// every box whose intersection with it, over its own area (one added to each
// side), is above the threshold. Kept indices by descending score; among
// equal scores the higher index first.
std::vector<int> suppressOverlaps(const std::vector<Box>& boxes, const std::vector<float>& scores,
                                  float threshold);

struct Detection {
    float x1, y1, x2, y2, score; // prepared-input pixels, x along input dimension 1
};

} // namespace zh::ml

class ZHMlLocNetwork : public ZHMlAnalysis {
public:
    // Dimensions 1 and 2 of a model's input (0 while no model is loaded).
    struct InputSize {
        int32_t n1 = 0, n2 = 0;
    };

    // One model with its buffers, its run and the decoding of its outputs.
    class NetSession {
    public:
        NetSession() = default;
        virtual ~NetSession();

        // Loads the model found by findModelFile. Throws zh::ml::OrtError
        // (also for a model without the localisation layout: one input
        // (1, N1, N2, 3), two outputs of five dimensions with at least six
        // values per cell).
        void loadModel(const std::filesystem::path& fileName);
        // 0, or 6 when the input does not fit or the run fails.
        int run(const std::vector<float>& prepared);

        struct Decoded {
            std::vector<zh::ml::Box> boxes;
            std::vector<float> scores;
            std::vector<int> kept;
        };
        // The boxes of output k whose score is above the score threshold, and
        // those kept by suppression at the overlap threshold.
        Decoded decodeOutput(int k) const;
        // Both outputs decoded and suppressed jointly; empties the buffers and
        // releases the run's tensors.
        std::vector<zh::ml::Detection> getDetections();

        InputSize inputSize() const { return m_inputSize; }
        const zh::ml::OnnxModel& model() const { return m_model; }

        float scoreThreshold = 0.2f;
        float overlapThreshold = 0.5f;

    private:
        zh::ml::OnnxModel m_model;
        std::vector<float> m_output[2];
        InputSize m_inputSize;
    };

    // Side of the square canvas a prepared input was made from.
    struct Canvas {
        int32_t width = 0, height = 0;
    };

    // The frame between two guide holes, working-image pixels; all 0: none.
    struct FrameRect {
        float x = 0, y = 0, width = 0, height = 0;
        bool none() const { return x == 0 && y == 0 && width == 0 && height == 0; }
    };

    static constexpr const char* kHmModel = "zhCfHmV4.onnx";
    static constexpr const char* kLmModel = "zhCfLmV2.onnx";
    // Images coarser than this use the low-magnification input size.
    static constexpr float kLowMagNmPerPixel = 1000.0f;

    // Loads both models; a load failure is written to standard output and
    // leaves that session (and the ones after it) without a model.
    explicit ZHMlLocNetwork(std::unique_ptr<CladdingRefiner> refiner);
    ~ZHMlLocNetwork() override;

    int setImageData(const ZH_Image& image) override;
    int setScale(const ZH_Image& image, float factor) override;
    int findHoles(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list, int count) override;
    int findHolesLM(int fiberType, const ZH_ArraySettings* settings, ResultList& list, int count) override;
    int analyzeFerrule(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list) override;
    int analyzeCladding(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list) override;

    // The network input for an 8-bit image: extended with white to at least
    // 640 x 640, scaled onto a square canvas of its larger side, then laid
    // out (1, N1, N2, 3). Empty (canvas unchanged) when a dimension is 0.
    std::vector<float> prepareInput(const cv::Mat& image, InputSize size, Canvas& canvas);

    // The guide holes of the scaled image and the frame between them.
    FrameRect findGuideHoles(const ZH_ArraySettings* settings, ResultList& list);

    NetSession& hmSession() { return m_hm; }
    NetSession& lmSession() { return m_lm; }
    const cv::Mat& workingImage() const { return m_working; }
    Canvas canvas() const { return m_canvas; }
    Canvas scaledCanvas() const { return m_scaledCanvas; }
    const std::vector<float>& preparedInput() const { return m_prepared; }
    const std::vector<float>& scaledInput() const { return m_scaledInput; }
    const cv::Mat& scaledImage() const { return m_scaled; }

private:
    // The session whose input size suits images of this scale.
    NetSession& sessionForScale(float nmPerPixel) { return nmPerPixel > kLowMagNmPerPixel ? m_lm : m_hm; }
    // Runs the prepared input through the session it was made for and
    // releases it; 0 or 6.
    int runPrepared(NetSession*& session);
    // Fits a circle in the box: the cladding fit, then (medianSize >= 0) the
    // Hough search when the fit found nothing. d stays 0 when neither finds.
    void settle(int fiberType, const cv::Rect& box, float expected, float scale, int houghMedian, float& cx,
                float& cy, float& d);
    // prepareInput into a buffer of the analyser's (its memory kept).
    void prepareInto(const cv::Mat& image, InputSize size, Canvas& canvas, std::vector<float>& input);
    void makeInput(const cv::Mat& image, InputSize size, Canvas& canvas, std::vector<float>& input);
    // The float of each grey level in the blob of the network input.
    static const std::array<float, 256>& blobLevels();
    // The cladding's diameter in pixels of the working image; 0 when the
    // diameter given makes none (not above 0, not a number, beyond kFitMaxSizePx).
    float expectedDiameter(float claddingUm) const;
    // Reports a cladding record; false when the search is to stop.
    bool reportCladding(float cx, float cy, float d, ResultList& list);

    cv::Mat m_working;
    Canvas m_canvas;
    std::vector<float> m_prepared;
    NetSession* m_preparedFor = nullptr;
    cv::Mat m_scaled;
    Canvas m_scaledCanvas;
    std::vector<float> m_scaledInput;
    cv::dnn::Net m_permute;
    NetSession m_hm;
    NetSession m_lm;
    std::unique_ptr<CladdingRefiner> m_refiner;
};
