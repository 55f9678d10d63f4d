// The localisation analyser's searches over known-output models with a
// scripted circle fit: which boxes are fitted, what is reported, and in
// which order.
#include "MlTestSupport.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

// Boxes keep the order of the calls, so the tests can check sequence as well as content. A
// negative fiberType matches every call; Hough calls are logged with type 0, so filtering them by
// a real fibre type would find none.
std::vector<cv::Rect> boxesOf(const ScriptedRefiner& r, const std::string& kind, int fiberType = -1)
{
    std::vector<cv::Rect> out;
    for (const auto& c : r.calls)
        if (c.kind == kind && (fiberType < 0 || c.fiberType == fiberType))
            out.push_back(c.box);
    return out;
}

// e = 45 um * 1000 / 450 nm = 100 px; a 640 x 640 image gives 10 image
// pixels per input pixel of the 64 x 64 models.
ZH_AnalysisSettings hundredPixelCladding()
{
    // The 100 px hold only for images at 450 nm per pixel; a test that uses another scale gets
    // another expected size from these settings.
    ZH_AnalysisSettings s = defaultSettings();
    s.claddingDiameterUm = 45;
    return s;
}

} // namespace

// The same boxes are searched for both fibre types: an array fits and reports every box of a
// fitting size, while a single fibre ends with the first success. The expected list is therefore
// cut to the number of claddings in the case.
TEST(LocFindHoles, BoxesOfTheExpectedSizeAreFittedAndReported)
{
    installKnownModels("box-sizes", "lm-one-box");
    const ZH_AnalysisSettings settings = hundredPixelCladding();
    struct Case {
        int fiberType;
        size_t claddings;
    } cases[] = {{ZH_FIBER_ARRAY, 2}, {ZH_FIBER_SINGLE, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fiberType);
        ScriptedNetwork s;
        GreyImage img(640, 640, 450);
        ASSERT_EQ(s.net->setImageData(img.image), 0);
        OwnedList out;
        EXPECT_EQ(s.net->findHoles(c.fiberType, &settings, out.list, -1), 0);
        // Longer side 0.79 e and shorter side 2.01 e are passed over; 0.8 e
        // and 2.0 e are fitted. Corners round to even: 22.5 -> 22, 37.5 -> 38.
        const std::vector<cv::Rect> fitted = boxesOf(*s.refiner, "fit");
        // With e = 100 px the first box passes on its longer side, 80 px, although its shorter one
        // is only 60. The second sits right on the upper limit with 200 px.
        const std::vector<cv::Rect> all = {{22, 38, 80, 60}, {200, 200, 200, 200}};
        EXPECT_EQ(fitted, std::vector<cv::Rect>(all.begin(), all.begin() + static_cast<long>(c.claddings)));
        EXPECT_TRUE(boxesOf(*s.refiner, "hough").empty());
        for (const auto& call : s.refiner->calls) {
            EXPECT_EQ(call.fiberType, c.fiberType);
            EXPECT_FLOAT_EQ(call.expected, 100.0f);
            EXPECT_FLOAT_EQ(call.nmPerPixel, 450.0f);
        }
        const auto claddings = recordsOf<ZH_Cladding>(out.list, ZH_FEATURE_CLADDING);
        ASSERT_EQ(claddings.size(), c.claddings);
        // The scripted fit returns the middle of the rounded box, 22 + 80 / 2 = 62 and 38 + 60 / 2
        // = 68. The diameter is the expected 100 px rather than a side of the box, and 100 px *
        // 450 nm gives back the 45 um.
        EXPECT_FLOAT_EQ(claddings[0]->centerX, 62.0f);
        EXPECT_FLOAT_EQ(claddings[0]->centerY, 68.0f);
        EXPECT_FLOAT_EQ(claddings[0]->diameterPix, 100.0f);
        EXPECT_FLOAT_EQ(claddings[0]->diameterUm, 45.0f);
        EXPECT_EQ(claddings[0]->indexX, 0);
        // A cladding without a parent carries blanks over the whole id. Building the string with
        // an explicit length compares every character and needs no terminator.
        EXPECT_EQ(std::string(claddings[0]->head.parentId, ZH_FEATURE_ID_LEN), std::string(12, ' '));
    }
}

