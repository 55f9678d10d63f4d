/*
 * Finds cladding circles in grey images and compares the grey of a ring with a target. The Hough
 * search and the refinement both work on a crop around a box; the first picks a circle of about
 * the expected size, the second lets a fit analyser measure it. The exported finder runs the Hough
 * search on a region of a raw buffer, while the grey comparison needs neither. Positions found in
 * a reduced crop or region are taken back in a fixed order: undo the scale first, then add the
 * offset.
 */
#include "CladdingCircles.h"

#include "ZHFiberAnalysis.h"
#include "ZHImageEngine.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zh::engine {

namespace {

// Nearest integer, halves to the even one (the default rounding mode).
int nearest(float v) { return static_cast<int>(std::lrint(v)); }

// 0 ... limit; 0 when the value or the limit is not positive.
int clampTo(int v, int limit) { return v <= 0 || limit <= 0 ? 0 : std::min(v, limit); }

} // namespace

cv::Mat cropAroundBox(const cv::Mat& image, const cv::Rect& box, float margin, cv::Point& offset)
{
    const int cx = box.x + box.width / 2;
    const int cy = box.y + box.height / 2;
    const int halfW = box.width / 2;
    const int halfH = box.height / 2;
    // The halves are scaled separately so that an odd width keeps its extra pixel on the right. A
    // box at x = 100 of width 50 with margin 1.45 has cx = 125 and runs from 125 - 36 = 89 to 125
    // + 36 = 161.
    const int left = clampTo(cx + nearest(static_cast<float>(-halfW) * margin), image.cols - 1);
    const int right = clampTo(cx + nearest(static_cast<float>(box.width - halfW) * margin), image.cols - 1);
    const int top = clampTo(cy + nearest(static_cast<float>(-halfH) * margin), image.rows - 1);
    const int bottom = clampTo(cy + nearest(static_cast<float>(box.height - halfH) * margin), image.rows - 1);
    offset = cv::Point(std::min(left, right), std::min(top, bottom));
    const cv::Rect rect(offset.x, offset.y, std::abs(right - left), std::abs(bottom - top));
    // A box wholly beyond one border has both edges clamped to the same value and ends up here.
    if (rect.empty())
        return cv::Mat();
    // A copy, because findCircleHough filters the crop in place and must not alter the caller's
    // image. It also makes the rows contiguous.
    return image(rect).clone();
}

bool findCircleHough(const cv::Mat& image, const cv::Rect& box, float expectedDiameterPix, float nmPerPixel,
                     float* centerX, float* centerY, float* diameterPix, int medianSize)
{
    // Above 1000 nm per pixel a cladding spans few pixels, so the crop and the range of radii are
    // both wider.
    const bool lowMag = nmPerPixel > 1000.0f;
    const float margin = lowMag ? 1.45f : 1.15f;
    const float tolerance = lowMag ? 0.075f : 0.025f;
    // Radii the search can hold; anything else (NaN included) finds nothing.
    if (!(expectedDiameterPix >= 2.0f && expectedDiameterPix < 1.0e6f))
        return false;
    cv::Point offset;
    cv::Mat crop = cropAroundBox(image, box, margin, offset);
    if (crop.empty())
        return false;
    // Both limits are truncated: 200 px expected with tolerance 0.025 gives radii 97 to 102.
    const int minR = static_cast<int>(expectedDiameterPix * 0.5f * (1.0f - tolerance));
    const int maxR = static_cast<int>(expectedDiameterPix * 0.5f * (1.0f + tolerance));
    // An expected diameter of 2 px passes the range test but truncates to 0 here. minR is also the
    // least distance between centres, which OpenCV requires to be positive.
    if (minR < 1)
        return false;
    std::vector<cv::Vec3f> circles;
    try {
        // OpenCV accepts only odd sizes; an even one throws and ends as "not found".
        if (medianSize > 0)
            cv::medianBlur(crop, crop, medianSize);
        cv::HoughCircles(crop, circles, cv::HOUGH_GRADIENT, 1.0, minR, 30, 10, minR, maxR);
    } catch (const cv::Exception&) {
        return false;
    }
    if (circles.empty())
        return false;
    // The circle closest to the expected diameter; of equal ones the later.
    cv::Vec3f chosen = circles[0];
    float best = expectedDiameterPix;
    for (const cv::Vec3f& c : circles) {
        const float difference = std::fabs(2.0f * c[2] - expectedDiameterPix);
        if (difference <= best) {
            best = difference;
            chosen = c;
        }
    }
    *centerX = chosen[0] + static_cast<float>(offset.x);
    *centerY = chosen[1] + static_cast<float>(offset.y);
    *diameterPix = 2.0f * chosen[2];
    return true;
}

