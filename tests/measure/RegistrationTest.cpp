// Registration of a textured image against a turned and shifted copy.
#include "ZHImageEngine.h"

#include <gtest/gtest.h>

#include <vector>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

// Grey blobs of every size on a mid-grey field, blurred: plenty of
// features and no symmetry.
cv::Mat texture(cv::Size size, uint64_t seed)
{
    cv::RNG rng(seed);
    cv::Mat img(size, CV_8UC1, cv::Scalar(128));
    for (int i = 0; i < 600; ++i) {
        const cv::Point c(rng.uniform(0, size.width), rng.uniform(0, size.height));
        const cv::Size axes(rng.uniform(3, 40), rng.uniform(3, 40));
        cv::ellipse(img, c, axes, rng.uniform(0.0, 180.0), 0, 360, cv::Scalar(rng.uniform(0, 256)), cv::FILLED);
    }
    cv::GaussianBlur(img, img, cv::Size(0, 0), 1.5);
    return img;
}

float registerPair(const cv::Mat& a, const cv::Mat& b, float nm, float* sx, float* sy)
{
    return registerImage(a.data, uint16_t(a.cols), uint16_t(a.rows), b.data, uint16_t(b.cols), uint16_t(b.rows), nm, sx,
                         sy);
}

} // namespace

// The second image: the first turned counter-clockwise as seen by degrees
// about its centre, then shifted by (dx, dy) pixels.
cv::Mat turnedAndShifted(const cv::Mat& first, double degrees, cv::Point2d shift)
{
    cv::Mat A = cv::getRotationMatrix2D(cv::Point2f(first.cols / 2.0f, first.rows / 2.0f), degrees, 1.0);
    A.at<double>(0, 2) += shift.x;
    A.at<double>(1, 2) += shift.y;
    cv::Mat second;
    cv::warpAffine(first, second, A, first.size(), cv::INTER_LINEAR, cv::BORDER_REFLECT);
    return second;
}

// The rotation comes back as a positive angle in degrees, the shift as the
// move of the image centre in micrometres.
TEST(Registration, MeasuresRotationAndShift)
{
    struct Case {
        cv::Size size;
        double degrees;
        cv::Point2d shift;
        float nmPerPixel;
    };
    for (const Case& c : {Case{{1200, 900}, 4.0, {15.3, -9.7}, 450.0f}, Case{{1000, 750}, -7.5, {-22.0, 6.4}, 250.0f},
                          Case{{1200, 900}, 0.0, {0.0, 0.0}, 450.0f}}) {
        SCOPED_TRACE(c.degrees);
        const cv::Mat first = texture(c.size, 7);
        float sx = 999.0f, sy = 999.0f;
        const float rotation = registerPair(first, turnedAndShifted(first, c.degrees, c.shift), c.nmPerPixel, &sx, &sy);
        EXPECT_NEAR(rotation, std::fabs(c.degrees), 0.3);
        EXPECT_NEAR(sx, c.shift.x * c.nmPerPixel / 1000.0, 0.5);
        EXPECT_NEAR(sy, c.shift.y * c.nmPerPixel / 1000.0, 0.5);
    }
}

TEST(Registration, OnlyTheAskedShiftIsWritten)
{
    const cv::Mat first = texture({1200, 900}, 11);
    float sy = 999.0f;
    EXPECT_NEAR(registerPair(first, turnedAndShifted(first, 3.0, {0.0, 10.0}), 450.0f, nullptr, &sy), 3.0, 0.3);
    EXPECT_NEAR(sy, 4.5, 0.5);
}

TEST(Registration, RefusedPairsGiveMinusOneAndLeaveTheShifts)
{
    const cv::Mat first = texture({1200, 900}, 3);
    const cv::Mat taller = texture({1200, 901}, 3);
    const cv::Mat uniform(900, 1200, CV_8UC1, cv::Scalar(90));
    float sx = 999.0f, sy = 999.0f;
    EXPECT_EQ(registerPair(first, taller, 450.0f, &sx, &sy), -1.0f);
    EXPECT_EQ(registerPair(uniform, uniform, 450.0f, &sx, &sy), -1.0f);
    EXPECT_EQ(registerImage(nullptr, 1200, 900, first.data, 1200, 900, 450.0f, &sx, &sy), -1.0f);
    EXPECT_EQ(registerImage(first.data, 1200, 900, nullptr, 1200, 900, 450.0f, &sx, &sy), -1.0f);
    EXPECT_EQ(registerImage(first.data, 0, 900, first.data, 0, 900, 450.0f, &sx, &sy), -1.0f);
    // A working copy 600 px wide of a narrow strip would take gigabytes.
    const std::vector<uint8_t> strip(60000, 90);
    EXPECT_EQ(registerImage(strip.data(), 1, 60000, strip.data(), 1, 60000, 450.0f, &sx, &sy), -1.0f);
    EXPECT_EQ(registerImage(strip.data(), 10, 6000, strip.data(), 10, 6000, 450.0f, &sx, &sy), -1.0f);
    EXPECT_EQ(sx, 999.0f);
    EXPECT_EQ(sy, 999.0f);
}