TEST(LocFindHoles, SingleFibreFallsBackOnTheCentralRegion)
{
    installKnownModels("box-sizes", "lm-one-box");
    const ZH_AnalysisSettings settings = hundredPixelCladding();
    struct Case {
        int cols, rows, fiberType;
        // The wide image gets a centred square of two thirds of its width: 2000 * 2 / 3 = 1333,
        // with (2000 - 1333) / 2 = 333 and (1500 - 1333) / 2 = 83 as its corner. The smaller image
        // is searched whole.
        cv::Rect central; // empty: no fallback
    } cases[] = {
        {2000, 1500, ZH_FIBER_SINGLE, {333, 83, 1333, 1333}},
        {1000, 800, ZH_FIBER_SINGLE, {0, 0, 1000, 800}},
        {2000, 1500, ZH_FIBER_ARRAY, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cols << "x" << c.rows << " type " << c.fiberType);
        ScriptedNetwork s;
        // Only the central region succeeds, so every box from the model is refused and the search
        // has to reach its fallback. In the array case the region is empty, equals no proposed
        // box, and nothing can succeed.
        s.refiner->finds = [&](const ScriptedRefiner::Call& call) { return call.box == c.central; };
        GreyImage img(c.cols, c.rows, 450);
        ASSERT_EQ(s.net->setImageData(img.image), 0);
        OwnedList out;
        EXPECT_EQ(s.net->findHoles(c.fiberType, &settings, out.list, -1), 0);
        // Even where nothing is reported, the proposed boxes must have been tried; otherwise an
        // empty list would prove nothing about the fallback.
        ASSERT_FALSE(s.refiner->calls.empty());
        if (c.central.empty()) {
            EXPECT_TRUE(out.list.empty());
        } else {
            // The fallback has to be the last call, after the model's own boxes have failed.
            EXPECT_EQ(s.refiner->calls.back().box, c.central);
            ASSERT_EQ(out.list.size(), 1u);
        }
    }
}

TEST(LocFindHoles, WithoutModelOrFreshInputTheRunFails)
{
    const ZH_AnalysisSettings settings = defaultSettings();
    GreyImage img(640, 640, 450);
    {
        // This block has to run before the models are installed below. Setting the image still
        // succeeds without a model; the lack shows in the empty input and then in the result of
        // the search.
        ScriptedNetwork s; // no model files at all
        ASSERT_EQ(s.net->setImageData(img.image), 0);
        EXPECT_TRUE(s.net->preparedInput().empty());
        OwnedList out;
        EXPECT_EQ(s.net->findHoles(ZH_FIBER_SINGLE, &settings, out.list, -1), ZH_ANALYSER_NOTHING_FOUND);
        EXPECT_TRUE(out.list.empty());
        EXPECT_TRUE(s.refiner->calls.empty());
    }
    installKnownModels("box-sizes", "lm-one-box");
    ScriptedNetwork s;
    OwnedList out;
    // No image has been set on this network yet, so the null settings must be reported ahead of
    // the missing input.
    EXPECT_EQ(s.net->findHoles(ZH_FIBER_SINGLE, nullptr, out.list, -1), ZH_ANALYSER_BAD_ARGUMENT);
    EXPECT_EQ(s.net->findHolesLM(ZH_FIBER_SINGLE, nullptr, out.list, -1), ZH_ANALYSER_BAD_ARGUMENT);
    // Each search needs its own setImageData call before it. The second search below repeats the
    // first with the same arguments and differs only in lacking that call.
    ASSERT_EQ(s.net->setImageData(img.image), 0);
    EXPECT_EQ(s.net->findHoles(ZH_FIBER_ARRAY, &settings, out.list, -1), 0);
    // The run used up the prepared input.
    EXPECT_EQ(s.net->findHoles(ZH_FIBER_ARRAY, &settings, out.list, -1), ZH_ANALYSER_NOTHING_FOUND);
}

