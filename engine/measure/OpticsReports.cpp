// Text reports on the optics and the illumination of the microscope, from
// one grey image of a bright spot or of an evenly lit field.
#include "ZHImageEngine.h"

#include "NumText.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using zh::platform::cformat;

namespace {

const char kIncorrectArguments[] = "incorrect arguments";

// The matrix is only a header over the caller's pixels: nothing is copied, rows are taken as
// packed with no padding, and the const is cast away, so the reports must only read it.
cv::Mat wrap(const uint8_t* image, uint16_t width, uint16_t height)
{
    return cv::Mat(height, width, CV_8UC1, const_cast<uint8_t*>(image));
}

// Mean grey of the four corner squares of up to 200 x 200 pixels.
double cornerBackground(const cv::Mat& img)
{
    const int cw = std::min(img.cols, 200), ch = std::min(img.rows, 200);
    // Squares overlap when a side is under 400 pixels. At 300 columns the right square starts at
    // 100, so columns 100 to 199 count twice; at 200 or fewer the left and right squares coincide.
    const int right = std::max(0, img.cols - 200), bottom = std::max(0, img.rows - 200);
    const cv::Rect corners[4] = {{0, 0, cw, ch}, {right, 0, cw, ch}, {0, bottom, cw, ch}, {right, bottom, cw, ch}};
    double sum = 0.0;
    for (const cv::Rect& r : corners)
        sum += cv::mean(img(r))[0];
    return sum / 4.0;
}

// Set pixels are counted wherever they lie on the line, so separate runs add up and gaps between
// them are left out.
int countSet(const cv::Mat& line)
{
    std::vector<cv::Point> set;
    cv::findNonZero(line, set);
    return static_cast<int>(set.size());
}

std::string glareReport(const cv::Mat& img)
{
    const double background = cornerBackground(img);
    cv::Mat smooth;
    // The median removes specks of a few pixels, which could otherwise be taken for the peak. The
    // background above comes from the unsmoothed image.
    cv::medianBlur(img, smooth, 7);
    double peak = 0.0;
    cv::Point at;
    cv::minMaxLoc(smooth, nullptr, &peak, nullptr, &at);

    const int dx = at.x - img.cols / 2, dy = at.y - img.rows / 2;
    const float distance = static_cast<float>(std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy));
    // Image rows grow downwards, so a positive angle lies below the centre. A peak exactly at the
    // centre gives 0.
    const float angle = static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
    const double height = peak - background;

    cv::Mat binary;
    // The level is a share of the peak's own grey, not of its height over the background. A peak
    // of 200 gives 160, and only greys above 160 are set; an all-black image sets none and both
    // widths are 0.
    cv::threshold(smooth, binary, static_cast<float>(0.8 * peak), 255, cv::THRESH_BINARY);
    const int widthX = countSet(binary.row(at.y));
    const int widthY = countSet(binary.col(at.x));

    std::string out;
    out += cformat("Peak Location : [%d, %d]\r\n", at.x, at.y);
    out += cformat("Distance From Center : (%f pix, %f rad)\r\n", static_cast<double>(distance),
                   static_cast<double>(angle));
    out += cformat("Height of Peak : %f\r\n", height);
    out += cformat("Width of Peak(X) : %d\r\n", widthX);
    out += cformat("Width of Peak(Y) : %d\r\n", widthY);
    out += cformat("Background DN Value : %f DN\r\n", background);
    return out;
}

// Greys of 200 and 50 give 150 / 250 = 0.6. The zero test keeps an all-black image from dividing 0
// by 0.
double contrast(double high, double low) { return high + low == 0.0 ? 0.0 : (high - low) / (high + low); }

// Contrast over three lines across the image (rows or columns at a tenth,
// the middle and nine tenths).
double lineContrast(const cv::Mat& img, bool rows)
{
    const int n = rows ? img.rows : img.cols;
    double high = 0.0, low = 255.0;
    for (int at : {n / 10, n / 2, 9 * n / 10}) {
        double lo = 0.0, hi = 0.0;
        cv::minMaxLoc(rows ? img.row(at) : img.col(at), &lo, &hi);
        high = std::max(high, hi);
        low = std::min(low, lo);
    }
    return contrast(high, low);
}

// Contrast along both diagonals.
double diagonalContrast(const cv::Mat& img)
{
    // 64 bits because w * i can exceed the int range with 16-bit sides.
    const int64_t w = img.cols, h = img.rows, n = std::max(w, h);
    int high = 0, low = 1000000;
    for (int64_t i = 0; i < n; ++i) {
        // Stepping along the longer side leaves no gaps; the shorter coordinate repeats. For 640 x
        // 480, step 320 reads x 320, y 240.
        const int x = static_cast<int>(std::min(w * i / n, w - 1));
        const int y = static_cast<int>(std::min(h * i / n, h - 1));
        // The second read mirrors the row, which gives the other diagonal.
        for (int v : {int(img.at<uint8_t>(y, x)), int(img.at<uint8_t>(img.rows - 1 - y, x))}) {
            high = std::max(high, v);
            low = std::min(low, v);
        }
    }
    return contrast(high, low);
}

std::string illuminationReport(const cv::Mat& img)
{
    const double horizontal = lineContrast(img, true);
    const double vertical = lineContrast(img, false);
    const double diagonal = diagonalContrast(img);
    cv::Scalar mean, deviation;
    cv::meanStdDev(img, mean, deviation);

    std::string out;
    out += cformat("Image mean : %f\r\n", mean[0]);
    out += cformat("Image STD : %f\r\n", deviation[0]);
    out += cformat("Horizontal contrast : %f%%\r\n", 100.0 * horizontal);
    out += cformat("Vertical contrast : %f%%\r\n", 100.0 * vertical);
    out += cformat("Diagonal contrast : %f%%\r\n", 100.0 * diagonal);
    return out;
}

// Runs one report into its export's text; a rejected input gives the fixed
// text and leaves the export's text empty.
template <typename Report>
const char* runReport(std::string& text, const uint8_t* image, uint16_t width, uint16_t height, Report report)
{
    text.clear();
    if (!image || width == 0 || height == 0)
        return kIncorrectArguments;
    try {
        text = report(wrap(image, width, height));
    } catch (const std::exception&) {
        // OpenCV's exceptions derive from std::exception, so a failed report ends here as an empty
        // text instead of leaving through the C interface.
        text.clear();
    }
    return text.c_str();
}

} // namespace

ZH_EXPORT const char* computeGlare(const uint8_t* image, uint16_t width, uint16_t height)
{
    static std::string text; // valid until the next call
    return runReport(text, image, width, height, glareReport);
}

ZH_EXPORT const char* computeIllumination(const uint8_t* image, uint16_t width, uint16_t height)
{
    static std::string text; // valid until the next call
    return runReport(text, image, width, height, illuminationReport);
}
