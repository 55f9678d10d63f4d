/*
 * Locates fibre claddings, and guide holes in arrays, by running a detection network on a scaled
 * copy of the image and refining each plausible box on the full image. setImageData stores the
 * working image and prepares the input for the session chosen by scale; findHoles or findHolesLM
 * then uses that input up, so each search needs a new setImageData. For arrays, setScale must come
 * between the two, because the guide hole search needs its reduced image. Detections travel from
 * network input to canvas to working image pixels, and the accepted fits go out through report.
 */
#include "ZHMlLocNetwork.h"

#include "FeatureRecords.h"
#include "FitAnalyse.h"

#include <onnxruntime_c_api.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

using zh::ml::Box;
using zh::ml::Detection;

namespace {

constexpr int kMinSide = 640;       // smaller images are extended with white
constexpr int kCentralRegion = 1333; // single-fibre fallback region

// Nearest integer, halves to the even one.
int roundEven(float v)
{
    // Converting NaN or an infinity to int is undefined, so such values become 0. In the default
    // rounding mode 2.5 gives 2 and 3.5 gives 4.
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::nearbyint(v));
}

cv::Rect roundedRect(float x, float y, float w, float h)
{
    return {roundEven(x), roundEven(y), roundEven(w), roundEven(h)};
}

// A detection's box in pixels of the image its input was made from.
struct ImageBox {
    float x, y, w, h;
};

// Turns corner coordinates in network input pixels into a corner and a size in canvas pixels. With
// a canvas 1280 wide and n1 = 640, a box from x1 = 100 to x2 = 150 becomes x = 200, w = 100.
ImageBox onCanvas(const Detection& d, ZHMlLocNetwork::Canvas canvas, ZHMlLocNetwork::InputSize n)
{
    const float cw = static_cast<float>(canvas.width), ch = static_cast<float>(canvas.height);
    return {d.x1 * cw / n.n1, d.y1 * ch / n.n2, (d.x2 - d.x1) * cw / n.n1, (d.y2 - d.y1) * ch / n.n2};
}

// Passes boxes whose sides fit a circle of expected diameter e.
bool sizeFits(const ImageBox& b, float e)
{
    // The longer side must reach 0.8 e and the shorter must not exceed 2 e. For e = 100 a box of
    // 90 x 20 passes, 70 x 70 is too small and 210 x 210 too large. A zeroed detection fails the
    // first test, which findHolesLM relies on.
    return !(std::max(b.w, b.h) / e < 0.8f || std::min(b.w, b.h) / e > 2.0f);
}

} // namespace

namespace zh::ml {

// Greedy suppression: takes the box with the highest score, drops the remaining boxes it covers
// too much, and repeats. The indices returned therefore run from the highest score down, and
// callers depend on that order. On equal scores the later box wins, since the stable ascending
// sort leaves it nearer the back.
std::vector<int> suppressOverlaps(const std::vector<Box>& boxes, const std::vector<float>& scores, float threshold)
{
    std::vector<int> order(boxes.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return scores[a] < scores[b]; });
    std::vector<int> kept;
    while (!order.empty()) {
        const int c = order.back();
        order.pop_back();
        kept.push_back(c);
        const Box& bc = boxes[c];
        order.erase(std::remove_if(order.begin(), order.end(),
                                   [&](int d) {
                                       const Box& bd = boxes[d];
                                       const float iw = std::max(std::min(bc[2], bd[2]) - std::max(bc[0], bd[0]), 0.0f);
                                       const float ih = std::max(std::min(bc[3], bd[3]) - std::max(bc[1], bd[1]), 0.0f);
                                       // The overlap is measured against the lower-scored box
                                       // alone, not against the union. Boxes (0, 0, 10, 10) and
                                       // (5, 0, 15, 10) share 5 * 10 = 50, and the area with its
                                       // added pixel is 11 * 11 = 121, giving 0.41. With a
                                       // threshold of 0 the second is dropped, whereas boxes that
                                       // merely touch share 0 and both stay.
                                       const float area = (bd[2] - bd[0] + 1.0f) * (bd[3] - bd[1] + 1.0f);
                                       return iw * ih / area > threshold;
                                   }),
                    order.end());
    }
    return kept;
}

} // namespace zh::ml