TEST(LocFindHoles, EachImageRunsTheModelMadeForItsScale)
{
    // The high-magnification model takes 64 x 64, the low-magnification one
    // 96 x 96: a coarse image is never run at the fine model's input size, nor
    // the reverse, whichever search it is given to.
    installKnownModels("box-sizes", "lm-one-box");
    struct Case {
        float nmPerPixel;
        bool lowMagSearch;
        // Counted in floats, three for each input pixel: 64 * 64 * 3 = 12288 and 96 * 96 * 3 =
        // 27648. The rows at 1000 and 1000.5 nm pin the switch between the models: 1000 still
        // belongs to the fine one.
        size_t inputSize;
        cv::Rect firstBox;
    } cases[] = {
        {2250, false, 96 * 96 * 3, {200, 200, 67, 67}}, // findCladdings at low magnification
        {1000.5f, false, 96 * 96 * 3, {200, 200, 67, 67}},
        {1000, true, 64 * 64 * 3, {500, 500, 79, 79}},
        {450, true, 64 * 64 * 3, {500, 500, 79, 79}}, // findCladdingsLM at high magnification
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nmPerPixel);
        ScriptedNetwork s;
        GreyImage img(640, 640, c.nmPerPixel);
        // The diameter grows with the scale, for example 0.06 * 2250 = 135 um, and 135000 / 2250 =
        // 60 px. The fine model's 79 px box, too small when 100 px are expected, is 1.32 times the
        // size here and gets fitted.
        ZH_ArraySettings settings = arraySettings(1, 1, 0, 0);
        // A cladding of 60 px at every scale.
        settings.settings.claddingDiameterUm = 0.06f * c.nmPerPixel;
        ASSERT_EQ(s.net->setImageData(img.image), 0);
        EXPECT_EQ(s.net->preparedInput().size(), c.inputSize);
        OwnedList out;
        const int rc = c.lowMagSearch ? s.net->findHolesLM(ZH_FIBER_ARRAY, &settings, out.list, -1)
                                      : s.net->findHoles(ZH_FIBER_ARRAY, &settings.settings, out.list, -1);
        EXPECT_EQ(rc, 0);
        ASSERT_FALSE(s.refiner->calls.empty());
        // The box shows which model ran. On the 96 wide input one pixel covers 640 / 96 = 6.67
        // image pixels, so a side of 10 input pixels becomes 67; on the 64 wide one, 7.9 become
        // 79.
        EXPECT_EQ(s.refiner->calls[0].box, c.firstBox);
        EXPECT_FALSE(out.list.empty());
    }
}

