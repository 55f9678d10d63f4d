/*
 * Checks the memory layout of an analysis context and the conditions under which its entry points
 * refuse to work. Contexts are created directly with a chosen capacity, loaded with small or plain
 * images, and then passed to the loading, cladding and ferrule entries. Refusals are judged by the
 * return value and, in several tests, by the planes and defect table staying as they were. Two
 * helpers supply a uniformly grey image and parameters with a chosen zone limit.
 */
#include "FitAnalyse.h"
#include "FitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(FitContext, CreatedWithEmptyPlanesAndWorkPlanesInPlaneTen)
{
    const int n = 1000;
    ContextPtr c(fitCreateContext(n));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->tag, kFitContextTag);
    EXPECT_EQ(c->capacity, n);
    EXPECT_EQ(c->workCapacity, n / 4);
    EXPECT_EQ(c->scratchSize, 5242880);
    EXPECT_EQ(c->defects->count, 0);
    for (int k = 0; k < kFitPlaneCount; ++k) {
        EXPECT_EQ(c->planes[k]->width, 0);
        EXPECT_EQ(c->planes[k]->marker, -1);
        // Planes lie back to back, each with a 16-byte head and four bytes per pixel, so for 1000
        // pixels they start 4016 bytes apart.
        EXPECT_EQ(reinterpret_cast<uint8_t*>(c->planes[k]) -
                      reinterpret_cast<uint8_t*>(c->planes[0]),
                  k * (4 * n + 16));
    }
    // A work plane holds a quarter of the pixels, 250 here, so the spacing is 250 * 4 + 16 = 1016
    // bytes. They start at plane 10 itself, so writing to them overwrites what that plane held.
    for (int k = 0; k < kFitWorkPlaneCount; ++k)
        EXPECT_EQ(reinterpret_cast<uint8_t*>(c->workPlanes[k]) - reinterpret_cast<uint8_t*>(c->planes[10]),
                  k * (n + 16));
}

TEST(FitContext, CapacitiesThatCannotBeAllocatedGiveNoContext)
{
    EXPECT_EQ(fitCreateContext(0), nullptr);
    EXPECT_EQ(fitCreateContext(-5), nullptr);
    // 13 planes of this size need more than 2 GB: not addressable in 32 bits.
    EXPECT_EQ(fitCreateContext(50000000), nullptr);
}

TEST(FitContext, LoadWidensThePixelsAndRefusesOnePixelTooMany)
{
    ContextPtr c(fitCreateContext(12));
    ASSERT_NE(c, nullptr);
    const uint8_t pixels[13] = {0, 1, 2, 3, 4, 5, 250, 251, 252, 253, 254, 255, 9};
    FitPlane head{4, 3, 450.0f, -1};
    ASSERT_EQ(fitLoadImage(c.get(), &head, pixels), 1);
    EXPECT_EQ(c->planes[0]->width, 4);
    EXPECT_EQ(c->planes[0]->pixels()[11], 255);
    // Values above 127 must stay positive when widened to 32 bits; read as signed bytes, 250 would
    // become -6.
    EXPECT_EQ(c->planes[0]->pixels()[6], 250);

    c->planes[3]->width = 77; // a head that a pass left
    FitPlane tooLarge{13, 1, 900.0f, -1};
    // A refused load must leave the previous image and the heads of the other planes untouched,
    // which the checks below confirm.
    EXPECT_EQ(fitLoadImage(c.get(), &tooLarge, pixels), 0);
    EXPECT_EQ(c->planes[0]->width, 4);
    EXPECT_EQ(c->planes[0]->height, 3);
    EXPECT_FLOAT_EQ(c->planes[0]->nmPerPixel, 450.0f);
    EXPECT_EQ(c->planes[3]->width, 77);

    // The product of -4 and -3 is 12, which fits the capacity exactly, so the signs need a test of
    // their own.
    FitPlane negative{-4, -3, 450.0f, -1};
    EXPECT_EQ(fitLoadImage(c.get(), &negative, pixels), 0);
    EXPECT_EQ(fitLoadImage(c.get(), nullptr, pixels), 0);
    EXPECT_EQ(fitLoadImage(c.get(), &head, nullptr), 0);

    ASSERT_EQ(fitLoadImage(c.get(), &head, pixels), 1);
    // A successful load, unlike a refused one, empties the head left in plane 3.
    EXPECT_EQ(c->planes[3]->width, 0);
}