// ---------------------------------------------------------------------------
// NetSession

ZHMlLocNetwork::NetSession::~NetSession() = default;

// Loads the model and accepts it only if its shapes suit run and decodeOutput, which index them
// without further checks. The input size is cleared first and set last, so after a failure it
// stays zero and prepareInto produces no input for this session.
void ZHMlLocNetwork::NetSession::loadModel(const std::filesystem::path& fileName)
{
    m_inputSize = {};
    m_model.load(zh::ml::findModelFile(fileName));
    const auto& in = m_model.inputShapes();
    const auto& out = m_model.outputShapes();
    bool fits = in.size() == 1 && in[0].size() == 4 && in[0][1] > 0 && in[0][2] > 0 && in[0][3] == 3 &&
                out.size() >= 2;
    for (size_t k = 0; fits && k < 2; ++k)
        fits = out[k].size() == 5 && out[k][4] >= 6 && zh::ml::elementCount(out[k]) > 0;
    if (!fits) {
        m_model.unload();
        throw zh::ml::OrtError(fileName.string() + " is not a localisation model: it needs one input (1, N1, N2, 3) "
                               "and two outputs of five dimensions with at least 6 values per cell",
                               ORT_INVALID_GRAPH);
    }
    m_inputSize = {static_cast<int32_t>(in[0][1]), static_cast<int32_t>(in[0][2])};
}

int ZHMlLocNetwork::NetSession::run(const std::vector<float>& prepared)
{
    if (!m_model.loaded())
        return ZH_ANALYSER_NOTHING_FOUND;
    const int64_t n = zh::ml::elementCount(m_model.inputShapes()[0]);
    // An input that could not be prepared arrives empty and stops here, before the runtime would
    // read past its end.
    if (n == 0 || static_cast<int64_t>(prepared.size()) != n)
        return ZH_ANALYSER_NOTHING_FOUND;
    // The runtime reads the prepared input where it lies.
    float* input = const_cast<float*>(prepared.data());
    // The buffers must have their full size before the run, because the tensors are laid over
    // them; resizing later could move the memory.
    for (int k = 0; k < 2; ++k)
        m_output[k].resize(static_cast<size_t>(zh::ml::elementCount(m_model.outputShapes()[k])));
    try {
        m_model.run({input}, {m_output[0].data(), m_output[1].data()});
    } catch (const std::exception& e) {
        zh::ml::printRuntimeError(e);
        return ZH_ANALYSER_NOTHING_FOUND;
    }
    return ZH_ANALYSER_OK;
}

// Reads output k as a flat run of cells and returns the boxes above the score threshold, with the
// indices that survive suppression. A buffer whose size does not match the shape, as after
// getDetections has emptied it, gives an empty result.
ZHMlLocNetwork::NetSession::Decoded ZHMlLocNetwork::NetSession::decodeOutput(int k) const
{
    Decoded d;
    if (k < 0 || k > 1 || !m_model.loaded())
        return d;
    const zh::ml::Shape& shape = m_model.outputShapes()[static_cast<size_t>(k)];
    const std::vector<float>& values = m_output[k];
    if (static_cast<int64_t>(values.size()) != zh::ml::elementCount(shape))
        return d;
    const size_t cellSize = static_cast<size_t>(shape[4]);
    for (size_t at = 0; at + cellSize <= values.size(); at += cellSize) {
        const float* c = &values[at];
        const float score = c[4] * c[5];
        if (score > scoreThreshold) {
            // A cell holds a centre in values 0 and 1 and a size in values 2 and 3, turned here
            // into corners: centre 100 with size 40 gives 80 to 120. The score is the product of
            // values 4 and 5.
            d.boxes.push_back({c[0] - c[2] * 0.5f, c[1] - c[3] * 0.5f, c[0] + c[2] * 0.5f, c[1] + c[3] * 0.5f});
            d.scores.push_back(score);
        }
    }
    d.kept = zh::ml::suppressOverlaps(d.boxes, d.scores, overlapThreshold);
    return d;
}