TEST(LocFindHoles, ImagesAndSettingsWithoutAScaleAreRefused)
{
    installKnownModels("box-sizes", "lm-one-box");
    ScriptedNetwork s;
    GreyImage img(640, 640, 450);
    // The copies share the pixel buffer of img, and each is spoilt in one field only, so each
    // refusal has a single cause.
    ZH_Image noPixels = img.image, noScale = img.image, empty = img.image;
    noPixels.data = nullptr;
    noScale.nmPerPixel = 0.0f;
    empty.width = 0;
    for (const ZH_Image* bad : {&noPixels, &noScale, &empty})
        EXPECT_EQ(s.net->setImageData(*bad), ZH_ANALYSER_BAD_ARGUMENT);

    // From here a valid image is set, which leaves the cladding diameter as the only reason for
    // the next two refusals.
    ASSERT_EQ(s.net->setImageData(img.image), 0);
    ZH_ArraySettings settings = arraySettings(1, 1, 0, 0);
    settings.settings.claddingDiameterUm = 0.0f;
    OwnedList out;
    EXPECT_EQ(s.net->findHoles(ZH_FIBER_SINGLE, &settings.settings, out.list, -1), ZH_ANALYSER_BAD_ARGUMENT);
    // NaN compares false with everything, so a plain test for a diameter of zero or less would let
    // it through.
    settings.settings.claddingDiameterUm = std::nanf("");
    EXPECT_EQ(s.net->findHolesLM(ZH_FIBER_SINGLE, &settings, out.list, -1), ZH_ANALYSER_BAD_ARGUMENT);
    // A tiny positive scale makes a cladding of no size any image can show.
    ZH_Image tiny = img.image;
    // The image itself is accepted, since its scale is above zero. The refusal comes from the
    // search: 125 um * 1000 / 1.0e-30 is about 1.25e35 px, still finite as a float but far beyond
    // any int.
    tiny.nmPerPixel = 1.0e-30f;
    ASSERT_EQ(s.net->setImageData(tiny), 0);
    settings.settings.claddingDiameterUm = 125.0f;
    EXPECT_EQ(s.net->findHoles(ZH_FIBER_SINGLE, &settings.settings, out.list, -1), ZH_ANALYSER_BAD_ARGUMENT);
    EXPECT_EQ(s.net->findHolesLM(ZH_FIBER_SINGLE, &settings, out.list, -1), ZH_ANALYSER_BAD_ARGUMENT);
    EXPECT_TRUE(s.refiner->calls.empty());
}

TEST(LocFindHoles, CancelledSearchStopsAtTheFirstReport)
{
    installKnownModels("box-sizes", "lm-one-box");
    const ZH_AnalysisSettings settings = hundredPixelCladding();
    ScriptedNetwork s;
    GreyImage img(640, 640, 450);
    ASSERT_EQ(s.net->setImageData(img.image), 0);
    // Cancelling is no error: the search returns 0 and keeps what it has reported. The same image
    // and settings give two claddings for an array when nothing is cancelled, so one record and
    // one fit show the early stop.
    s.net->setCancelled(true);
    OwnedList out;
    EXPECT_EQ(s.net->findHoles(ZH_FIBER_ARRAY, &settings, out.list, -1), 0);
    EXPECT_EQ(out.list.size(), 1u);
    EXPECT_EQ(s.refiner->calls.size(), 1u);
}

// ---------------------------------------------------------------------------
// Guide holes and the array frame

namespace {

// 1600 x 900 at 2250 nm: guide holes of 700 um (311 px) at (300, 450) and
// (1300, 460), and two more dark discs at (800, 100) and (800, 700); the
// known-output models propose these (see known-output-models.json).
struct HoleScene {
    // The discs are drawn through m straight into the pixels of img. Without the second hole only
    // the pixels change; the model still proposes a box there, so the grey level has to decide.
    GreyImage img{1600, 900, 2250};
    explicit HoleScene(bool secondHole = true)
    {
        cv::Mat m = img.mat();
        const double r = 700.0 * 1000 / 2250 / 2;
        cv::circle(m, {300, 450}, static_cast<int>(r), cv::Scalar(25), cv::FILLED);
        if (secondHole)
            cv::circle(m, {1300, 460}, static_cast<int>(r), cv::Scalar(25), cv::FILLED);
        cv::circle(m, {800, 100}, static_cast<int>(r), cv::Scalar(25), cv::FILLED);
        cv::circle(m, {800, 700}, static_cast<int>(r), cv::Scalar(25), cv::FILLED);
    }
};

// The inspector's flow of findCladdingsLM on the analyser.
int searchLM(ScriptedNetwork& s, HoleScene& scene, const ZH_ArraySettings& settings, ResultList& list)
{
    // The image must be set first, because setScale is refused without one.
    EXPECT_EQ(s.net->setImageData(scene.img.image), 0);
    // The factor is 125 / 700 = 0.179 with the usual settings. The result is not checked, since a
    // refused scale only means that the search goes on without guide holes.
    s.net->setScale(scene.img.image, settings.settings.claddingDiameterUm / settings.pinSize);
    return s.net->findHolesLM(ZH_FIBER_ARRAY, &settings, list, -1);
}

std::vector<int> typesOf(const ResultList& list)
{
    // The list mixes record types behind a common head, so the head's type is what can be
    // compared, in the order of reporting.
    std::vector<int> t;
    for (const ZH_FeatureHead* r : list)
        t.push_back(r->featureType);
    return t;
}

} // namespace

