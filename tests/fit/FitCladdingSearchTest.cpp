/*
 * Renders synthetic fibre end faces and checks that the cladding search puts its circles where the
 * fibres were drawn. A test typically builds a scene, loads it into a context together with a
 * TestOwner, runs the search or the refinement of one circle, and compares the resulting circles
 * and the records in the owner's list with the drawn positions. A shared helper repeats this over
 * sub-pixel offsets, so that a systematic shift shows up in the mean error. Further tests cover
 * fibre types that need no search, sizes that are too small, an image without a fibre and a
 * cancelled search.
 */
#include "FitAnalyse.h"
#include "FitCladdingSearch.h"
#include "FitTestSupport.h"
#include "FitThresholds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Built from the same 0.5 and 128 that the FitParams below carry as dirtSensitivity and curveType,
// so the direct search and fitLocateCladding can be held to the same circle. The cast truncates
// the scaled value.
const int kThreshold = static_cast<int>(static_cast<float>(fitDefectThreshold(0.5f, 128)) * 1.5f);

// The fibre position cx, cy is in absolute image pixels, not an offset from the centre: it goes to
// addFibre unchanged and is compared directly with the reported centre.
struct Face {
    int width, height;
    double nmPerPixel;
    double cx, cy; // off the image centre
};

class FitCladdingSearchScale : public ::testing::TestWithParam<Face> {};

TEST_P(FitCladdingSearchScale, FindsOneCladdingAtItsCentreAndSize)
{
    const Face f = GetParam();
    zh::sim::Scene scene = endFace(f.width, f.height, f.nmPerPixel);
    addFibre(scene, f.cx, f.cy);
    TestOwner owner;
    ContextPtr c = loadScene(scene, owner);
    ASSERT_NE(c, nullptr);

    FitCircle out[kFitMaxCladdings] = {};
    // Success is 0 here, while fitLocateCladding further down returns 1 for success. The cladding
    // diameter is passed in nanometres, whereas FitParams takes it in micrometres.
    ASSERT_EQ(fitFindCladdings(c.get(), kThreshold, 1, 125000, 1, out), 0);
    auto claddings = owner.records<ZH_Cladding>(ZH_FEATURE_CLADDING);
    ASSERT_EQ(claddings.size(), 1u);
    // The list may hold nothing besides the cladding, so a stray record of another feature type
    // fails here even though the typed query above would hide it.
    ASSERT_EQ(owner.list.size(), 1u);
    const ZH_Cladding* cl = claddings[0];
    EXPECT_NEAR(cl->centerX, f.cx, 1.0);
    EXPECT_NEAR(cl->centerY, f.cy, 1.0);
    EXPECT_NEAR(cl->diameterUm, 125.0, 1.0);
    // The tolerance is 1 um converted to pixels, so it tightens as the scale gets coarser: about
    // 2.2 pixels at 450 nm per pixel but only about 0.4 at 2250.
    EXPECT_NEAR(cl->diameterPix, scene.umToPx(125.0), scene.umToPx(1.0));
    // A cladding has no parent, which is written as a field full of blanks. The id is compared by
    // its fixed length because it need not end in a null character.
    EXPECT_EQ(std::string(cl->head.parentId, ZH_FEATURE_ID_LEN), std::string(ZH_FEATURE_ID_LEN, ' '));
    EXPECT_FLOAT_EQ(out[0].x, cl->centerX);

    // The analysis entry's location step gives the same circle.
    FitParams params{};
    params.dirtSensitivity = 0.5f;
    params.claddingDiameterUm = 125.0f;
    params.fibreType = 1;
    params.curveType = 128;
    FitSummary summary{};
    ASSERT_EQ(fitLocateCladding(c.get(), &params, &summary), 1);
    EXPECT_NEAR(summary.centerX, f.cx, 1.0);
    EXPECT_NEAR(summary.diameterPix, cl->diameterPix, 0.5);
}

