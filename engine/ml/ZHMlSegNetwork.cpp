/*
 * Finds defects on one cladding by comparing a grey cut-out of the image with the model's
 * reconstruction of it. setImageData stores the scale and a private copy of the image;
 * analyzeCladding then cuts the window, runs it, collects the pixels that differ, groups them and
 * reports the groups as particles. It needs a loaded model, an earlier setImageData and a cladding
 * already in the result list. The input and output vectors are shared by these steps: runModel
 * fills them, the comparison reads the output in place, and endRun empties them.
 */
#include "ZHMlSegNetwork.h"

#include "FeatureRecords.h"

#include <nanoflann.hpp>
#include <onnxruntime_c_api.h>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr float kLevel = 175.0f;     // the inner disc's mean after the shift
constexpr float kRimUm = 10.0f;      // the inner disc leaves 5 um of the rim out

// The points of a grouping as nanoflann reads them.
struct PointCloud {
    // Held by reference: the vector must outlive the tree and stay unchanged while it is searched.
    const std::vector<cv::Point2f>& points;
    size_t kdtree_get_point_count() const { return points.size(); }
    float kdtree_get_pt(size_t i, size_t dim) const { return dim == 0 ? points[i].x : points[i].y; }
    template <class BBox>
    bool kdtree_get_bbox(BBox&) const
    {
        // False makes nanoflann work out the bounding box from the points itself.
        return false;
    }
};
using KdTree =
    nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, PointCloud>, PointCloud, 2, uint32_t>;

// A disc radius of half a diameter in pixels, cut towards zero; kept within
// what can matter in a window of the given size.
int discRadius(float diameterPix, int windowSide)
{
    const float r = std::trunc(diameterPix * 0.5f);
    // The cap keeps a huge diameter from overflowing the cast, and a disc that large covers the
    // whole window anyway. A negative diameter stays negative, which makeWindow tests for.
    return static_cast<int>(std::min(r, static_cast<float>(2 * windowSide)));
}

} // namespace

ZHMlSegNetwork::ZHMlSegNetwork()
{
    try {
        m_model.load(zh::ml::findModelFile(kModel));
        const auto& in = m_model.inputShapes();
        const auto& out = m_model.outputShapes();
        // The sides are narrowed to int32 below, hence the upper bounds. Whether the output covers
        // the whole window is checked in runModel.
        if (in.empty() || in[0].size() != 4 || in[0][0] != 1 || in[0][1] != 1 || in[0][2] <= 0 || in[0][3] <= 0 ||
            in[0][2] > std::numeric_limits<int32_t>::max() || in[0][3] > std::numeric_limits<int32_t>::max() ||
            out.empty() || zh::ml::elementCount(in[0]) == 0 || zh::ml::elementCount(out[0]) == 0) {
            // Unloaded before the throw, which the catch below takes: construction still
            // completes, and analyzeCladding finds no loaded model.
            m_model.unload();
            throw zh::ml::OrtError(std::string(kModel) + " is not a segmentation model: it needs one input "
                                                         "(1, 1, Ww, Wh) and an output of at least Ww x Wh values",
                                   ORT_INVALID_GRAPH);
        }
        m_windowWidth = static_cast<int32_t>(in[0][2]);
        m_windowHeight = static_cast<int32_t>(in[0][3]);
        m_inputCount = zh::ml::elementCount(in[0]);
        m_outputCount = zh::ml::elementCount(out[0]);
    } catch (const std::exception& e) {
        zh::ml::printRuntimeError(e);
    }
}

ZHMlSegNetwork::~ZHMlSegNetwork() { m_model.unload(); }

// This and the next two entry points leave the list untouched; the analyser only examines
// claddings that are already listed.
int ZHMlSegNetwork::findHoles(int, const ZH_AnalysisSettings*, ResultList&, int) { return ZH_ANALYSER_NOT_OFFERED; }

int ZHMlSegNetwork::findHolesLM(int, const ZH_ArraySettings*, ResultList&, int) { return ZH_ANALYSER_NOT_OFFERED; }

int ZHMlSegNetwork::analyzeFerrule(int, const ZH_AnalysisSettings*, ResultList&) { return ZH_ANALYSER_NOT_OFFERED; }

