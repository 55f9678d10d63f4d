// Rotation and shift between two images of the same scene: SIFT features,
// nearest-neighbour matching, a RANSAC homography and its decomposition.
#include "ZHImageEngine.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <vector>

namespace {

// Width at which features are detected, whatever the size of the images.
constexpr double kWorkWidth = 600.0;
constexpr float kFailed = -1.0f;
// Working copies are at most 16 times as high as wide: a narrower image
// would ask for a working copy of gigabytes.
constexpr double kMaxWorkHeight = 16.0 * kWorkWidth;
// Bounds for images that are all texture (noise): at most this many
// features per image, the strongest (a full frame of an end face gives a
// few hundred), and no step begun after this time; every pair of features
// is compared, so the match grows with their product.
constexpr int kMaxFeatures = 4000;
constexpr std::chrono::milliseconds kTimeBound{1000};

cv::Mat workingCopy(const uint8_t* image, uint16_t w, uint16_t h)
{
    const cv::Mat src(h, w, CV_8UC1, const_cast<uint8_t*>(image));
    const double f = kWorkWidth / w;
    cv::Mat out;
    cv::resize(src, out, cv::Size(static_cast<int>(w * f), static_cast<int>(h * f)), 0, 0, cv::INTER_AREA);
    return out;
}

// The decomposition whose translation points least far ahead of the camera
// (smallest positive tz); the first one when none does.
size_t chooseSolution(const std::vector<cv::Mat>& translations)
{
    size_t best = 0;
    double bound = 1000000.0;
    for (size_t i = 0; i < translations.size(); ++i) {
        const double tz = translations[i].at<double>(2);
        if (tz > 0.0 && tz < bound) {
            bound = tz;
            best = i;
        }
    }
    return best;
}

// scale: working pixels per pixel of the second image.
float registerWorkingCopies(const cv::Mat& a, const cv::Mat& b, double nmPerPixel, double scale, float* shiftX,
                            float* shiftY)
{
    const auto deadline = std::chrono::steady_clock::now() + kTimeBound;
    auto late = [&deadline] { return std::chrono::steady_clock::now() > deadline; };
    std::vector<cv::KeyPoint> k1, k2;
    cv::SIFT::create(kMaxFeatures)->detect(a, k1);
    if (k1.empty() || late())
        return kFailed;
    cv::SIFT::create(kMaxFeatures)->detect(b, k2);
    if (k2.empty() || late())
        return kFailed;
    cv::Mat d1, d2;
    auto extractor = cv::SIFT::create(kMaxFeatures);
    extractor->compute(a, k1, d1);
    extractor->compute(b, k2, d2);
    if (d1.empty() || d2.empty() || late())
        return kFailed;

    std::vector<cv::DMatch> matches;
    cv::BFMatcher(cv::NORM_L2, false).match(d1, d2, matches);
    if (matches.size() < 4 || late())
        return kFailed;
    std::vector<cv::Point2f> p1, p2;
    p1.reserve(matches.size());
    p2.reserve(matches.size());
    for (const cv::DMatch& m : matches) {
        p1.push_back(k1[static_cast<size_t>(m.queryIdx)].pt);
        p2.push_back(k2[static_cast<size_t>(m.trainIdx)].pt);
    }
    cv::Mat inliers;
    const cv::Mat H = cv::findHomography(p1, p2, cv::RANSAC, 3.0, inliers);
    if (H.empty())
        return kFailed;

    const cv::Mat K = (cv::Mat_<float>(3, 3) << 1, 0, a.cols / 2, 0, 1, a.rows / 2, 0, 0, 1);
    std::vector<cv::Mat> rotations, translations;
    if (cv::decomposeHomographyMat(H, K, rotations, translations, cv::noArray()) <= 0 || rotations.empty())
        return kFailed;
    const size_t s = chooseSolution(translations);

    cv::Mat rvec;
    cv::Rodrigues(rotations[s], rvec);
    const float angle = static_cast<float>(cv::norm(rvec));
    const cv::Mat& t = translations[s];
    if (shiftX)
        *shiftX = static_cast<float>(nmPerPixel * t.at<double>(0) / scale / 1000.0);
    if (shiftY)
        *shiftY = static_cast<float>(nmPerPixel * t.at<double>(1) / scale / 1000.0);
    return static_cast<float>(static_cast<double>(angle * 180.0f) / M_PI);
}

} // namespace

ZH_EXPORT float registerImage(const uint8_t* first, uint16_t firstWidth, uint16_t firstHeight, const uint8_t* second,
                              uint16_t secondWidth, uint16_t secondHeight, float nmPerPixel, float* shiftX,
                              float* shiftY)
{
    if (!first || !second || firstWidth != secondWidth || firstHeight != secondHeight)
        return kFailed;
    if (firstWidth == 0 || firstHeight == 0 || kWorkWidth / firstWidth * firstHeight > kMaxWorkHeight)
        return kFailed;
    try {
        const cv::Mat a = workingCopy(first, firstWidth, firstHeight);
        const cv::Mat b = workingCopy(second, secondWidth, secondHeight);
        if (a.empty() || b.empty())
            return kFailed;
        return registerWorkingCopies(a, b, nmPerPixel, kWorkWidth / secondWidth, shiftX, shiftY);
    } catch (const std::exception&) {
        return kFailed;
    }
}