// Merges both outputs into one list ordered from the highest score down. Each output has already
// been thinned with overlapThreshold; the second pass uses threshold 0, so a lower-scored box that
// overlaps a kept one at all is dropped. The call also empties the output buffers and releases the
// tensors, so a second call without a new run returns nothing.
std::vector<Detection> ZHMlLocNetwork::NetSession::getDetections()
{
    std::vector<Box> boxes;
    std::vector<float> scores;
    for (int k = 0; k < 2; ++k) {
        const Decoded d = decodeOutput(k);
        for (int i : d.kept) {
            if (d.scores[i] > 0.0f) {
                const Box& b = d.boxes[i];
                boxes.push_back({b[1], b[0], b[3], b[2]}); // (x1, y1, x2, y2): x runs along input dimension 1
                scores.push_back(d.scores[i]);
            }
        }
    }
    std::vector<Detection> out;
    for (int i : zh::ml::suppressOverlaps(boxes, scores, 0.0f))
        if (scores[i] > 0.0f)
            out.push_back({boxes[i][0], boxes[i][1], boxes[i][2], boxes[i][3], scores[i]});
    m_output[0].clear();
    m_output[1].clear();
    m_model.releaseTensors();
    return out;
}

// ---------------------------------------------------------------------------
// ZHMlLocNetwork

ZHMlLocNetwork::ZHMlLocNetwork(std::unique_ptr<CladdingRefiner> refiner) : m_refiner(std::move(refiner))
{
    cv::dnn::LayerParams perm;
    perm.name = "perm";
    perm.type = "Permute";
    // Turns the blob's order (batch, channel, height, width) into (batch, width, height, channel),
    // the layout the models take. makeInput asks for this layer by the name "perm".
    const int order[] = {0, 3, 2, 1};
    perm.set("order", cv::dnn::DictValue::arrayInt(order, 4));
    m_permute.addLayerToPrev(perm.name, perm.type, perm);

    // A model that fails to load does not stop construction. Its session keeps a zero input size,
    // and searches on it return ZH_ANALYSER_NOTHING_FOUND. If the first load throws, the second is
    // not tried.
    try {
        m_hm.loadModel(kHmModel);
        m_lm.loadModel(kLmModel);
    } catch (const std::exception& e) {
        zh::ml::printRuntimeError(e);
    }
}

ZHMlLocNetwork::~ZHMlLocNetwork() = default;

int ZHMlLocNetwork::analyzeFerrule(int, const ZH_AnalysisSettings*, ResultList&) { return ZH_ANALYSER_NOT_OFFERED; }

int ZHMlLocNetwork::analyzeCladding(int, const ZH_AnalysisSettings*, ResultList&) { return ZH_ANALYSER_NOT_OFFERED; }

std::vector<float> ZHMlLocNetwork::prepareInput(const cv::Mat& image, InputSize size, Canvas& canvas)
{
    std::vector<float> input;
    prepareInto(image, size, canvas, input);
    return input;
}

// Leaves input empty on failure, which NetSession::run then refuses. Clearing instead of replacing
// the vector keeps its memory for the next image.
void ZHMlLocNetwork::prepareInto(const cv::Mat& image, InputSize size, Canvas& canvas, std::vector<float>& input)
{
    input.clear();
    if (size.n1 <= 0 || size.n2 <= 0)
        return;
    try {
        makeInput(image, size, canvas, input);
    } catch (const std::exception&) {
        input.clear(); // no memory for the scaled copies: the run then fails
    }
}