int ZHMlSegNetwork::setImageData(const ZH_Image& image)
{
    // Without pixels or a scale there is nothing to measure.
    if (!image.data || image.width <= 0 || image.height <= 0 || !(image.nmPerPixel > 0.0f) ||
        !std::isfinite(image.nmPerPixel))
        return ZH_ANALYSER_BAD_ARGUMENT;
    nmPerPixel = image.nmPerPixel;
    try {
        // The Mat built on image.data merely borrows the caller's pixels, with rows packed at
        // width bytes each; the clone lets the caller free them afterwards.
        m_working = cv::Mat(image.height, image.width, CV_8UC1, image.data).clone();
        m_input.resize(static_cast<size_t>(m_inputCount));
        m_output.resize(static_cast<size_t>(m_outputCount));
    } catch (const std::exception&) {
        // An empty working image makes a later analyzeCladding return the bad-argument code
        // instead of measuring a half-prepared state.
        m_working.release();
        return ZH_ANALYSER_BAD_ARGUMENT;
    }
    return ZH_ANALYSER_OK;
}

float ZHMlSegNetwork::defectThreshold(float dirtSensitivity)
{
    const float s = std::clamp(dirtSensitivity, 0.0f, 1.0f);
    // The denominator has no real root, so the division is always defined. At 0.5 it is 25.5 - 1.5
    // + 1 = 25, giving 0.04, a difference of about 10 grey levels out of 255.
    return 1.0f / (102.0f * s * s - 3.0f * s + 1.0f);
}

ZHMlSegNetwork::Window ZHMlSegNetwork::makeWindow(const ZH_AnalysisSettings& settings, float k) const
{
    const int ww = m_windowWidth, wh = m_windowHeight;
    Window w;

    // The working image around the centre, black beyond its border.
    cv::Mat window = cv::Mat::zeros(wh, ww, CV_8UC1);
    const int left = static_cast<int>(std::trunc(settings.centerX)) - ww / 2;
    const int top = static_cast<int>(std::trunc(settings.centerY)) - wh / 2;
    // A window reaching over the image border is clipped here, and the copy shifts the clipped
    // part back to its place in the window.
    const cv::Rect inside = cv::Rect(left, top, ww, wh) & cv::Rect(0, 0, m_working.cols, m_working.rows);
    if (!inside.empty())
        m_working(inside).copyTo(window(inside - cv::Point(left, top)));

    // The cladding disc of the window, white around it.
    const cv::Point centre(ww / 2, wh / 2);
    const int side = std::max(ww, wh);
    cv::Mat disc = cv::Mat::zeros(wh, ww, CV_8UC1);
    cv::circle(disc, centre, discRadius(settings.claddingDiameterUm / k, side), cv::Scalar(255), cv::FILLED,
               cv::LINE_8);
    w.pixels = cv::Mat(wh, ww, CV_8UC1, cv::Scalar(255));
    window.copyTo(w.pixels, disc);

    // The inner disc, without the rim, sets the level.
    w.inner = cv::Mat::zeros(wh, ww, CV_8UC1);
    // At 0.5 um per pixel a 125 um cladding has radius 125 and an inner radius of 115. An 8 um one
    // gives -2: no disc is drawn, since OpenCV rejects negative radii, and the empty mask later
    // removes every difference.
    const int innerRadius = discRadius((settings.claddingDiameterUm - kRimUm) / k, side);
    if (innerRadius >= 0)
        cv::circle(w.inner, centre, innerRadius, cv::Scalar(255), cv::FILLED, cv::LINE_8);
    // Taken before the shift, because makeParticle compares it with grey values of the unshifted
    // working image.
    w.level = static_cast<float>(cv::mean(w.pixels, w.inner)[0]);
    // Moves every pixel, the white surround included, and saturates at 255: with a level of 200
    // the shift is -25 and the surround becomes 230.
    cv::convertScaleAbs(w.pixels, w.pixels, 1.0, kLevel - w.level);
    return w;
}

int ZHMlSegNetwork::runModel(const cv::Mat& window)
{
    // Scales 0..255 to 0..1 without resizing, the same scale analyzeCladding uses for the image it
    // compares with the output.
    m_blob = cv::dnn::blobFromImage(window, 1.0 / 255.0, cv::Size(), cv::Scalar(), false, false, CV_32F);
    const int64_t windowCount = static_cast<int64_t>(m_windowWidth) * m_windowHeight;
    // The output must hold a value for each window pixel, as analyzeCladding lays a window-sized
    // matrix over it.
    if (!m_model.loaded() || static_cast<int64_t>(m_blob.total()) != m_inputCount || m_outputCount < windowCount) {
        m_blob.release();
        return ZH_ANALYSER_NO_PARTICLE;
    }
    const float* blob = m_blob.ptr<float>();
    m_input.assign(blob, blob + m_blob.total());
    // Needed on each run, since endRun leaves the buffer empty after the previous cladding.
    m_output.resize(static_cast<size_t>(m_outputCount));
    int rc = ZH_ANALYSER_OK;
    try {
        m_model.run({m_input.data()}, {m_output.data()});
    } catch (const std::exception& e) {
        zh::ml::printRuntimeError(e);
        rc = ZH_ANALYSER_NO_PARTICLE;
    }
    m_blob.release();
    return rc;
}