// 450 nm per pixel quarters the image and halves the refinement crop; 2250
// quarters without halving the crop; 2600 halves the image.
INSTANTIATE_TEST_SUITE_P(Scales, FitCladdingSearchScale,
                         ::testing::Values(Face{800, 600, 450.0, 437.3, 278.6}, Face{400, 300, 2250.0, 183.6, 162.2},
                                           Face{400, 300, 2600.0, 214.4, 139.7}));

TEST(FitCladdingSearch, ArrayRefinementOnASingleCrop)
{
    zh::sim::Scene scene = endFace(400, 360, 900.0);
    addFibre(scene, 203.4, 171.8);
    TestOwner owner;
    // Room for the work planes of a whole refinement crop, as in the
    // analysers' contexts.
    ContextPtr c = loadScene(scene, owner, 4 * 76800);
    // Starts 5.4 pixels left of and 4.2 pixels below the drawn centre, outside the 1.5 pixel
    // tolerance, so returning the start unchanged would fail. The zero diameter has to be filled
    // in by the call.
    FitCircle circle{198.0f, 176.0f, 0.0f};
    ASSERT_EQ(fitRefineCircle(&circle, c.get(), 125000, 2, kThreshold), 0);
    EXPECT_NEAR(circle.x, 203.4, 1.5);
    EXPECT_NEAR(circle.y, 171.8, 1.5);
    // The refinement leaves the diameter in nanometres, so it is divided by the scale in the head
    // of plane 7 to compare pixels: 125 um at 900 nm per pixel is about 138.9. The circles from
    // fitFindCladdings hold pixels instead.
    EXPECT_NEAR(circle.diameter / c->planes[7]->nmPerPixel, scene.umToPx(125.0), 3.0);
    // Refining alone reports no record; that is left to the search around it.
    EXPECT_TRUE(owner.list.empty());

    // The same crop in a context too small for its accumulators fails
    // instead of voting past the context's memory.
    ContextPtr small = loadScene(scene, owner);
    FitCircle again{198.0f, 176.0f, 0.0f};
    EXPECT_EQ(fitRefineCircle(&again, small.get(), 125000, 2, kThreshold), -1);
}

// Centre accuracy over sub-pixel placements: the mean signed error of the
// refined centres in x and in y, and their mean distance, over the sixteen
// offsets (0, 0.25, 0.5, 0.75 in each direction) of one placement.
struct CentreErrors {
    double meanX = 0, meanY = 0, meanDistance = 0;
    // Ends as the number of drawn fibres if each one was matched, otherwise as minus the number
    // matched. With 16 drawn, 15 matches give -15 and no match gives 0, so neither can pass for
    // 16.
    int found = 0;
};

using Offsets = std::vector<std::pair<double, double>>;
Offsets allOffsets()
{
    Offsets o;
    for (double ox : {0.0, 0.25, 0.5, 0.75})
        for (double oy : {0.0, 0.25, 0.5, 0.75})
            o.push_back({ox, oy});
    return o;
}

// Calls place once per offset. The callback draws its fibres, appends their true centres to truth
// and the measured ones to got; on a failed search it leaves got empty, which counts as a miss
// rather than an abort.
template <typename Place>
CentreErrors centreErrors(Place place, const Offsets& offsets = allOffsets())
{
    CentreErrors e;
    int n = 0;
    for (const auto& [ox, oy] : offsets) {
        {
            std::vector<std::pair<double, double>> truth;
            std::vector<std::pair<float, float>> got;
            place(ox, oy, truth, got);
            for (const auto& [x, y] : truth) {
                for (const auto& [gx, gy] : got) {
                    // The first measured centre within 3 pixels on both axes is taken. That is
                    // unambiguous because the closest fibres drawn by the callers are 125 pixels
                    // apart. Measured centres that match no fibre are ignored.
                    if (std::fabs(gx - x) < 3.0 && std::fabs(gy - y) < 3.0) {
                        e.meanX += gx - x;
                        e.meanY += gy - y;
                        e.meanDistance += std::hypot(gx - x, gy - y);
                        ++n;
                        break;
                    }
                }
                ++e.found; // counted below against n
            }
        }
    }
    e.found = n == e.found ? n : -n;
    // The sums become means over the matched fibres only; without a match they stay 0 and nothing
    // is divided by zero.
    if (n > 0) {
        e.meanX /= n;
        e.meanY /= n;
        e.meanDistance /= n;
    }
    return e;
}