const std::array<float, 256>& ZHMlLocNetwork::blobLevels()
{
    // The value the blob gives each grey level, taken from the blob of a ramp
    // of every level: the direct layout below gives the same floats.
    static const std::array<float, 256> levels = [] {
        cv::Mat ramp(1, 256, CV_8UC1);
        for (int v = 0; v < 256; ++v)
            ramp.at<uint8_t>(0, v) = static_cast<uint8_t>(v);
        cv::Mat colour;
        cv::cvtColor(ramp, colour, cv::COLOR_GRAY2BGR);
        const cv::Mat blob = cv::dnn::blobFromImage(colour, 1.0 / 255.0, cv::Size(256, 1), cv::Scalar(), true, false,
                                                    CV_32F);
        std::array<float, 256> out{};
        const float* p = blob.ptr<float>();
        for (int v = 0; v < 256; ++v)
            out[static_cast<size_t>(v)] = p[v];
        return out;
    }();
    return levels;
}

// Fits the image into the network's input with its proportions kept, padding with white at the
// right and bottom so that the origin stays at (0, 0). For a 640 x 640 input, an image 1000 wide
// and 400 high is extended to 1000 x 640, scaled by 0.64 to 640 x 410 and padded to 640 x 640. The
// canvas is then 1000 x 1000, the size onCanvas maps detections back to.
void ZHMlLocNetwork::makeInput(const cv::Mat& image, InputSize size, Canvas& canvas, std::vector<float>& input)
{
    const int nmin = std::min(size.n1, size.n2);
    const int nmax = std::max(size.n1, size.n2);
    const cv::Scalar white(255);

    cv::Mat extended;
    if (std::min(image.rows, image.cols) >= kMinSide) {
        extended = image;
    } else if (image.empty()) {
        extended = cv::Mat(kMinSide, kMinSide, CV_8UC1, white);
    } else {
        cv::copyMakeBorder(image, extended, 0, std::max(kMinSide - image.rows, 0), 0,
                           std::max(kMinSide - image.cols, 0), cv::BORDER_CONSTANT, white);
    }
    const int side = std::max(extended.rows, extended.cols);

    const float f = static_cast<float>(nmin) / static_cast<float>(side);
    cv::Mat scaled;
    cv::resize(extended, scaled, cv::Size(), f, f, cv::INTER_AREA);
    cv::Mat square;
    cv::copyMakeBorder(scaled, square, 0, std::max(nmax - scaled.rows, 0), 0, std::max(nmax - scaled.cols, 0),
                       cv::BORDER_CONSTANT, white);
    canvas = {side, side};
    if (square.cols == size.n1 && square.rows == size.n2) {
        // Nothing to resize: element [0, x, y, c] is the level of pixel
        // (x, y), the same in the three channels.
        const std::array<float, 256>& levels = blobLevels();
        input.resize(static_cast<size_t>(size.n1) * static_cast<size_t>(size.n2) * 3);
        float* out = input.data();
        // The output pointer advances through y within each x, because the width is the outer
        // dimension of the model's layout; swapping the loops would transpose the image.
        for (int x = 0; x < size.n1; ++x) {
            for (int y = 0; y < size.n2; ++y, out += 3) {
                const float v = levels[square.at<uint8_t>(y, x)];
                out[0] = out[1] = out[2] = v;
            }
        }
        return;
    }
    cv::Mat colour;
    cv::cvtColor(square, colour, cv::COLOR_GRAY2BGR);

    // blobFromImage takes its size as (width, height), so n1 is the width here, matching x along
    // input dimension 1.
    const cv::Mat blob = cv::dnn::blobFromImage(colour, 1.0 / 255.0, cv::Size(size.n1, size.n2), cv::Scalar(), true,
                                                false, CV_32F);
    m_permute.setInput(blob, "", 1.0, cv::Scalar());
    const cv::Mat permuted = m_permute.forward("perm");
    const float* p = permuted.ptr<float>();
    input.assign(p, p + permuted.total());
}

int ZHMlLocNetwork::setImageData(const ZH_Image& image)
{
    // Without pixels or a scale there is nothing to search.
    if (!image.data || image.width <= 0 || image.height <= 0 || !(image.nmPerPixel > 0.0f) ||
        !std::isfinite(image.nmPerPixel))
        return ZH_ANALYSER_BAD_ARGUMENT;
    // The scale is set before the session is chosen from it, and everything derived from the
    // previous image is dropped, so a later search cannot mix two images.
    nmPerPixel = image.nmPerPixel;
    m_scaled.release();
    m_scaledInput.clear();
    m_prepared.clear();
    try {
        // Into the working image's own memory when the size stays.
        cv::Mat(image.height, image.width, CV_8UC1, image.data).copyTo(m_working);
    } catch (const std::exception&) {
        m_working.release();
        return ZH_ANALYSER_BAD_ARGUMENT;
    }
    m_preparedFor = &sessionForScale(nmPerPixel);
    prepareInto(m_working, m_preparedFor->inputSize(), m_canvas, m_prepared);
    return ZH_ANALYSER_OK;
}