// Called on every way out once the window work has begun. Clearing keeps the vectors' capacity for
// the next cladding.
void ZHMlSegNetwork::endRun()
{
    m_input.clear();
    m_output.clear();
    m_model.releaseTensors();
}

int ZHMlSegNetwork::analyzeCladding(int, const ZH_AnalysisSettings* settings, ResultList& list)
{
    if (!settings)
        return ZH_ANALYSER_BAD_ARGUMENT;
    const ZH_Cladding* parent = zh::engine::findParentCladding(settings->centerX, settings->centerY, list);
    if (!parent)
        return ZH_ANALYSER_NOTHING_FOUND;
    if (m_working.empty() || !(settings->claddingDiameterUm > 0.0f) || !std::isfinite(settings->claddingDiameterUm))
        return ZH_ANALYSER_BAD_ARGUMENT;
    if (!m_model.loaded())
        return ZH_ANALYSER_NO_PARTICLE;

    // Micrometres per pixel: 500 nm gives 0.5.
    const float k = nmPerPixel / 1000.0f;
    std::vector<cv::Point2f> points;
    Window window;
    try {
        window = makeWindow(*settings, k);
        const int rc = runModel(window.pixels);
        if (rc != 0) {
            endRun();
            return rc;
        }
        // Where the image departs from its reconstruction, inside the inner
        // disc.
        const cv::Mat rebuilt(m_windowHeight, m_windowWidth, CV_32F, m_output.data());
        // The matrix rebuilt is a view of m_output, not a copy, so endRun may only follow once it
        // is no longer read.
        cv::Mat actual, inner, difference;
        window.pixels.convertTo(actual, CV_32F, 1.0 / 255.0);
        window.inner.convertTo(inner, CV_32F, 1.0 / 255.0);
        cv::absdiff(rebuilt, actual, difference);
        // The mask is 1 inside the inner disc and 0 elsewhere, so the rim and the surround drop to
        // 0, below any threshold.
        difference = difference.mul(inner);
        const float t = defectThreshold(settings->dirtSensitivity);
        for (int y = 0; y < difference.rows; ++y) {
            const float* row = difference.ptr<float>(y);
            for (int x = 0; x < difference.cols; ++x)
                if (row[x] > t)
                    points.emplace_back(static_cast<float>(x), static_cast<float>(y));
        }
    } catch (const std::exception&) {
        // No memory for the window or its planes.
        endRun();
        return ZH_ANALYSER_NO_PARTICLE;
    }

    const int minimum = static_cast<int>(minimumGroupSize);
    for (const std::vector<int>& group : groupPoints(points, groupingRadius, minimum)) {
        ZH_Particle* p = makeParticle(points, group, *settings, window.level, k);
        // A null particle is skipped, whereas a false from report ends the loop; the groups left
        // are dropped and the result is still OK.
        if (p && !report(&p->head, list, parent))
            break;
    }
    endRun();
    return ZH_ANALYSER_OK;
}