TEST(LocGuideHoles, TwoHolesGiveTheFrameAndTheCladdingsOnTheirLine)
{
    installKnownModels("holes-029", "frame-claddings");
    const double pinPx = 700.0 * 1000 / 2250;
    struct Case {
        int rows;
        // The line through the holes climbs 10 px over 1000, so it passes y = 455 at x = 800 and y
        // = 454 at x = 700. The box at 499 is thus 45 px off. Two rows 250 um apart are 111 px
        // apart and lie about 56 px on either side of the line, close to that box but not to the
        // one on the line.
        float claddingX, claddingY; // the one box that fits the rows
    } cases[] = {
        {1, 800, 455}, // on the line; 45 and 150 px off it are dropped
        {2, 700, 499}, // two rows lie on both sides of the line; 150 px is too far
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        ScriptedNetwork s;
        HoleScene scene;
        OwnedList out;
        EXPECT_EQ(searchLM(s, scene, arraySettings(12, c.rows, 250, 700), out.list), 0);
        // Both holes come first, then the frame, then the claddings. The assertion also guards the
        // indexed accesses below.
        ASSERT_EQ(typesOf(out.list), (std::vector<int>{4, 4, 5, 1}));

        const auto holes = recordsOf<ZH_GuideHole>(out.list, ZH_FEATURE_GUIDE_HOLE);
        EXPECT_NEAR(holes[0]->centerX, 300, 1.5);
        EXPECT_NEAR(holes[0]->centerY, 450, 1.5);
        EXPECT_NEAR(holes[1]->centerX, 1300, 1.5);
        EXPECT_NEAR(holes[1]->centerY, 460, 1.5);
        EXPECT_NEAR(holes[0]->diameterPix, pinPx, 0.01);
        EXPECT_NEAR(holes[0]->diameterUm, 700, 0.01);

        // From one hole diameter inside each hole, one diameter above and below.
        const auto* frame = recordsOf<ZH_ArrayFrame>(out.list, ZH_FEATURE_ARRAY_FRAME)[0];
        // The frame is checked against the reported holes rather than the drawn ones, which allows
        // float equality. With d = 311 the width is about 989 - 611 = 378, the height about 771 -
        // 139 = 632, and the angle atan(10 / 1000) = 0.01 rad.
        const float d = holes[0]->diameterPix;
        EXPECT_FLOAT_EQ(frame->width, (holes[1]->centerX - d) - (holes[0]->centerX + d));
        EXPECT_FLOAT_EQ(frame->height, (holes[1]->centerY + d) - (holes[0]->centerY - d));
        EXPECT_FLOAT_EQ(frame->centerX, (holes[0]->centerX + holes[1]->centerX) * 0.5f);
        EXPECT_FLOAT_EQ(frame->angle, std::atan((holes[1]->centerY - holes[0]->centerY) /
                                                (holes[1]->centerX - holes[0]->centerX)));
        EXPECT_NEAR(frame->angle, 0.01, 0.001);

        const auto* cladding = recordsOf<ZH_Cladding>(out.list, ZH_FEATURE_CLADDING)[0];
        EXPECT_NEAR(cladding->centerX, c.claddingX, 2.0);
        EXPECT_NEAR(cladding->centerY, c.claddingY, 2.0);

        // Holes are fitted as claddings of the scaled image: fibre type 1, the
        // pin's diameter, the scale shrunk by pin / cladding. The top-sixth
        // disc is fitted but is no hole; the 0.29 proposal is not fitted.
        const auto holeFits = boxesOf(*s.refiner, "fit", ZH_FIBER_SINGLE);
        // The third fit is centred at y = 100, above 900 / 6 = 150, and so yields no hole. The
        // boxes are in pixels of the full image although the proposals were made on the shrunk
        // one.
        ASSERT_EQ(holeFits.size(), 3u);
        EXPECT_NEAR(holeFits[2].y + holeFits[2].height * 0.5, 100, 2);
        // A 125 um cladding at 2250 / 5.6 = 401.8 nm per pixel measures 311 px, the same as the
        // pin at the true scale, so a cladding fit given these values looks for a circle of hole
        // size.
        const auto& first = s.refiner->calls[0];
        EXPECT_NEAR(first.expected, pinPx, 0.01);
        EXPECT_NEAR(first.nmPerPixel, 2250 / 5.6, 0.01);
        // Claddings: the caller's fibre type, at the image's own scale.
        const auto claddingFits = boxesOf(*s.refiner, "fit", ZH_FIBER_ARRAY);
        // One call only: boxes away from the rows are dropped before fitting, not after.
        EXPECT_EQ(claddingFits.size(), 1u);
        EXPECT_FLOAT_EQ(s.refiner->calls.back().nmPerPixel, 2250);
        EXPECT_EQ(s.net->canvas().width, 640); // the frame's crop, extended
    }
}