// Runs the prepared input on the session it was made for and hands that session back for decoding.
// Both are used up: a second call falls back to m_hm with an empty input and returns an error
// code.
int ZHMlLocNetwork::runPrepared(NetSession*& session)
{
    session = m_preparedFor ? m_preparedFor : &m_hm;
    m_preparedFor = nullptr;
    const int rc = session->run(m_prepared);
    m_prepared.clear(); // used up; its memory serves the next image
    return rc;
}

// Refines a box on the working image into a centre and diameter. A diameter of 0 means nothing was
// found, and so does a missing refiner. The Hough search runs only when the refinement gave 0 and
// houghMedian is not negative; findHoles passes -1 to leave it out.
void ZHMlLocNetwork::settle(int fiberType, const cv::Rect& box, float expected, float scale, int houghMedian,
                            float& cx, float& cy, float& d)
{
    cx = cy = d = 0.0f;
    if (!m_refiner)
        return;
    m_refiner->refine(fiberType, m_working, box, expected, scale, &cx, &cy, &d);
    if (d == 0.0f && houghMedian >= 0)
        m_refiner->hough(m_working, box, expected, scale, &cx, &cy, &d, houghMedian);
}

// Converts micrometres to pixels: 125 at 450 nm per pixel gives 125 * 1000 / 450 = 277.8. Callers
// treat 0 as a bad argument; a NaN also ends as 0, since both comparisons fail.
float ZHMlLocNetwork::expectedDiameter(float claddingUm) const
{
    // Beyond the largest size a fit makes of a diameter (a scale near 0),
    // there is no cladding to look for either.
    const float e = claddingUm * 1000.0f / nmPerPixel;
    return e > 0.0f && e <= kFitMaxSizePx ? e : 0.0f;
}

// Returns the answer of report, where false means the search should stop. The record is handed
// over in either case and is not freed here.
bool ZHMlLocNetwork::reportCladding(float cx, float cy, float d, ResultList& list)
{
    ZH_Cladding* c = zh::engine::newCladding();
    c->centerX = cx;
    c->centerY = cy;
    c->diameterPix = d;
    c->diameterUm = d * nmPerPixel / 1000.0f;
    return report(&c->head, list, nullptr);
}

int ZHMlLocNetwork::findHoles(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list, int)
{
    // Checked before runPrepared, so a call with bad settings does not use up the prepared input.
    if (!settings || expectedDiameter(settings->claddingDiameterUm) == 0.0f)
        return ZH_ANALYSER_BAD_ARGUMENT;
    const float e = expectedDiameter(settings->claddingDiameterUm);
    NetSession* session = nullptr;
    const int rc = runPrepared(session);
    if (rc != 0)
        return rc;
    bool found = false;
    for (const Detection& det : session->getDetections()) {
        const ImageBox b = onCanvas(det, m_canvas, session->inputSize());
        if (!sizeFits(b, e))
            continue;
        float cx, cy, d;
        settle(fiberType, roundedRect(b.x, b.y, b.w, b.h), e, nmPerPixel, -1, cx, cy, d);
        if (d > 0.0f) {
            found = true;
            // Detections come with the highest score first, so for a single fibre the first one
            // that can be refined is the result.
            if (!reportCladding(cx, cy, d, list) || fiberType == ZH_FIBER_SINGLE)
                return ZH_ANALYSER_OK;
        }
    }
    if (!found && fiberType == ZH_FIBER_SINGLE) {
        const int rows = m_working.rows, cols = m_working.cols;
        // With no usable detection, a single fibre is sought in the middle of the image. An image
        // of 2048 x 1536 gives a 1333 x 1333 region at (357, 101); a side shorter than 1333 is
        // taken whole from 0.
        const cv::Rect central(std::max((cols - kCentralRegion) / 2, 0), std::max((rows - kCentralRegion) / 2, 0),
                               std::min(cols, kCentralRegion), std::min(rows, kCentralRegion));
        float cx, cy, d;
        settle(fiberType, central, e, nmPerPixel, -1, cx, cy, d);
        if (d > 0.0f)
            reportCladding(cx, cy, d, list);
    }
    return ZH_ANALYSER_OK;
}