// The signed means expose a common shift, in which scatter cancels out; the mean distance limits
// the scatter itself. The count has to be checked as well, since a run without matches has means
// of 0 and would pass the other three.
void expectUnbiased(const CentreErrors& e, int expected)
{
    EXPECT_EQ(e.found, expected);
    EXPECT_LT(std::fabs(e.meanX), 0.2) << "x bias";
    EXPECT_LT(std::fabs(e.meanY), 0.2) << "y bias";
    EXPECT_LT(e.meanDistance, 0.3);
}

class FitCladdingCentre : public ::testing::TestWithParam<Face> {};

TEST_P(FitCladdingCentre, SingleFibreCentresCarryNoBias)
{
    const Face f = GetParam();
    const CentreErrors e = centreErrors([&](double ox, double oy, auto& truth, auto& got) {
        zh::sim::Scene scene = endFace(f.width, f.height, f.nmPerPixel);
        addFibre(scene, f.cx + ox, f.cy + oy);
        truth.push_back({f.cx + ox, f.cy + oy});
        TestOwner owner;
        ContextPtr c = loadScene(scene, owner);
        FitCircle out[kFitMaxCladdings] = {};
        // A missing context or a failed search adds no centre, so the final count turns negative
        // or zero.
        if (c && fitFindCladdings(c.get(), kThreshold, 1, 125000, 1, out) == 0)
            got.push_back({out[0].x, out[0].y});
    });
    expectUnbiased(e, 16);
}

INSTANTIATE_TEST_SUITE_P(Scales, FitCladdingCentre,
                         ::testing::Values(Face{800, 600, 450.0, 400.0, 300.0}, Face{400, 300, 2250.0, 190.0, 160.0},
                                           Face{400, 300, 2600.0, 210.0, 140.0}));

// An array cladding refined on its crop at both magnifications, and a whole
// array search (every offset once in x and once in y).
TEST(FitCladdingCentre, ArrayCentresCarryNoBias)
{
    for (double nm : {450.0, 2250.0}) {
        SCOPED_TRACE(nm);
        // The image is a square of 250 um, twice the cladding: 555 pixels at 450 nm per pixel and
        // 111 at 2250.
        const int side = static_cast<int>(250000.0 / nm);
        const CentreErrors e = centreErrors([&](double ox, double oy, auto& truth, auto& got) {
            zh::sim::Scene scene = endFace(side, side, nm);
            const double x = side / 2 + ox, y = side / 2 + oy;
            addFibre(scene, x, y);
            truth.push_back({x, y});
            TestOwner owner;
            // The capacity must cover both the image and the refinement's work planes. At 450 nm
            // the image decides with 555 * 555 = 308025 pixels; at 2250 it has only 12321, so the
            // floor of 307200 applies.
            ContextPtr c = loadScene(scene, owner, std::max(side * side, 4 * 76800));
            // The start is displaced by 3 pixels in x and 2 in y, so an unrefined circle would
            // show up as bias.
            FitCircle circle{static_cast<float>(x - 3.0), static_cast<float>(y + 2.0), 0.0f};
            if (c && fitRefineCircle(&circle, c.get(), 125000, 2, kThreshold) == 0)
                got.push_back({circle.x, circle.y});
        });
        expectUnbiased(e, 16);
    }
    const CentreErrors whole = centreErrors([&](double ox, double oy, auto& truth, auto& got) {
        zh::sim::Scene scene = endFace(1200, 1500, 2000.0);
        for (int g = 0; g < 2; ++g)
            for (int k = 0; k < 12; ++k) {
                // Twelve fibres per column from y = 62.5 to 1437.5 leave the same margin at the
                // top and bottom of the 1500 rows.
                const double x = 600.0 + (g == 0 ? -125.0 : 125.0) + ox, y = 62.5 + 125.0 * k + oy;
                addFibre(scene, x, y);
                truth.push_back({x, y});
            }
        TestOwner owner;
        ContextPtr c = loadScene(scene, owner);
        FitCircle out[kFitMaxCladdings] = {};
        if (c && fitFindCladdings(c.get(), kThreshold, 2, 125000, 24, out) == 0)
            for (const ZH_Cladding* cl : owner.records<ZH_Cladding>(ZH_FEATURE_CLADDING))
                got.push_back({cl->centerX, cl->centerY});
    }, {{0.0, 0.5}, {0.25, 0.75}, {0.5, 0.0}, {0.75, 0.25}});
    // Four offsets of 24 fibres each give 96 centres to match.
    expectUnbiased(whole, 4 * 24);
}