bool refineCladdingFitWith(ZHFiberAnalysis& fitRoi, ResultList& list, int fiberType, const cv::Mat& image,
                           const cv::Rect& box, float expectedDiameterPix, float nmPerPixel, float* centerX,
                           float* centerY, float* diameterPix)
{
    cv::Point offset;
    cv::Mat crop = cropAroundBox(image, box, nmPerPixel > 1000.0f ? 1.3f : 1.15f, offset);
    if (crop.empty())
        return false;
    // The analyser's context holds 640 x 640 pixels.
    double scale = 1.0;
    // The test counts pixels, not sides: 1000 x 300 stays as it is, while 1278 x 900 is scaled by
    // 0.5 to 639 x 450. Using 639 leaves room for rounding within 640.
    if (crop.total() > static_cast<size_t>(kRefinePixels)) {
        scale = std::min(639.0 / crop.cols, 639.0 / crop.rows);
        cv::resize(crop, crop, cv::Size(), scale, scale, cv::INTER_AREA);
    }

    ZH_AnalysisSettings settings{};
    settings.dirtSensitivity = settings.chipSensitivity = 0.5f;
    settings.ferruleSensitivity = settings.scratchSensitivity = 0.5f;
    settings.coreDiameterUm = 9.0f;
    // Pixels to micrometres: 250 px at 500 nm per pixel are 125.
    settings.claddingDiameterUm = expectedDiameterPix * nmPerPixel / 1000.0f;
    settings.outerZoneDiameterUm = 250.0f;
    settings.zoneLimitUm = 999.0f;
    settings.scratchDetection = 1;

    // A reduced pixel covers more of the fibre, so 500 nm at scale 0.5 becomes 1000. The image
    // borrows the crop's pixels without a row stride, which relies on contiguous rows.
    ZH_Image cut{static_cast<float>(nmPerPixel / scale), crop.cols, crop.rows, 8, crop.data};
    if (fitRoi.setImageData(cut) != 0)
        return false;
    // Remembered so that an older record at the end of the list is not taken for the new result.
    const size_t before = list.size();
    if (fitRoi.findHoles(fiberType, &settings, list, 1) != 0 || list.size() <= before)
        return false;
    ZH_FeatureHead* last = list.back();
    if (last->featureType != ZH_FEATURE_CLADDING)
        return false;
    const auto* found = reinterpret_cast<const ZH_Cladding*>(last);
    *centerX = static_cast<float>(unscaleCentre(found->centerX, scale) + offset.x);
    *centerY = static_cast<float>(unscaleCentre(found->centerY, scale) + offset.y);
    *diameterPix = static_cast<float>(found->diameterPix / scale);
    // The values are copied out before the release, and the pointer leaves the list first so that
    // the list never holds a freed record.
    list.pop_back();
    freeRecord(last);
    return true;
}

} // namespace zh::engine

namespace {

// Saturating conversion for drawing positions: values far outside any
// image (or not numbers) are refused.
bool drawable(float v, int& out)
{
    // The negated comparison also catches NaN, and the bound keeps the conversion to int defined.
    if (!(std::fabs(v) < 131072.0f))
        return false;
    out = static_cast<int>(v);
    return true;
}

// A drawing radius: negative draws nothing, and one beyond every image
// covers it whole.
int radiusOf(float r)
{
    // Values between -1 and 0 pass and truncate to radius 0.
    if (std::isnan(r) || r <= -1.0f)
        return -1;
    return static_cast<int>(std::min(r, 131072.0f));
}

} // namespace