// Prepares the reduced image that findGuideHoles searches. The pixels come from the working image,
// so setImageData must run first; the argument serves only for the checks. The input and canvas
// are kept apart from the main ones, which stay ready for findHolesLM.
int ZHMlLocNetwork::setScale(const ZH_Image& image, float factor)
{
    if (m_working.empty() || !(factor > 0.0f) || factor > 0.5f || !image.data ||
        image.nmPerPixel < kLowMagNmPerPixel)
        return ZH_ANALYSER_NOT_OFFERED;
    // A factor so small that a side rounds to 0 would make the resize throw: 400 pixels at 0.001
    // give 0.4, hence 0.
    if (std::lround(m_working.cols * static_cast<double>(factor)) < 1 ||
        std::lround(m_working.rows * static_cast<double>(factor)) < 1)
        return ZH_ANALYSER_NOT_OFFERED;
    try {
        cv::resize(m_working, m_scaled, cv::Size(), factor, factor, cv::INTER_AREA);
    } catch (const std::exception&) {
        m_scaled.release();
        return ZH_ANALYSER_NOT_OFFERED;
    }
    m_scaledInput = prepareInput(m_scaled, m_hm.inputSize(), m_scaledCanvas);
    return ZH_ANALYSER_OK;
}

// Finds the two guide holes of an array and returns the region between them, or an empty frame
// unless exactly two pass. On success the holes and then a frame record are reported.
ZHMlLocNetwork::FrameRect ZHMlLocNetwork::findGuideHoles(const ZH_ArraySettings* settings, ResultList& list)
{
    // The scaled input serves one search, whatever becomes of it.
    std::vector<float> input;
    input.swap(m_scaledInput);
    if (!settings || input.empty())
        return {};
    const float cladding = settings->settings.claddingDiameterUm;
    // Ratio of pin to cladding, for example 700 / 125 = 5.6. Reducing the image by 1 / r makes a
    // guide hole as large as a cladding is at full size, so the cladding network and e apply. The
    // boxes are multiplied by r below, which holds only if setScale was given that factor.
    const float r = settings->pinSize / cladding;
    if (!(r >= 1.0f))
        return {};
    if (m_hm.run(input) != 0)
        return {};
    const std::vector<Detection> detections = m_hm.getDetections();
    if (detections.size() < 2)
        return {};

    const float e = expectedDiameter(cladding);
    const double mean = cv::mean(m_scaled)[0];
    // A hole's middle must be darker than 0.75 or brighter than 1.25 times the mean: for a mean of
    // 100, below 75 or above 125.
    const float low = static_cast<float>(mean * 3 * 0.25);
    const float high = static_cast<float>(mean * 5 * 0.25);
    const int k = m_working.rows / 6;
    const cv::Rect whole(0, 0, m_working.cols, m_working.rows);

    std::vector<ZH_GuideHole*> holes;
    float xMin = 1000000.0f, yMin = 1000000.0f, xMax = 0.0f, yMax = 0.0f;
    for (const Detection& det : detections) {
        const ImageBox b = onCanvas(det, m_scaledCanvas, m_hm.inputSize());
        if (!sizeFits(b, e) || det.score < 0.3f)
            continue;
        float cx, cy, d;
        // The expected size grows by r and the scale shrinks by r, so their product still equals
        // the cladding's size. With e = 31.25 at 4000 nm and r = 5.6 this is 175 pixels at 714 nm,
        // again 125 micrometres.
        settle(ZH_FIBER_SINGLE, roundedRect(b.x * r, b.y * r, b.w * r, b.h * r), r * e, nmPerPixel / r, 0, cx, cy, d);
        // Centres in the top or bottom sixth of the image are rejected: with 1200 rows, k = 200
        // and cy must lie between 200 and 1000.
        if (!(d > 0.0f) || !(cy > k && cy < 5 * k))
            continue;
        // The hole's middle must differ from the mean level by a quarter.
        const float l = std::max(d * 0.125f, 1.0f);
        const cv::Point topLeft(static_cast<int>(cx - l), static_cast<int>(cy - l));
        const cv::Point bottomRight(static_cast<int>(cx + l), static_cast<int>(cy + l));
        const cv::Rect square = cv::Rect(topLeft, bottomRight) & whole;
        if (square.empty())
            continue;
        const float s = static_cast<float>(cv::mean(m_working(square))[0]);
        if (!(s < low || s > high))
            continue;
        ZH_GuideHole* hole = zh::engine::newGuideHole();
        hole->centerX = cx;
        hole->centerY = cy;
        hole->diameterPix = d;
        hole->diameterUm = d * nmPerPixel / 1000.0f;
        holes.push_back(hole);
        const float q = settings->rows > 4 ? d * 1.25f : d;
        // The frame starts one diameter right of the left hole's centre and ends one diameter left
        // of the right one's, which keeps both holes out. Centres at x = 300 and 1500 with d = 160
        // give 460 to 1340. Vertically it reaches q beyond the centres, more when there are over
        // four rows.
        xMin = std::min(xMin, cx + d);
        yMin = std::min(yMin, cy - q);
        xMax = std::max(xMax, cx - d);
        yMax = std::max(yMax, cy + q);
    }
    if (holes.size() != 2) {
        // These records have not been reported, so they still belong to this function and must be
        // freed.
        for (ZH_GuideHole* hole : holes)
            zh::engine::freeRecord(&hole->head);
        return {};
    }

    const FrameRect frame{xMin, yMin, xMax - xMin, yMax - yMin};
    const ZH_GuideHole* left = holes[1]->centerX < holes[0]->centerX ? holes[1] : holes[0];
    const ZH_GuideHole* right = left == holes[0] ? holes[1] : holes[0];
    const float xa = left->centerX, xb = right->centerX;
    // The slope runs from left to right whatever the order of detection, in radians: a rise of 12
    // over 1200 pixels gives about 0.01. Equal x would divide by zero and yields 0.
    const float angle = xa == xb ? 0.0f : std::atan((right->centerY - left->centerY) / (xb - xa));
    for (size_t i = 0; i < holes.size(); ++i) {
        if (!report(&holes[i]->head, list, nullptr)) {
            // Stopped: the holes not reported yet are dropped.
            for (size_t k = i + 1; k < holes.size(); ++k)
                zh::engine::freeRecord(&holes[k]->head);
            return frame;
        }
    }
    ZH_ArrayFrame* rec = zh::engine::newArrayFrame();
    rec->centerX = (xMin + xMax) * 0.5f;
    rec->centerY = (yMin + yMax) * 0.5f;
    rec->width = xMax - xMin;
    rec->height = yMax - yMin;
    rec->angle = angle;
    report(&rec->head, list, nullptr);
    return frame;
}