TEST(FitCladdingSearch, FixedTypesNeedNoSearchAndReportNothing)
{
    zh::sim::Scene scene = endFace(321, 240, 450.0);
    TestOwner owner;
    ContextPtr c = loadScene(scene, owner);
    FitCircle out[kFitMaxCladdings] = {};
    ASSERT_EQ(fitFindCladdings(c.get(), kThreshold, 64, 125000, 1, out), 0);
    // The width is odd on purpose: 321 / 2 gives 160 in whole pixels, and 160.5 would fail.
    EXPECT_FLOAT_EQ(out[0].x, 160.0f);
    EXPECT_FLOAT_EQ(out[0].y, 120.0f);
    EXPECT_FLOAT_EQ(out[0].diameter, 125000.0f / 450.0f);

    // The brightest spot, at 1/16 scale: the centre of its block.
    zh::sim::Scene spot = endFace(320, 240, 450.0);
    // The ferrule is darkened so that the spot of grey 250 is clearly the brightest area.
    spot.ferruleGrey = 40;
    spot.particles.push_back({200, 100, 20, 250});
    ContextPtr s = loadScene(spot, owner);
    ASSERT_EQ(fitFindCladdings(s.get(), kThreshold, 8, 125000, 1, out), 0);
    EXPECT_NEAR(out[0].x, 200, 16);
    EXPECT_NEAR(out[0].y, 100, 16);
    // Blocks are 16 pixels wide, so their centres lie at 16k + 7.5. The column x = 200 falls in
    // the block from 192 to 207, whose centre is 199.5. The spot spans several blocks, hence the
    // tolerance of 16 above.
    EXPECT_FLOAT_EQ(std::fmod(out[0].x - 7.5f, 16.0f), 0.0f);
    EXPECT_FLOAT_EQ(std::fmod(out[0].y - 7.5f, 16.0f), 0.0f);
    EXPECT_TRUE(owner.list.empty());
}

TEST(FitCladdingSearch, SizesTooSmallForThePlaneFail)
{
    zh::sim::Scene scene = endFace(400, 300, 450.0);
    addFibre(scene, 200, 150);
    TestOwner owner;
    ContextPtr c = loadScene(scene, owner);
    FitCircle out[kFitMaxCladdings] = {};
    // 1 um gives a radius below one pixel on the quartered plane.
    EXPECT_EQ(fitFindCladdings(c.get(), kThreshold, 1, 1000, 1, out), -1);
    EXPECT_EQ(fitFindCladdings(c.get(), kThreshold, 1, 0, 1, out), -1);
    // A refinement crop whose cladding is under 3 pixels.
    FitCircle small{200, 150, 55.0f};
    EXPECT_EQ(fitRefineCircle(&small, c.get(), 1200, 1, kThreshold), -1);
    // A failed refinement clears the diameter, here from 55 to 0, so a stale size is not left
    // behind.
    EXPECT_EQ(small.diameter, 0.0f);
    EXPECT_TRUE(owner.list.empty());
}

