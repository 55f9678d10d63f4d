/*
 * Drives one fit context from image to records. A load sets the scale and the working plane;
 * findHoles, analyzeFerrule and analyzeCladding then check the settings against that scale, make
 * the caller's list current and start the engine, whose findings come back through the
 * FitAnalyserOwner callbacks into that list. The two passes need a list that already holds
 * records. The defect table, labels and label span live on between calls, and analyzeFerrule is
 * what empties them here, so it belongs before analyzeCladding on the same image.
 */
#include "ZHFitAnalysis.h"

#include "FitAnalyse.h"
#include "FitCladdingSearch.h"
#include "FitParticlePass.h"
#include "FitThresholds.h"

#include <algorithm>
#include <cstring>
#include <new>

// The reference handed to FitAnalyserOwner is to a finished base: ZHFiberAnalysis comes first in
// the base list and so is constructed first.
ZHFitAnalysis::ZHFitAnalysis(int capacity) : FitAnalyserOwner(static_cast<ZHFiberAnalysis&>(*this))
{
    m_context = fitCreateContext(capacity);
    if (!m_context)
        return;
    try {
        // The trailing () zeroes the array, which is what the initial empty m_labelSpan promises.
        m_labels.reset(new int32_t[static_cast<size_t>(capacity)]());
    } catch (...) {
        // The destructor does not run when a constructor throws, so the context has to be freed
        // here.
        fitFreeContext(m_context);
        m_context = nullptr;
        throw;
    }
    m_context->owner = this;
}

ZHFitAnalysis::~ZHFitAnalysis() { fitFreeContext(m_context); }

int ZHFitAnalysis::setImageData(const ZH_Image& image)
{
    m_nmPerPixel = image.nmPerPixel;
    const FitPlane head{image.width, image.height, image.nmPerPixel, -1};
    // A copy of the bytes (a quarter of the widened plane), widened where a
    // pass reads them: the ferrule and cladding passes read only around
    // their fibre.
    const long long count = static_cast<long long>(image.width) * image.height;
    // fitValid comes first because the capacity is read through m_context. The count is a long
    // long, so a large width times height cannot overflow before it is compared. Whatever fails
    // here goes to fitLoadImage, whose answer becomes the result.
    if (!fitValid(m_context) || !image.data || image.width < 0 || image.height < 0 || count > m_context->capacity)
        return fitLoadImage(m_context, &head, image.data) == 1 ? ZH_ANALYSER_OK : ZH_ANALYSER_BAD_ARGUMENT;
    try {
        m_image.assign(image.data, image.data + count);
    } catch (const std::bad_alloc&) {
        m_image = {};
        // Without memory for the byte copy the image is loaded in full straight from the caller's
        // buffer, so nothing refers to m_image later.
        return fitLoadImage(m_context, &head, image.data) == 1 ? ZH_ANALYSER_OK : ZH_ANALYSER_BAD_ARGUMENT;
    }
    // The context goes on reading m_image after this returns, so the vector must not be changed or
    // released until another image is loaded.
    return fitLoadImageDeferred(m_context, &head, m_image.data()) == 1 ? ZH_ANALYSER_OK : ZH_ANALYSER_BAD_ARGUMENT;
}

int ZHFitAnalysis::setImageRegion(const ZH_Image& image, int x, int y, int width, int height)
{
    m_nmPerPixel = image.nmPerPixel;
    if (!image.data || x < 0 || y < 0 || width < 0 || height < 0 || x + width > image.width ||
        y + height > image.height)
        return ZH_ANALYSER_BAD_ARGUMENT;
    const FitPlane head{width, height, image.nmPerPixel, -1};
    // The full image width is the row stride: in an image 1000 pixels wide, x = 200 and y = 100
    // start at byte 100200.
    const uint8_t* first = image.data + static_cast<size_t>(y) * static_cast<size_t>(image.width) + x;
    return fitLoadImage(m_context, &head, first, image.width) == 1 ? ZH_ANALYSER_OK : ZH_ANALYSER_BAD_ARGUMENT;
}

int ZHFitAnalysis::setImageRegionFor(const ZH_Image& image, int x, int y, int width, int height, int fiberType,
                                     const ZH_AnalysisSettings& settings)
{
    FitRect part{};
    // When no smaller box can be given, the whole rectangle is loaded instead.
    if (!fitCladdingPassImageBox(width, height, image.nmPerPixel, fitParamsFromSettings(settings, fiberType, false),
                                 part))
        return setImageRegion(image, x, y, width, height);
    m_nmPerPixel = image.nmPerPixel;
    if (!image.data || x < 0 || y < 0 || width < 0 || height < 0 || x + width > image.width ||
        y + height > image.height)
        return ZH_ANALYSER_BAD_ARGUMENT;
    // The plane keeps the size of the whole rectangle although only part of it is filled, so
    // coordinates in the rectangle stay valid without a shift.
    const FitPlane head{width, height, image.nmPerPixel, -1};
    const uint8_t* first = image.data + static_cast<size_t>(y) * static_cast<size_t>(image.width) + x;
    return fitLoadImagePart(m_context, &head, first, image.width, part.x0, part.x1, part.y0, part.y1) == 1
               ? ZH_ANALYSER_OK
               : ZH_ANALYSER_BAD_ARGUMENT;
}

