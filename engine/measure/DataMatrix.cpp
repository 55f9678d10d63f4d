// Decoding the Data Matrix code marked on a connector face plate.
#include "ZHImageEngine.h"

#include <dmtx.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <string>

namespace {

// Width at which the code is searched, whatever the size of the image.
constexpr double kSearchWidth = 160.0;
// The smallest code has 10 x 10 modules of at least one pixel; the search
// image is at most 16 times as high as wide (taller ones search for minutes).
constexpr int kMinCodePixels = 10;
constexpr double kMaxSearchHeight = 16.0 * kSearchWidth;
constexpr long kSearchTimeMs = 1000;

// Searches the prepared image for the first code region and decodes that
// region only; true with its text and rotation when it decodes.
bool decodeFirstRegion(cv::Mat& gray, std::string& text, double& degrees)
{
    bool decoded = false;
    DmtxImage* img = dmtxImageCreate(gray.data, gray.cols, gray.rows, DmtxPack8bppK);
    if (!img)
        return false;
    DmtxDecode* dec = dmtxDecodeCreate(img, 1);
    if (dec) {
        // A search image of noise looks like code edges everywhere: the
        // scan stops after kSearchTimeMs (a code is found in milliseconds).
        DmtxTime timeout = dmtxTimeAdd(dmtxTimeNow(), kSearchTimeMs);
        DmtxRegion* reg = dmtxRegionFindNext(dec, &timeout);
        if (reg) {
            DmtxMessage* msg = dmtxDecodeMatrixRegion(dec, reg, DmtxUndefined);
            if (msg && msg->output) {
                text = reinterpret_cast<const char*>(msg->output);
                // First row of the image-to-symbol transform (row vectors).
                degrees = std::atan2(reg->raw2fit[0][1], reg->raw2fit[0][0]) * 180.0 / M_PI;
                decoded = true;
            }
            if (msg)
                dmtxMessageDestroy(&msg);
            dmtxRegionDestroy(&reg);
        }
        dmtxDecodeDestroy(&dec);
    }
    dmtxImageDestroy(&img);
    return decoded;
}

} // namespace

ZH_EXPORT const char* decodeFacePlateDMx2(const uint8_t* image, uint16_t width, uint16_t height, float* angle)
{
    static std::string text; // shared by all calls, valid until the next one
    text.clear();
    if (!image || width < kMinCodePixels || height < kMinCodePixels ||
        kSearchWidth / width * height < kMinCodePixels || kSearchWidth / width * height > kMaxSearchHeight)
        return text.c_str();
    try {
        const double f = kSearchWidth / width;
        const cv::Size size(static_cast<int>(width * f), static_cast<int>(height * f));
        if (size.width <= 0 || size.height <= 0)
            return text.c_str();
        const cv::Mat src(height, width, CV_8UC1, const_cast<uint8_t*>(image));
        cv::Mat small, dilated;
        cv::resize(src, small, size, 0, 0, cv::INTER_AREA);
        cv::dilate(small, dilated, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)), cv::Point(-1, -1), 1,
                   cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
        double degrees = 0.0;
        if (decodeFirstRegion(dilated, text, degrees) && angle)
            *angle = static_cast<float>(degrees);
    } catch (const std::exception&) {
        // An image too large for the working copies decodes to nothing.
        text.clear();
    }
    return text.c_str();
}