// For an array with a pin size, first finds the guide holes and moves the search to a crop between
// them; otherwise, or when no frame is found, it uses the input from setImageData. Detections are
// then filtered by their distance from the line through the guide holes, refined and reported.
int ZHMlLocNetwork::findHolesLM(int fiberType, const ZH_ArraySettings* settings, ResultList& list, int)
{
    if (!settings || expectedDiameter(settings->settings.claddingDiameterUm) == 0.0f)
        return ZH_ANALYSER_BAD_ARGUMENT;
    float ox = 0.0f, oy = 0.0f;
    std::vector<const ZH_GuideHole*> holes;
    if (fiberType == ZH_FIBER_ARRAY && settings->pinSize > 0.0f) {
        const FrameRect frame = findGuideHoles(settings, list);
        // A stop during the guide hole reports ends the search before the second network run.
        if (cancelled())
            return ZH_ANALYSER_OK;
        const cv::Rect wanted = roundedRect(frame.x, frame.y, frame.width, frame.height);
        const cv::Rect crop = wanted & cv::Rect(0, 0, m_working.cols, m_working.rows);
        if (!frame.none()) {
            for (ZH_FeatureHead* r : list)
                if (r->featureType == ZH_FEATURE_GUIDE_HOLE)
                    holes.push_back(reinterpret_cast<const ZH_GuideHole*>(r));
        }
        if (!frame.none() && !crop.empty()) {
            // Offsets follow the crop where the frame reaches outside the image.
            ox = frame.x + static_cast<float>(crop.x - wanted.x);
            oy = frame.y + static_cast<float>(crop.y - wanted.y);
            m_preparedFor = &m_lm;
            // The clone cuts the crop off from the working image. On a view, copyMakeBorder would
            // fill the border from the surrounding pixels instead of with white. m_canvas now
            // describes the crop, so ox and oy must be added to positions taken from it.
            m_prepared = prepareInput(m_working(crop).clone(), m_lm.inputSize(), m_canvas);
        }
    }
    NetSession* session = nullptr;
    const int rc = runPrepared(session);
    if (rc != 0)
        return rc;
    std::vector<Detection> detections = session->getDetections();
    const InputSize n = session->inputSize();
    const float cw = static_cast<float>(m_canvas.width), ch = static_cast<float>(m_canvas.height);
    const float e = expectedDiameter(settings->settings.claddingDiameterUm);

    if (holes.size() == 2) {
        const int ax = static_cast<int>(holes[0]->centerX), ay = static_cast<int>(holes[0]->centerY);
        const int dx = static_cast<int>(holes[1]->centerX - ax), dy = static_cast<int>(holes[1]->centerY - ay);
        const double len = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
        // Holes whose integer centres coincide give no line to measure from.
        if (len > 0.0) {
            // Half the height of the stack of rows, in pixels. Two rows 250 apart at 4000 nm per
            // pixel give 125 * 1000 / 4000 * 1 = 31.25; with e = 31.25 the limit v is 46.875 +
            // 31.25 = 78.1.
            const double u = std::max(settings->vSpacing * 0.5 * 1000.0 / nmPerPixel * (settings->rows - 1), 0.0);
            const double v = e * 3 * 0.5 + u;
            for (Detection& det : detections) {
                const int bx = static_cast<int>((det.x1 + det.x2) * 0.5f * cw / n.n1 + ox);
                const int by = static_cast<int>((det.y1 + det.y2) * 0.5f * ch / n.n2 + oy);
                // Perpendicular distance from the detection's centre to the line through the guide
                // holes: the cross product divided by the length of the line.
                const double g = std::fabs(static_cast<double>(by - ay) * dx - static_cast<double>(bx - ax) * dy) / len;
                // One row must lie within e / 2 of the line. Two rows lie on either side of it, so
                // anything closer than e / 1.5 is dropped. A rejected detection is zeroed and then
                // fails sizeFits in the loop below.
                if (g > v || (settings->rows == 1 && g > e * 0.5) || (settings->rows == 2 && g < e / 1.5))
                    det = Detection{0, 0, 0, 0, 0};
            }
        }
    }

    for (const Detection& det : detections) {
        const ImageBox b = onCanvas(det, m_canvas, n);
        if (!sizeFits(b, e) || det.score < 0.2f)
            continue;
        float cx, cy, d;
        // The offsets bring the box back to working image pixels, where the refiner looks. Unlike
        // findHoles, this search permits the Hough fallback.
        settle(fiberType, roundedRect(b.x + ox, b.y + oy, b.w, b.h), e, nmPerPixel, 3, cx, cy, d);
        if (d > 0.0f && (!reportCladding(cx, cy, d, list) || fiberType == ZH_FIBER_SINGLE))
            break;
    }
    return ZH_ANALYSER_OK;
}