// Puts the second exposure's disc into the working image in place. Pixels nearer the centre than r
// - 1 are copied, those beyond r + 3 stay, and the ring between is blended. With diameterPix =
// 100, r is 50, inner 49 * 49 = 2401 and outer 53 * 53 = 2809.
int ZHFitAnalysis::mergeHdr(const ZH_Image& second, float centerX, float centerY, float diameterPix)
{
    if (!fitValid(m_context))
        return ZH_ANALYSER_BAD_ARGUMENT;
    // The image may have been loaded deferred, and the loop below reads and writes the plane
    // directly.
    fitNeedWholeImage(m_context);
    FitPlane* work = m_context->planes[0];
    const int W = work->width;
    const int H = work->height;
    if (W <= 0 || H <= 0 || !second.data || second.width != W || second.height != H)
        return ZH_ANALYSER_BAD_ARGUMENT;
    // Written so that a NaN fails every check.
    if (!(centerX >= 0.0f && centerX <= W && centerY >= 0.0f && centerY <= H && diameterPix >= 0.0f &&
          diameterPix <= std::min(W, H)))
        return ZH_ANALYSER_BAD_ARGUMENT;

    const int r = static_cast<int>((diameterPix + 1.0f) * 0.5f);
    const int cx = static_cast<int>(centerX);
    const int cy = static_cast<int>(centerY);
    const int outer = (r + 3) * (r + 3);
    const int inner = (r - 1) * (r - 1);
    // The ring's displacement divides by r; a disc below one pixel shifts
    // its samples as one of radius 1 does.
    const int rd = std::max(r, 1);
    const int last = W * H - 1;
    int32_t* px = work->pixels();
    const uint8_t* sx = second.data;
    // Clamps the linear index, not the column, so each sample stays within the W * H pixels, while
    // a column past a row's end lands in the next row.
    auto at = [&](int row, int col) { return std::clamp(row * W + col, 0, last); };

    const int y0 = std::max(cy - (r + 3), 0), y1 = std::min(cy + r + 3, H - 1);
    const int x0 = std::max(cx - (r + 3), 0), x1 = std::min(cx + r + 3, W - 1);
    for (int i = y0; i <= y1; ++i) {
        const int di = i - cy;
        for (int j = x0; j <= x1; ++j) {
            const int dj = j - cx;
            const int d2 = di * di + dj * dj;
            if (d2 > outer)
                continue;
            if (d2 < inner) {
                px[i * W + j] = sx[i * W + j];
                continue;
            }
            // The weight of the second image runs from 1 at inner to 0 at outer: at distance 50
            // with r = 50 it is (2809 - 2500) / 408 = 0.76. The divisor equals 8r + 8, so it is
            // never zero.
            const float w = static_cast<float>(outer - d2) / static_cast<float>(outer - inner);
            // The two samples are taken apart from each other: for di = 50, dj = 0 and r = 50, si
            // is 3, so the working image is read 5 rows down and 2 columns right, the second image
            // 5 rows up and 2 columns left. The working image is read while it is being written,
            // so the scan order affects the result.
            const int si = 3 * di / rd, sj = 3 * dj / rd;
            const float outward = static_cast<float>(px[at(i + si + 2, j + sj + 2)]);
            const float inward = static_cast<float>(sx[at(i - si - 2, j - sj - 2)]);
            px[i * W + j] = static_cast<int32_t>(outward * (1.0f - w) + inward * w);
        }
    }
    return ZH_ANALYSER_OK;
}

int ZHFitAnalysis::getInputImage(ZH_Image& destination)
{
    if (!fitValid(m_context))
        return ZH_ANALYSER_BAD_ARGUMENT;
    fitNeedWholeImage(m_context);
    const FitPlane* work = m_context->planes[0];
    if (!destination.data || destination.width != work->width || destination.height != work->height)
        return ZH_ANALYSER_BAD_ARGUMENT;
    const int32_t* px = work->pixels();
    const int count = work->pixelCount();
    // Keeps the low byte without clamping; blends made by mergeHdr are included.
    for (int i = 0; i < count; ++i)
        destination.data[i] = static_cast<uint8_t>(px[i] & 0xFF);
    return ZH_ANALYSER_OK;
}