TEST(LocGuideHoles, HoughSearchStandsInWhenTheFitFindsNothing)
{
    installKnownModels("holes-029", "frame-claddings");
    ScriptedNetwork s;
    // Every ordinary fit is refused, so each circle reported here must come from the Hough search.
    s.refiner->finds = [](const ScriptedRefiner::Call& c) { return c.kind == "hough"; };
    HoleScene scene;
    OwnedList out;
    EXPECT_EQ(searchLM(s, scene, arraySettings(12, 1, 250, 700), out.list), 0);
    EXPECT_EQ(typesOf(out.list), (std::vector<int>{4, 4, 5, 1}));
    // The three zeros belong to the two holes and the disc in the top sixth, the 3 to the single
    // cladding on the line.
    std::vector<int> medians;
    for (const auto& c : s.refiner->calls)
        if (c.kind == "hough")
            medians.push_back(c.medianSize);
    // No median filter for holes, 3 for claddings.
    EXPECT_EQ(medians, (std::vector<int>{0, 0, 0, 3}));
}

TEST(LocGuideHoles, AnythingButTwoHolesGivesNoFrameAndTheWholeImageIsSearched)
{
    struct Case {
        const char* what;
        const char* hmModel;
        bool secondHole;
        float pinUm;
        // The factor is given by hand because cladding / pin would be 125 / 100 = 1.25 for the
        // small pin, which setScale refuses. With 125 / 700 the scale is accepted and the search
        // itself must turn the pin down. The last case needs 0.6, above the accepted 0.5.
        float factor; // given to setScale
    } cases[] = {
        {"three holes (the fourth proposal scores 0.3)", "holes-030", true, 700, 125.0f / 700},
        {"one hole stands out from the mean level", "holes-029", false, 700, 125.0f / 700},
        {"pin smaller than the cladding", "holes-029", true, 100, 125.0f / 700},
        {"setScale refused", "holes-029", true, 700, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        installKnownModels(c.hmModel, "frame-claddings");
        ScriptedNetwork s;
        HoleScene scene(c.secondHole);
        OwnedList out;
        ASSERT_EQ(s.net->setImageData(scene.img.image), 0);
        s.net->setScale(scene.img.image, c.factor);
        ZH_ArraySettings settings = arraySettings(12, 1, 250, c.pinUm);
        // Finding no frame is not a failure: the search still returns 0 after turning to the whole
        // image.
        EXPECT_EQ(s.net->findHolesLM(ZH_FIBER_ARRAY, &settings, out.list, -1), 0);
        EXPECT_TRUE(recordsOf<ZH_GuideHole>(out.list, ZH_FEATURE_GUIDE_HOLE).empty());
        EXPECT_TRUE(recordsOf<ZH_ArrayFrame>(out.list, ZH_FEATURE_ARRAY_FRAME).empty());
        // A width of 1600 rules out the 640 wide canvas that a frame's crop would leave behind.
        EXPECT_EQ(s.net->canvas().width, 1600); // the input of the whole image
        EXPECT_TRUE(s.net->scaledInput().empty());
    }
}

TEST(LocGuideHoles, CancelledSearchStopsAtTheFirstHole)
{
    installKnownModels("holes-029", "frame-claddings");
    ScriptedNetwork s;
    HoleScene scene;
    // The flag is set before the image and the scale, so neither of those calls may clear it.
    s.net->setCancelled(true);
    OwnedList out;
    EXPECT_EQ(searchLM(s, scene, arraySettings(12, 1, 250, 700), out.list), 0);
    // One hole makes no frame, so neither a frame nor a cladding may follow it.
    EXPECT_EQ(typesOf(out.list), (std::vector<int>{ZH_FEATURE_GUIDE_HOLE}));
    EXPECT_TRUE(boxesOf(*s.refiner, "fit", ZH_FIBER_ARRAY).empty());
}

TEST(LocGuideHoles, ScaleFactorImageAndStateDecideSetScale)
{
    installKnownModels("holes-029", "frame-claddings");
    HoleScene scene;
    GreyImage fine(1600, 900, 450);
    ScriptedNetwork s;
    EXPECT_EQ(s.net->setScale(scene.img.image, 0.2f), ZH_ANALYSER_NOT_OFFERED); // no image yet
    ASSERT_EQ(s.net->setImageData(scene.img.image), 0);
    ZH_Image noPixels = scene.img.image;
    noPixels.data = nullptr;
    // The factor 0.2 lies between two accepted ones, 0.179 and 0.5, so where it is refused the
    // image must be the reason. The limit of 0.5 is itself accepted.
    struct Case {
        const ZH_Image* image;
        float factor;
        int rc;
    } cases[] = {
        {&scene.img.image, 0.6f, ZH_ANALYSER_NOT_OFFERED},
        {&scene.img.image, 0.0f, ZH_ANALYSER_NOT_OFFERED},
        {&fine.image, 0.2f, ZH_ANALYSER_NOT_OFFERED},
        {&noPixels, 0.2f, ZH_ANALYSER_NOT_OFFERED},
        {&scene.img.image, 0.5f, 0},
        {&scene.img.image, 125.0f / 700, 0},
    };
    // All cases run on one network, so the order of the rows matters: the checks after the loop
    // see the scale of the last one. Ending on 0.5 would leave 800 x 450 instead.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.factor);
        EXPECT_EQ(s.net->setScale(*c.image, c.factor), c.rc);
    }
    // The last accepted: 1600 x 900 shrunk by 0.179, extended to 640.
    EXPECT_EQ(s.net->scaledImage().cols, 286);
    // 1600 * 0.1786 = 285.7 and 900 * 0.1786 = 160.7, both rounded to the nearest pixel.
    EXPECT_EQ(s.net->scaledImage().rows, 161);
    EXPECT_EQ(s.net->scaledCanvas().width, 640);
    // This is the input size of the high-magnification model, which looks for the holes in the
    // shrunk image.
    EXPECT_EQ(s.net->scaledInput().size(), 64u * 64u * 3u);
}
