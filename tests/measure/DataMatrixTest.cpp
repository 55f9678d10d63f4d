// Data Matrix decoding of face-plate images made with libdmtx's encoder.
#include "ZHImageEngine.h"

#include <dmtx.h>
#include <gtest/gtest.h>

#include <vector>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <string>

namespace {

// The code of text as marked on a face plate: bright modules on black,
// moduleSize pixels per module.
cv::Mat encode(const std::string& text, int moduleSize)
{
    DmtxEncode* enc = dmtxEncodeCreate();
    dmtxEncodeSetProp(enc, DmtxPropPixelPacking, DmtxPack8bppK);
    dmtxEncodeSetProp(enc, DmtxPropModuleSize, moduleSize);
    dmtxEncodeSetProp(enc, DmtxPropMarginSize, 0);
    std::string copy = text;
    EXPECT_EQ(dmtxEncodeDataMatrix(enc, static_cast<int>(copy.size()), reinterpret_cast<unsigned char*>(copy.data())),
              DmtxPass);
    const int w = dmtxImageGetProp(enc->image, DmtxPropWidth);
    const int h = dmtxImageGetProp(enc->image, DmtxPropHeight);
    cv::Mat code = 255 - cv::Mat(h, w, CV_8UC1, enc->image->pxl);
    dmtxEncodeDestroy(&enc);
    return code;
}

// A dark face plate of the given size with the code turned by degrees
// (counter-clockwise as seen) about its centre, placed at centre.
cv::Mat facePlate(const cv::Mat& code, double degrees, cv::Size size, cv::Point2f centre, uint8_t field = 40)
{
    cv::Mat plate(size, CV_8UC1, cv::Scalar(field));
    cv::Mat rot = cv::getRotationMatrix2D(cv::Point2f(code.cols / 2.0f, code.rows / 2.0f), degrees, 1.0);
    rot.at<double>(0, 2) += centre.x - code.cols / 2.0;
    rot.at<double>(1, 2) += centre.y - code.rows / 2.0;
    cv::Mat mask(code.size(), CV_8UC1, cv::Scalar(255)), warpedMask, warped;
    cv::warpAffine(code, warped, rot, size, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar(field));
    cv::warpAffine(mask, warpedMask, rot, size, cv::INTER_NEAREST);
    warped.copyTo(plate, warpedMask);
    return plate;
}

const char* decode(const cv::Mat& img, float* angle)
{
    return decodeFacePlateDMx2(img.data, static_cast<uint16_t>(img.cols), static_cast<uint16_t>(img.rows), angle);
}

} // namespace

// Difference of two angles in degrees, folded into (-180, 180].
double angleDiff(double a, double b)
{
    double d = std::fmod(a - b, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d <= -180.0)
        d += 360.0;
    return d;
}

// The angle is the code's rotation in image coordinates (x right, y down),
// so a code turned counter-clockwise as seen by d degrees reads -d.
TEST(DataMatrix, RotatedCodeDecodesWithItsAngle)
{
    const cv::Mat code = encode("FP4217", 24);
    for (double turned : {0.0, 30.0, -60.0, 135.0, -100.0}) {
        SCOPED_TRACE(turned);
        float angle = 999.0f;
        EXPECT_STREQ(decode(facePlate(code, turned, {640, 480}, {320, 240}), &angle), "FP4217");
        EXPECT_NEAR(angleDiff(angle, -turned), 0.0, 2.0);
    }
}

// Every image is searched at a width of about 160 pixels: one already that
// wide, one of 77 (searched at 159) and a large one all decode.
TEST(DataMatrix, SearchesAtAFixedWidthWhateverTheImageSize)
{
    const cv::Mat code = encode("FP4217", 20);
    for (cv::Size size : {cv::Size(160, 120), cv::Size(77, 58), cv::Size(1600, 1200)}) {
        SCOPED_TRACE(size.width);
        cv::Mat scaled;
        const double f = size.width / 700.0;
        cv::resize(code, scaled, cv::Size(), f, f, cv::INTER_AREA);
        float angle = 999.0f;
        EXPECT_STREQ(decode(facePlate(scaled, 20, size, {size.width / 2.0f, size.height / 2.0f}), &angle), "FP4217");
        EXPECT_NEAR(angle, -20.0, 2.0);
    }
}

// Of two codes only the region found first (the left one here) is decoded:
// when that one cannot be read, the readable one beside it is not tried.
TEST(DataMatrix, OnlyTheFirstRegionFoundIsDecoded)
{
    const int ms = 20;
    const cv::Mat good = encode("FP4217", ms);
    cv::Mat broken = encode("XQ9931", ms);
    // Scramble the data modules and keep the finder and clock track.
    const int n = broken.cols / ms;
    for (int r = 1; r < n - 1; ++r)
        for (int c = 1; c < n - 1; ++c)
            broken(cv::Rect(c * ms, r * ms, ms, ms)).setTo((r * 7 + c * 3) % 5 < 2 ? 255 : 0);
    auto place = [](const cv::Mat& code, float x) { return facePlate(code, 0, {640, 480}, {x, 240}); };
    const float left = 170, right = 470;

    ASSERT_STREQ(decode(place(good, right), nullptr), "FP4217");
    EXPECT_STREQ(decode(place(broken, left), nullptr), "");
    EXPECT_STREQ(decode(cv::max(place(broken, left), place(good, right)), nullptr), "");
    EXPECT_STREQ(decode(cv::max(place(good, left), place(broken, right)), nullptr), "FP4217");
}

TEST(DataMatrix, NothingDecodedGivesEmptyTextAndLeavesTheAngle)
{
    const cv::Mat plate = facePlate(encode("FP4217", 24), 0, {640, 480}, {320, 240});
    const char* first = decode(plate, nullptr);
    ASSERT_STREQ(first, "FP4217");

    float angle = 999.0f;
    const cv::Mat blank(480, 640, CV_8UC1, cv::Scalar(40));
    const char* second = decode(blank, &angle);
    EXPECT_STREQ(second, "");
    EXPECT_EQ(angle, 999.0f);
    // One text for all calls: the first call's text is gone.
    EXPECT_EQ(second, first);
    EXPECT_STREQ(first, "");

    EXPECT_STREQ(decodeFacePlateDMx2(nullptr, 640, 480, &angle), "");
    EXPECT_STREQ(decodeFacePlateDMx2(plate.data, 0, 480, &angle), "");
    EXPECT_STREQ(decodeFacePlateDMx2(plate.data, 640, 0, &angle), "");
    // Images smaller than the smallest code, or so narrow that the search
    // image would be thousands of rows high, are refused at once.
    const std::vector<uint8_t> strip(20000, 40);
    EXPECT_STREQ(decodeFacePlateDMx2(strip.data(), 1, 400, &angle), "");
    EXPECT_STREQ(decodeFacePlateDMx2(strip.data(), 9, 9, &angle), "");
    EXPECT_STREQ(decodeFacePlateDMx2(strip.data(), 10, 2000, &angle), "");
    EXPECT_EQ(angle, 999.0f);
}