TEST(FitContext, FreedContextIsRefusedByEveryEntry)
{
    FitContext* c = fitCreateContext(100);
    ASSERT_NE(c, nullptr);
    // Only the tag is cleared and the memory stays allocated, because reading a context that was
    // really freed would be undefined. The tag is put back before the actual free.
    c->tag = 0; // what a freed context looks like
    const uint8_t pixels[4] = {};
    FitPlane head{2, 2, 450.0f, -1};
    EXPECT_EQ(fitLoadImage(c, &head, pixels), 0);
    FitParams params{};
    FitSummary summary{};
    int32_t labels[100];
    EXPECT_EQ(fitAnalyse(c, &params, &summary, labels), 0);
    EXPECT_EQ(fitAnalyseFerrule(c, defaultFitParams(1, 1), {9000, 125000, 250000}), kFitFailed);
    EXPECT_EQ(fitLocateCladding(c, &params, &summary), 0);
    c->tag = kFitContextTag;
    fitFreeContext(c);
    // Freeing a null context has to be harmless.
    fitFreeContext(nullptr);
}

// A plain image of the given size in a context of that capacity.
ContextPtr plainImage(int w, int h, float nm)
{
    ContextPtr c(fitCreateContext(w * h));
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * h, 120);
    FitPlane head{w, h, nm, -1};
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_EQ(fitLoadImage(c.get(), &head, pixels.data()), 1);
    return c;
}

// The analysers' parameters at (cx, cy) with the given zone limit.
FitParams farParams(float cx, float cy, float limitUm)
{
    FitParams p = defaultFitParams(cx, cy);
    p.zoneLimitUm = limitUm;
    return p;
}

TEST(FitContext, ZoneLimitIsMeasuredFromTheCentreOfTheLoadedImage)
{
    // The second image size shows that the reference point follows the loaded image. Measured from
    // (320, 240), the centre of the smaller image, the point (500, 350) would be about 211 pixels
    // or 95 um away and exceed the 50 um limit.
    struct Case {
        int w, h;
        float cx, cy, limitUm;
        bool refused;
    } cases[] = {
        {640, 480, 320, 240 + 2221, 999.0f, true},  // 2221 px at 450 nm: 999.45 um
        {640, 480, 320, 240 + 2219, 999.0f, false},
        {640, 480, 320, 240 + 5000, NAN, false},    // no distance test
        {1000, 700, 500, 350, 50.0f, false},        // on the image centre
        {1000, 700, 500 + 112, 350, 50.0f, true},   // 50.4 um off
        {1000, 700, 500, 350 - 110, 50.0f, false},  // 49.5 um off
    };
    for (const Case& k : cases) {
        ContextPtr c = plainImage(k.w, k.h, 450.0f);
        const int rc = fitAnalyseFerrule(c.get(), farParams(k.cx, k.cy, k.limitUm), {9000, 125000, 250000});
        // Cases within the limit may end with any other result, as a plain grey image says nothing
        // about the rest of the pass.
        if (k.refused)
            EXPECT_EQ(rc, kFitTooFarFromCentre) << k.w << " " << k.cx << "," << k.cy;
        else
            EXPECT_NE(rc, kFitTooFarFromCentre) << k.w << " " << k.cx << "," << k.cy;
    }
}

TEST(FitContext, AnalyseRefusesMissingArgumentsWithoutWork)
{
    ContextPtr c = plainImage(64, 48, 450.0f);
    FitParams params = defaultFitParams();
    FitSummary summary{};
    std::vector<int32_t> labels(64 * 48, 5);
    EXPECT_EQ(fitAnalyse(c.get(), &params, nullptr, labels.data()), 0);
    EXPECT_EQ(fitAnalyse(c.get(), &params, &summary, nullptr), 0);
    EXPECT_EQ(fitAnalyse(nullptr, &params, &summary, labels.data()), 0);
    // The empty defect table and plane 1 show that the arguments are checked before any work
    // starts.
    EXPECT_EQ(c->defects->count, 0);
    EXPECT_EQ(c->planes[1]->width, 0);
}

TEST(FitContext, CladdingPassOnAFreshContextResetsTheDefectTable)
{
    ContextPtr c = plainImage(64, 48, 450.0f);
    FitParams params = defaultFitParams();
    params.centerX = 32;
    params.centerY = 24;
    FitSummary summary{};
    std::vector<int32_t> labels(64 * 48, 5);
    fitAnalyse(c.get(), &params, &summary, labels.data());
    // Entries 0 and 1 are reserved, so a table without particles counts 2, and the summary reports
    // the same number.
    EXPECT_EQ(c->defects->count, 2);
    EXPECT_EQ(c->defects->particleCount, 0);
    EXPECT_EQ(summary.defectCount, 2);
    EXPECT_FLOAT_EQ(summary.centerX, 32.0f);
    // The diameter is the nominal 125 um in pixels, about 277.8, although the image is only 64
    // wide: it is not measured here.
    EXPECT_FLOAT_EQ(summary.diameterPix, 125000.0f / 450.0f);
    // Nothing was labelled: every label arrives as 0.
    for (int32_t v : labels)
        ASSERT_EQ(v, 0);
}

} // namespace