int ZHFitAnalysis::findHoles(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list, int count)
{
    if (!settings || !fitParamsInRange(fitParamsFromSettings(*settings, fiberType, false), m_nmPerPixel))
        return ZH_ANALYSER_BAD_ARGUMENT;
    // Must be set before the engine is called, since fitReportRecord frees records when there is
    // no list. It stays set after the return, so the list has to outlive later callbacks.
    m_currentList = &list;
    const int claddingNm = static_cast<int>(settings->claddingDiameterUm * 1000.0f);
    // For 125 um at 450 nm per pixel this is about 277.8 pixels; the range check above has already
    // seen the scale it divides by.
    const float expectedPix = settings->claddingDiameterUm * (1000.0f / m_nmPerPixel);
    const int threshold = fitCladdingSearchThreshold(settings->dirtSensitivity, 128);
    FitCircle circles[kFitMaxCladdings] = {};

    switch (fiberType) {
    case 8: {
        // No outline is searched for here: the spot gives the centre and the settings give the
        // diameter.
        if (fitFindBrightestSpot(m_context, &circles[0]) != 0)
            return ZH_ANALYSER_BAD_ARGUMENT;
        circles[0].diameter = expectedPix;
        fitReportCladding(m_context, &circles[0]);
        return ZH_ANALYSER_OK;
    }
    case 64: {
        if (!fitValid(m_context))
            return ZH_ANALYSER_BAD_ARGUMENT;
        const FitPlane* image = m_context->planes[0];
        circles[0] = {static_cast<float>(image->width) * 0.5f, static_cast<float>(image->height) * 0.5f, expectedPix};
        fitReportCladding(m_context, &circles[0]);
        return ZH_ANALYSER_OK;
    }
    case ZH_FIBER_ARRAY:
        // As unsigned, a negative count becomes huge, so one comparison rejects both ends and
        // circles cannot be overrun.
        if (static_cast<unsigned>(count) > static_cast<unsigned>(kFitMaxCladdings) || !fitValid(m_context))
            return ZH_ANALYSER_NOTHING_FOUND;
        return fitFindCladdings(m_context, threshold, ZH_FIBER_ARRAY, claddingNm, count, circles) == 0
                   ? ZH_ANALYSER_OK
                   : ZH_ANALYSER_NOTHING_FOUND;
    default:
        // The caller's count is not used here; one cladding is searched for.
        return fitFindCladdings(m_context, threshold, 1, claddingNm, 1, circles) == 0 ? ZH_ANALYSER_OK
                                                                                      : ZH_ANALYSER_NOTHING_FOUND;
    }
}

int ZHFitAnalysis::findHolesLM(int fiberType, const ZH_ArraySettings* settings, ResultList& list, int count)
{
    return findHoles(fiberType, settings ? &settings->settings : nullptr, list, count);
}

int ZHFitAnalysis::analyzeFerrule(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list)
{
    if (!settings)
        return ZH_ANALYSER_BAD_ARGUMENT;
    if (fitValid(m_context)) {
        // Done before the list is looked at, so an empty list still clears the previous results.
        m_context->defects->reset();
        // Every label becomes 0. Beyond what passes wrote they are 0 already,
        // and a pass that runs rewrites those of the image.
        const bool passRuns =
            !list.empty() && fitParamsInRange(fitParamsFromSettings(*settings, fiberType, true), m_nmPerPixel);
        if (passRuns) {
            const int from = std::max(m_context->planes[0]->pixelCount(), 0);
            // If labels reach up to 1000000 and the new image has 400000 pixels, entries 400000 to
            // 999999 are zeroed and the span ends at 400000; the pass rewrites the rest.
            if (m_labelSpan.end > from)
                std::fill(m_labels.get() + std::max(m_labelSpan.begin, from), m_labels.get() + m_labelSpan.end, 0);
            m_labelSpan.end = std::min(m_labelSpan.end, from);
            m_labelSpan.begin = std::min(m_labelSpan.begin, m_labelSpan.end);
        } else {
            // No pass will rewrite the image's own labels here, so the whole array is cleared.
            std::fill(m_labels.get(), m_labels.get() + m_context->capacity, 0);
            m_labelSpan = {0, 0};
        }
    }
    if (list.empty())
        return ZH_ANALYSER_NOTHING_FOUND;
    return runPass(fiberType, *settings, list, true);
}

// Leaves the defect table and labels as they are, so defects already entered by a ferrule pass
// remain known.
int ZHFitAnalysis::analyzeCladding(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list)
{
    if (!settings)
        return ZH_ANALYSER_BAD_ARGUMENT;
    if (list.empty())
        return ZH_ANALYSER_NOTHING_FOUND;
    return runPass(fiberType, *settings, list, false);
}

int ZHFitAnalysis::runPass(int fiberType, const ZH_AnalysisSettings& s, ResultList& list, bool ferrulePass)
{
    const FitParams params = fitParamsFromSettings(s, fiberType, ferrulePass);
    if (!fitParamsInRange(params, m_nmPerPixel))
        return ZH_ANALYSER_BAD_ARGUMENT;
    m_currentList = &list;
    FitSummary summary{};
    // The pass's own result stays here: what it found is in the records.
    FitParams pass = params;
    // The label span goes along with the labels so that the next analyzeFerrule knows how far to
    // clear. ZH_ANALYSER_OK afterwards means that the settings were accepted, not that something
    // was found.
    fitAnalyse(m_context, &pass, &summary, m_labels.get(), &m_labelSpan);
    return ZH_ANALYSER_OK;
}