TEST(FitCladdingSearch, NoCladdingInAPlainImage)
{
    zh::sim::Scene scene = endFace(400, 300, 2250.0);
    TestOwner owner;
    ContextPtr c = loadScene(scene, owner);
    FitCircle out[kFitMaxCladdings] = {};
    EXPECT_EQ(fitFindCladdings(c.get(), kThreshold, 1, 125000, 1, out), -1);
    EXPECT_TRUE(owner.list.empty());
    FitParams params{};
    params.claddingDiameterUm = 125.0f;
    params.fibreType = 1;
    params.curveType = 128;
    FitSummary summary{};
    EXPECT_EQ(fitLocateCladding(c.get(), &params, &summary), 0);
    // Without a cladding the location step returns 0 but still fills in a centre, that of the 400
    // by 300 image.
    EXPECT_FLOAT_EQ(summary.centerX, 200.0f);
    EXPECT_FLOAT_EQ(summary.centerY, 150.0f);
}

// Two groups of 12 fibres, 250 um apart in a group and 500 um between the
// groups, filling the image height.
zh::sim::Scene fibreArray(std::vector<std::pair<double, double>>& centres)
{
    zh::sim::Scene scene = endFace(1200, 1500, 2000.0);
    for (int g = 0; g < 2; ++g) {
        for (int k = 0; k < 12; ++k) {
            const double x = 600.0 + (g == 0 ? -125.0 : 125.0) + 0.3 * k;
            const double y = 62.5 + 125.0 * k + 0.2 * g;
            addFibre(scene, x, y);
            centres.push_back({x, y});
        }
    }
    return scene;
}

TEST(FitCladdingSearch, FibreArrayReportsEveryCladding)
{
    std::vector<std::pair<double, double>> centres;
    zh::sim::Scene scene = fibreArray(centres);
    TestOwner owner;
    ContextPtr c = loadScene(scene, owner);
    FitCircle out[kFitMaxCladdings] = {};
    ASSERT_EQ(fitFindCladdings(c.get(), kThreshold, 2, 125000, 24, out), 0);
    auto claddings = owner.records<ZH_Cladding>(ZH_FEATURE_CLADDING);
    ASSERT_EQ(claddings.size(), 24u);
    for (const auto& [x, y] : centres) {
        int matches = 0;
        for (const ZH_Cladding* cl : claddings)
            if (std::fabs(cl->centerX - x) < 1.5 && std::fabs(cl->centerY - y) < 1.5) {
                ++matches;
                EXPECT_NEAR(cl->diameterUm, 125.0, 2.0);
            }
        // Exactly one match per fibre, together with the total of 24, rules out both a missed
        // fibre and one reported twice.
        EXPECT_EQ(matches, 1) << x << "," << y;
    }
}

TEST(FitCladdingSearch, CancelledArraySearchStopsAtTheRefusedReport)
{
    std::vector<std::pair<double, double>> centres;
    zh::sim::Scene scene = fibreArray(centres);
    TestOwner owner;
    ContextPtr c = loadScene(scene, owner);
    // Set only after loading, so the cancellation meets the search itself.
    owner.setCancelled(true);
    FitCircle out[kFitMaxCladdings] = {};
    // Cancelling is not a failure: the call returns 0 and the record whose report was refused
    // stays in the list. A result of 0 therefore does not promise 24 claddings.
    EXPECT_EQ(fitFindCladdings(c.get(), kThreshold, 2, 125000, 24, out), 0);
    EXPECT_EQ(owner.list.size(), 1u);
}

} // namespace
