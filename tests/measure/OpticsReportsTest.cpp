// Glare and illumination reports of drawn images.
#include "ZHImageEngine.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <string>

namespace {

std::string glare(const cv::Mat& img) { return computeGlare(img.data, uint16_t(img.cols), uint16_t(img.rows)); }
std::string illumination(const cv::Mat& img)
{
    return computeIllumination(img.data, uint16_t(img.cols), uint16_t(img.rows));
}

// A white 20 x 20 square on black, away from the corners.
cv::Mat whiteSquare()
{
    cv::Mat img(480, 640, CV_8UC1, cv::Scalar(0));
    img(cv::Rect(400, 100, 20, 20)).setTo(255);
    return img;
}

} // namespace

// The 7 x 7 median rounds the square's corners: its first maximum in row
// order is 3 pixels in from the left edge, its rows lose 3 pixels at each
// end and its columns keep all 20.
TEST(OpticsReports, GlareOfAWhiteSquare)
{
    EXPECT_EQ(glare(whiteSquare()), "Peak Location : [403, 100]\r\n"
                                    "Distance From Center : (162.754410 pix, -1.035645 rad)\r\n"
                                    "Height of Peak : 255.000000\r\n"
                                    "Width of Peak(X) : 14\r\n"
                                    "Width of Peak(Y) : 20\r\n"
                                    "Background DN Value : 0.000000 DN\r\n");
}

// Smaller than the corner squares: the background is the mean of the whole
// image; a peak right at the centre has distance and angle 0.
TEST(OpticsReports, GlareOfASmallImageWithThePeakAtTheCentre)
{
    cv::Mat img(80, 100, CV_8UC1, cv::Scalar(10));
    img(cv::Rect(47, 40, 20, 20)).setTo(200);
    EXPECT_EQ(glare(img), "Peak Location : [50, 40]\r\n"
                          "Distance From Center : (0.000000 pix, 0.000000 rad)\r\n"
                          "Height of Peak : 180.500000\r\n"
                          "Width of Peak(X) : 14\r\n"
                          "Width of Peak(Y) : 20\r\n"
                          "Background DN Value : 19.500000 DN\r\n");
}

TEST(OpticsReports, IlluminationOfAWhiteSquareAndOfUniformImages)
{
    EXPECT_EQ(illumination(whiteSquare()), "Image mean : 0.332031\r\n"
                                           "Image STD : 9.195527\r\n"
                                           "Horizontal contrast : 0.000000%\r\n"
                                           "Vertical contrast : 0.000000%\r\n"
                                           "Diagonal contrast : 0.000000%\r\n");
    EXPECT_EQ(illumination(cv::Mat(480, 640, CV_8UC1, cv::Scalar(100))), "Image mean : 100.000000\r\n"
                                                                        "Image STD : 0.000000\r\n"
                                                                        "Horizontal contrast : 0.000000%\r\n"
                                                                        "Vertical contrast : 0.000000%\r\n"
                                                                        "Diagonal contrast : 0.000000%\r\n");
    EXPECT_EQ(illumination(cv::Mat(480, 640, CV_8UC1, cv::Scalar(0))), "Image mean : 0.000000\r\n"
                                                                      "Image STD : 0.000000\r\n"
                                                                      "Horizontal contrast : 0.000000%\r\n"
                                                                      "Vertical contrast : 0.000000%\r\n"
                                                                      "Diagonal contrast : 0.000000%\r\n");
}

// Brightness rising from 100 at the left edge to 200 at the right: the rows
// and diagonals span 100..200, the columns at a tenth and nine tenths of
// the width 110..190.
TEST(OpticsReports, IlluminationContrastsOfAGradient)
{
    cv::Mat img(100, 200, CV_8UC1);
    for (int x = 0; x < img.cols; ++x)
        img.col(x).setTo(100 + x * 100 / 199);
    EXPECT_EQ(illumination(img), "Image mean : 149.505000\r\n"
                                 "Image STD : 28.874729\r\n"
                                 "Horizontal contrast : 33.333333%\r\n"
                                 "Vertical contrast : 26.666667%\r\n"
                                 "Diagonal contrast : 33.333333%\r\n");
}

TEST(OpticsReports, RejectedInputGivesTheFixedTextAndEmptiesTheReport)
{
    const cv::Mat img = whiteSquare();
    const char* glareReport = computeGlare(img.data, 640, 480);
    const char* illuminationReport = computeIllumination(img.data, 640, 480);
    ASSERT_NE(std::string(glareReport), "");
    ASSERT_NE(std::string(illuminationReport), "");
    for (auto report : {computeGlare, computeIllumination}) {
        EXPECT_STREQ(report(nullptr, 640, 480), "incorrect arguments");
        EXPECT_STREQ(report(img.data, 0, 480), "incorrect arguments");
        EXPECT_STREQ(report(img.data, 640, 0), "incorrect arguments");
    }
    // Each export's own text was emptied by its rejected call.
    EXPECT_STREQ(glareReport, "");
    EXPECT_STREQ(illuminationReport, "");
}