// Returns the radius in pixels of the frame, or 0 when nothing is found; the outputs are then left
// untouched.
ZH_EXPORT float fastCladdingFind(const uint8_t* image, uint16_t width, uint16_t height, uint16_t regionX,
                                 uint16_t regionY, uint16_t regionWidth, uint16_t regionHeight,
                                 float expectedRadius, float* centerX, float* centerY)
{
    if (!image || width == 0 || height == 0)
        return 0.0f;
    try {
        const cv::Mat frame(height, width, CV_8UC1, const_cast<uint8_t*>(image));
        // The start is clamped into the frame first, so the sizes below are cut to what remains:
        // in a frame 640 wide, x = 600 with width 100 leaves 40.
        const int rx = std::min<int>(regionX, width - 1);
        const int ry = std::min<int>(regionY, height - 1);
        const int rw = std::min<int>(regionWidth, width - rx);
        const int rh = std::min<int>(regionHeight, height - ry);
        if (rw <= 0 || rh <= 0)
            return 0.0f;
        cv::Mat region = frame(cv::Rect(rx, ry, rw, rh));
        float expected = 2.0f * expectedRadius;
        double scale = 1.0;
        bool nearest = false;
        // Only the width decides the reduction.
        if (rw > 320) {
            scale = 320.0 / rw;
            // True for regions wider than 960: 1280 gives scale 0.25 and nearest neighbour, 640
            // gives 0.5 and bilinear.
            nearest = scale * 3.0 < 1.0;
            cv::Mat reduced;
            cv::resize(region, reduced, cv::Size(), scale, scale, nearest ? cv::INTER_NEAREST : cv::INTER_LINEAR);
            region = reduced;
            expected = static_cast<float>(expected * scale);
        }
        float x = 0, y = 0, diameter = 0;
        // The scale of 0 selects the narrow margin and tolerance. The box is the whole region, so
        // growing it only meets the clamp.
        if (!zh::engine::findCircleHough(region, cv::Rect(0, 0, region.cols, region.rows), expected, 0.0f, &x, &y,
                                         &diameter, 3))
            return 0.0f;
        // Pixel centres of the reduced region back onto pixel centres of the
        // frame: a bilinear reduction samples the frame at (x + 0.5) / scale
        // - 0.5; a nearest-neighbour one takes the pixel under x / scale,
        // whose centre lies half a pixel lower on average.
        auto unreduce = [&](double v) {
            // A reduced position of 100 becomes 200.5 at scale 0.5 (bilinear) and 399.5 at 0.25
            // (nearest).
            return scale == 1.0 ? v : nearest ? v / scale - 0.5 : zh::engine::unscaleCentre(v, scale);
        };
        if (centerX)
            *centerX = static_cast<float>(unreduce(x) + rx);
        if (centerY)
            *centerY = static_cast<float>(unreduce(y) + ry);
        // A length needs only the division, without the half-pixel shift of a position.
        return static_cast<float>(diameter * 0.5 / scale);
    } catch (const std::exception&) {
        return 0.0f;
    }
}

ZH_EXPORT float getImageSaturationOffset(const uint8_t* image, uint16_t width, uint16_t height, float centerX,
                                         float centerY, float innerRadius, float outerRadius, float targetGrey)
{
    // Stays 0 for refused input, an empty ring or an exception, and is then compared like a black
    // ring.
    double mean = 0.0;
    int cx = 0, cy = 0;
    if (image && width > 0 && height > 0 && drawable(centerX, cx) && drawable(centerY, cy)) {
        try {
            const cv::Mat frame(height, width, CV_8UC1, const_cast<uint8_t*>(image));
            cv::Mat mask = cv::Mat::zeros(height, width, CV_8UC1);
            // The ring between innerRadius + 11 and outerRadius - 11; a
            // negative radius draws nothing.
            const int outer = radiusOf(outerRadius - 11.0f);
            const int inner = radiusOf(innerRadius + 11.0f);
            if (outer >= 0)
                cv::circle(mask, cv::Point(cx, cy), outer, cv::Scalar(255), cv::FILLED, cv::LINE_8);
            // Drawn after the outer disc, since its zeros cut the hole out of it.
            if (inner >= 0)
                cv::circle(mask, cv::Point(cx, cy), inner, cv::Scalar(0), cv::FILLED, cv::LINE_8);
            // Sum over count: a uniform ring gives its grey value exactly,
            // where cv::mean's reciprocal scaling can land just below it and
            // cost the step a whole grey level.
            const int count = cv::countNonZero(mask);
            if (count > 0) {
                // Must start empty: copyTo then allocates it filled with zeros, so pixels outside
                // the mask add nothing to the sum.
                cv::Mat ring;
                frame.copyTo(ring, mask);
                mean = cv::sum(ring)[0] / count;
            }
        } catch (const std::exception&) {
            mean = 0.0;
        }
    }
    // The step is held within 1 to 64, so truncation cannot turn it into 0. With target 200, a
    // mean of 230 returns -30, 100 returns +64, and 203 lies within the 2 % band and returns 0.
    const double step = std::max(std::min(std::fabs(mean - targetGrey), 64.0), 1.0);
    if (mean > targetGrey * 1.02)
        return static_cast<float>(-std::trunc(step));
    if (mean < targetGrey * 0.98)
        return static_cast<float>(std::trunc(step));
    return 0.0f;
}