ZH_Particle* ZHMlSegNetwork::makeParticle(const std::vector<cv::Point2f>& points, const std::vector<int>& group,
                                          const ZH_AnalysisSettings& settings, float level, float k) const
{
    // Window position to image position: the window's top-left corner lies
    // at the centre less half the window.
    const int left = static_cast<int>(std::trunc(settings.centerX)) - m_windowWidth / 2;
    // Must match the offsets in makeWindow, or points land on the wrong pixels: centre 700.6 with
    // a 512 window gives 700 - 256 = 444, so window position 300 is image position 744.
    const int top = static_cast<int>(std::trunc(settings.centerY)) - m_windowHeight / 2;
    std::vector<ZH_Point> counted;
    std::vector<cv::Point2f> inWindow;
    for (int i : group) {
        const int wx = static_cast<int>(points[static_cast<size_t>(i)].x);
        const int wy = static_cast<int>(points[static_cast<size_t>(i)].y);
        const int x = left + wx, y = top + wy;
        if (x < 0 || y < 0 || x >= m_working.cols || y >= m_working.rows)
            continue;
        // Read from the working image, so the value is the original grey and not the shifted one.
        counted.push_back({x, y, m_working.at<uint8_t>(y, x)});
        inWindow.emplace_back(static_cast<float>(wx), static_cast<float>(wy));
    }
    if (counted.empty())
        return nullptr;

    const int n = static_cast<int>(counted.size());
    ZH_Particle* p = zh::engine::newParticle(n);
    std::copy(counted.begin(), counted.end(), p->points);

    double sumX = 0, sumY = 0;
    uint32_t low = 255, high = 0;
    float nearest = std::numeric_limits<float>::max(), farthest = 0.0f;
    for (const ZH_Point& q : counted) {
        sumX += q.x;
        sumY += q.y;
        low = std::min(low, q.value);
        high = std::max(high, q.value);
        const float r =
            std::hypot(static_cast<float>(q.x) - settings.centerX, static_cast<float>(q.y) - settings.centerY);
        nearest = std::min(nearest, r);
        farthest = std::max(farthest, r);
    }
    // 1 only when even the darkest pixel is brighter than the cladding's mean: with a level of
    // 180, a minimum of 190 gives 1 and a minimum of 170 gives 0.
    p->Type = static_cast<float>(low) > level ? 1 : 0;
    p->Passes = -1;
    p->circleX = static_cast<float>(sumX / n);
    p->circleY = static_cast<float>(sumY / n);
    p->XCentroidUM = (p->circleX - settings.centerX) * k;
    p->YCentroidUM = (p->circleY - settings.centerY) * k;
    // Each pixel counts k x k: 20 pixels at 0.5 um are 5 um2.
    p->AreaUM2 = static_cast<float>(n) * k * k;
    const cv::Size2f box = cv::minAreaRect(inWindow).size;
    const float longer = std::max(box.width, box.height), shorter = std::min(box.width, box.height);
    p->diameterPix = longer;
    p->DiameterUM = longer * k;
    // The box spans pixel positions, not pixel areas, so five pixels in a row measure 4 by 0. The
    // small addend avoids a division by zero and gives 4000 there.
    p->AspectRatio = longer / (shorter + 0.001f);
    p->MaxContrast = static_cast<float>(high - low);
    // Both radii are measured from the cladding centre in the settings, not from the particle's
    // own centroid.
    p->MinRadiusUM = nearest * k;
    p->MaxRadiusUM = farthest * k;
    return p;
}

std::vector<std::vector<int>> ZHMlSegNetwork::groupPoints(const std::vector<cv::Point2f>& points, float radius,
                                                          int minimum)
{
    std::vector<std::vector<int>> groups;
    if (points.empty())
        return groups;
    const PointCloud cloud{points};
    KdTree tree(2, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    tree.buildIndex();

    // The tree works with squared distances and a strict comparison. Radius 2 gives 4, so a pixel
    // two steps away is out and only the 3 x 3 block counts; a minimum of 5 then means the pixel
    // and four of its eight neighbours.
    const float reach = radius > 0.0f ? radius * radius : 0.0f;
    const nanoflann::SearchParams unsorted(32, 0.0f, false);
    std::vector<std::pair<uint32_t, float>> found;
    // Each call overwrites the one shared result vector, so a returned reference must be used up
    // before the next call.
    auto neighbours = [&](size_t i) -> const std::vector<std::pair<uint32_t, float>>& {
        found.clear();
        const float query[2] = {points[i].x, points[i].y};
        tree.radiusSearch(query, reach, found, unsorted);
        return found;
    };

    std::vector<char> visited(points.size(), 0);
    std::vector<uint32_t> stack;
    for (size_t i = 0; i < points.size(); ++i) {
        if (visited[i])
            continue;
        const auto& start = neighbours(i);
        // Left unvisited on purpose: a sparse point cannot start a group but may still join one as
        // its edge.
        if (static_cast<int>(start.size()) < minimum)
            continue;
        visited[i] = 1;
        std::vector<int> group{static_cast<int>(i)};
        stack.clear();
        for (const auto& m : start)
            stack.push_back(m.first);
        while (!stack.empty()) {
            const uint32_t b = stack.back();
            stack.pop_back();
            if (visited[b])
                continue;
            visited[b] = 1;
            const auto& around = neighbours(b);
            // Only a dense point passes its neighbours on; a sparse one joins the group and stops
            // the growth there.
            if (static_cast<int>(around.size()) >= minimum)
                for (const auto& m : around)
                    stack.push_back(m.first);
            group.push_back(static_cast<int>(b));
        }
        std::sort(group.begin(), group.end());
        groups.push_back(std::move(group));
    }
    return groups;
}
