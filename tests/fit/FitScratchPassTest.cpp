/*
 * Tests the scratch search at two levels. The upper tests render an end face with known lines, run
 * it through ScratchAnalysis, which loads the image, finds the cladding and analyses it in that
 * order, and compare the records collected by the owner with what was drawn. The FitScratchLines
 * tests skip the image and build point chains by hand, to check line fitting, outlier removal and
 * merging with exact numbers. The final tests cover how dark scratches and particles share the
 * same pixels.
 */
#include "FitAnalyse.h"
#include "FitCladdingSearch.h"
#include "FitScratchPass.h"
#include "FitTestSupport.h"
#include "FitThresholds.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kNm = 450.0;
// Centre of the fibre in pixels, deliberately between whole pixels; drawn lines and particles are
// placed relative to it.
constexpr double kCx = 400.3, kCy = 300.6;

struct Line {
    // The offset follows the image, with y pointing down, although angleDeg is measured with y up.
    double xUm, yUm;      // centre, from the fibre centre
    double lengthUm, angleDeg, grey;
    double widthPx = 3.0;
};

// A line at angleDeg (y up, as on a drawing), 3 px wide.
void addLine(zh::sim::Scene& scene, const Line& l)
{
    const double a = l.angleDeg * M_PI / 180.0, half = scene.umToPx(l.lengthUm) / 2;
    const double x = kCx + scene.umToPx(l.xUm), y = kCy + scene.umToPx(l.yUm);
    scene.scratches.push_back({x - half * std::cos(a), y + half * std::sin(a), x + half * std::cos(a),
                               y - half * std::sin(a), l.widthPx, l.grey});
}

// Runs the whole analysis in its constructor and keeps everything the checks read afterwards. The
// owner is declared before the context and so is destroyed after it.
struct ScratchAnalysis {
    TestOwner owner;
    ContextPtr context;
    std::vector<int32_t> labels;
    // Fatal assertions cannot be used in a constructor, so a failed load or cladding search is
    // only recorded here; a test has to check it before it relies on the records.
    bool located = false;

    ScratchAnalysis(std::initializer_list<Line> lines, int scratchDetection, int darkScratches, bool cancel = false,
                    std::vector<zh::sim::SceneParticle> particles = {})
    {
        owner.setCancelled(cancel);
        zh::sim::Scene scene = endFace(800, 600, kNm);
        addFibre(scene, kCx, kCy);
        for (const Line& l : lines)
            addLine(scene, l);
        for (zh::sim::SceneParticle q : particles) {
            // Particles are given in pixels from the fibre centre; the loop works on copies, so
            // the caller's values stay relative.
            q.x += kCx;
            q.y += kCy;
            scene.particles.push_back(q);
        }
        context = loadScene(scene, owner, 4 * 76800 * 2);
        FitCircle out[kFitMaxCladdings];
        // The defect threshold for these arguments is 36, which makes t 54.
        const int t = static_cast<int>(static_cast<float>(fitDefectThreshold(0.5f, 128)) * 1.5f);
        if (!context || fitFindCladdings(context.get(), t, 1, 125000, 1, out) != 0)
            return;
        located = true;
        // The analysis is centred on the cladding that was found, not on the position it was drawn
        // at.
        FitParams p = defaultFitParams(out[0].x, out[0].y);
        p.scratchDetection = scratchDetection;
        p.darkScratchDetection = darkScratches;
        // One label per pixel of the 800 x 600 image; it must have its size before the raw pointer
        // is passed on.
        labels.resize(800 * 600);
        FitSummary summary{};
        fitAnalyse(context.get(), &p, &summary, labels.data());
    }
    std::vector<ZH_Scratch*> scratches() const { return owner.records<ZH_Scratch>(ZH_FEATURE_SCRATCH); }
    std::vector<ZH_Particle*> particles() const { return owner.records<ZH_Particle>(ZH_FEATURE_PARTICLE); }
};

double directionDeg(const ZH_Scratch* s)
{
    // The y difference is negated because image rows count downwards. Which end comes first does
    // not matter: a 30 degree line stored in reverse gives -150 and is turned to 30. Results near
    // 0 may also come out near 180, so compare only angles away from that seam.
    double a = std::atan2(-(s->Y2UM - s->Y1UM), s->X2UM - s->X1UM) * 180.0 / M_PI;
    while (a < 0)
        a += 180.0;
    while (a >= 180.0)
        a -= 180.0;
    return a;
}

TEST(FitScratchPass, LightLineGivesOneScratch)
{
    ScratchAnalysis a({{-8, 12, 40, 30, 150}}, 1, 0);
    ASSERT_TRUE(a.located);
    auto scratches = a.scratches();
    ASSERT_EQ(scratches.size(), 1u);
    const ZH_Scratch* s = scratches[0];
    EXPECT_EQ(s->Polarity, 0);
    EXPECT_EQ(s->Passes, -1);
    EXPECT_NEAR(s->LengthUM, 40.0, 2.0);
    EXPECT_NEAR(directionDeg(s), 30.0, 2.0);
    // Measured between the edge maxima of the blurred line.
    EXPECT_GT(s->WidthUM, 3 * kNm / 1000.0 - 0.5);
    EXPECT_LT(s->WidthUM, 3 * kNm / 1000.0 + 1.5);
    EXPECT_EQ(s->Zones, 0);
    const ZH_Cladding* c = a.owner.records<ZH_Cladding>(ZH_FEATURE_CLADDING)[0];
    // The ids are compared as exactly 12 characters, without relying on a terminating zero.
    EXPECT_EQ(std::string(s->head.parentId, 12), std::string(c->head.featureId, 12));
    EXPECT_EQ(a.context->defects->scratchCount, 1);
}

TEST(FitScratchPass, SwitchesAndPolarity)
{
    struct Case {
        const char* what;
        double grey;
        int scratches, dark;
        size_t found;
        int polarity;
    } cases[] = {
        {"dark line, dark scratches off", 40, 1, 0, 0, 0},
        {"dark line, dark scratches on", 40, 1, 1, 1, 1},
        {"light line, scratch detection off", 150, 0, 0, 0, 0},
        {"dark scratches switched by the low byte", 40, 1, 0x100, 0, 0},
    };
    for (const Case& c : cases) {
        ScratchAnalysis a({{-8, 12, 40, 30, c.grey}}, c.scratches, c.dark);
        ASSERT_TRUE(a.located) << c.what;
        auto scratches = a.scratches();
        EXPECT_EQ(scratches.size(), c.found) << c.what;
        // Guards the index below, since several cases expect no scratch.
        if (scratches.size() == 1) {
            EXPECT_EQ(scratches[0]->Polarity, c.polarity) << c.what;
            EXPECT_NEAR(scratches[0]->LengthUM, 40.0, 2.5) << c.what;
        }
    }
}

TEST(FitScratchPass, CollinearPiecesJoinAndShortOnesAreDropped)
{
    // Two pieces of 18 um on one line, 4 um apart.
    const double a = 20 * M_PI / 180.0;
    // The centres lie 22 um apart along the line, so the joined scratch spans 22 + 18 = 40 um.
    // More than 36 um shows that the gap is included, not just both lengths added. The sine terms
    // change sign because yUm points down.
    ScratchAnalysis joined({{-8 - 11 * std::cos(a), 10 + 11 * std::sin(a), 18, 20, 150},
                            {-8 + 11 * std::cos(a), 10 - 11 * std::sin(a), 18, 20, 150}},
                           1, 0);
    ASSERT_TRUE(joined.located);
    auto scratches = joined.scratches();
    ASSERT_EQ(scratches.size(), 1u);
    EXPECT_GT(scratches[0]->LengthUM, 36.0f);
    EXPECT_NEAR(directionDeg(scratches[0]), 20.0, 2.0);

    ScratchAnalysis shortLine({{-20, 20, 6, 60, 150}}, 1, 0);
    ASSERT_TRUE(shortLine.located);
    EXPECT_EQ(shortLine.scratches().size(), 0u);
}

TEST(FitScratchPass, RefusedReportStopsTheReporting)
{
    const std::initializer_list<Line> lines = {{-8, 12, 40, 30, 150}, {10, -25, 30, 120, 150}};
    ScratchAnalysis all(lines, 1, 0);
    ASSERT_EQ(all.scratches().size(), 2u);
    ScratchAnalysis cancelled(lines, 1, 0, true);
    ASSERT_TRUE(cancelled.located);
    // One record, not none: the one whose report is refused has already reached the owner, and the
    // second is no longer sent.
    EXPECT_EQ(cancelled.scratches().size(), 1u);
}

TEST(FitScratchPass, CentreOutsideTheImageIsRefused)
{
    ScratchAnalysis a({}, 0, 0);
    ASSERT_TRUE(a.located);
    const int count = a.context->defects->count;
    // Each call has one coordinate outside the 800 x 600 image, first x and then y. The unchanged
    // defect count shows that nothing was added before the refusal.
    EXPECT_EQ(fitFindScratches(a.context.get(), -0.5f, 100.0f, 9000, 125000, 0.5f, false, 128), kFitFailed);
    EXPECT_EQ(fitFindScratches(a.context.get(), 100.0f, 601.0f, 9000, 125000, 0.5f, false, 128), kFitFailed);
    EXPECT_EQ(a.context->defects->count, count);
}

// Points of a chain in the store, by number.
struct Points {
    std::vector<ScratchPoint> store;
    std::vector<int32_t> indices;
    void add(int x, int y)
    {
        indices.push_back(static_cast<int32_t>(store.size()));
        store.push_back({x, y, y * 1000 + x, 0, 3000, 40, -1});
    }
};

TEST(FitScratchLines, VerticalChainFitsAsXEqualsX0)
{
    Points p;
    for (int y = 10; y < 30; ++y)
        p.add(57, y);
    const FitLine line = fitLineLeastSquares(p.store.data(), p.indices.data(), 20);
    // With byX false the line gives x as a function of y. The points have no spread in x, so a fit
    // of y over x would have no finite slope.
    EXPECT_FALSE(line.byX);
    EXPECT_DOUBLE_EQ(line.slope, 0.0);
    EXPECT_DOUBLE_EQ(line.intercept, 57.0);
    EXPECT_DOUBLE_EQ(fitLineResidual(p.store.data(), p.indices.data(), 20, line), 0.0);
}

TEST(FitScratchLines, OneOutlierAmongTwentyPointsIsDropped)
{
    FitContext* context = fitCreateContext(64);
    ScratchChains chains{};
    ASSERT_TRUE(fitScratchChainsInit(context, chains));
    chains.nmPerPixel = 450.0f;
    ScratchChain& c = chains.records[0];
    c = ScratchChain{};
    c.first = -1;
    int last = -1;
    for (int k = 0; k < 20; ++k) {
        // Point 9 lies at (118, 193) instead of (118, 191). The slope is negative in the image but
        // the angle positive, as it is counted with y up, in thousandths of a radian: 464.
        const int x = 100 + 2 * k, y = 200 - k + (k == 9 ? 2 : 0); // slope -1/2, one point 2 px off
        // addPoint returns the number of the new point, which the next call takes as its
        // predecessor; -1 starts a chain.
        last = chains.addPoint({x, y, y * 1000 + x, 464, 3000, 40, -1}, last);
        if (k == 0)
            c.first = last;
    }
    c.pointCount = 20;
    c.light = true;
    chains.list[chains.count++] = &c;
    ASSERT_EQ(fitChainLine(chains, c), 1);
    EXPECT_EQ(c.pointCount, 19);
    EXPECT_EQ(c.beginX, 100);
    EXPECT_EQ(c.beginY, 200);
    EXPECT_EQ(c.endX, 138);
    EXPECT_EQ(c.endY, 181);
    EXPECT_NEAR(c.length, std::hypot(38.0, 19.0), 1e-4);
    EXPECT_EQ(c.angle, static_cast<int>(std::lround(std::atan(0.5) * 1000)));
    // 19 points of strength 40 over the length, corrected by cos of the angle.
    EXPECT_NEAR(c.quality, 19 * 40 / c.length / std::cos(c.angle / 1000.0), 1e-3);
    fitFreeContext(context);
}

TEST(FitScratchLines, JoiningNeedsTheSamePolarity)
{
    FitContext* context = fitCreateContext(64);
    ScratchChains chains{};
    ASSERT_TRUE(fitScratchChainsInit(context, chains));
    chains.nmPerPixel = 450.0f;
    // Two horizontal pieces of one line, 100 px apart, 2 px across.
    auto piece = [&](int index, int x0, int y, bool light) {
        ScratchChain& c = chains.records[index];
        c = ScratchChain{};
        c.first = -1;
        int last = -1;
        for (int k = 0; k < 40; ++k) {
            last = chains.addPoint({x0 + k, y, y * 1000 + x0 + k, 0, 3000, 40, -1}, last);
            if (k == 0)
                c.first = last;
        }
        c.pointCount = 40;
        c.light = light;
        fitChainLine(chains, c);
        chains.list[chains.count++] = &c;
    };
    // The first two pieces agree in polarity and become one chain of 80 points. The other two lie
    // exactly on one row but differ in polarity, and stay apart, which leaves three chains.
    piece(0, 100, 300, true);
    piece(1, 240, 302, true);
    piece(2, 100, 320, false);
    piece(3, 240, 320, true);
    ASSERT_EQ(fitMergeChains(chains, 8.0f), 0);
    ASSERT_EQ(chains.count, 3);
    int joined = 0;
    for (int k = 0; k < chains.count; ++k)
        joined += chains.list[k]->pointCount == 80;
    EXPECT_EQ(joined, 1);
    fitFreeContext(context);
}

// A dark scratch is a scratch only: the particle pass's outlines that lie
// along it are not reported again as dirt. With dark scratches not looked
// for, the same outlines stay particles.
TEST(FitScratchPass, DarkScratchIsNotReportedAgainAsDirt)
{
    struct Case {
        double widthUm, lengthUm, angleDeg, xUm, yUm;
    };
    const Case cases[] = {{1.0, 40, 20, -10, 15}, {2.0, 80, 115, 5, -10}, {3.0, 100, 60, 0, 8},
                          {1.5, 200, 160, 3, -4}, {2.5, 60, 0, 12, 20},   {3.0, 120, 90, -15, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.widthUm << " um x " << c.lengthUm << " um at " << c.angleDeg);
        const Line line{c.xUm, c.yUm, c.lengthUm, c.angleDeg, 40, c.widthUm * 1000.0 / kNm};
        ScratchAnalysis a({line}, 1, 1);
        ASSERT_TRUE(a.located);
        ASSERT_GE(a.scratches().size(), 1u);
        EXPECT_EQ(a.scratches()[0]->Polarity, 1);
        // The streamed message is evaluated only when the check fails, so the first particle is
        // not accessed when the list is empty.
        EXPECT_TRUE(a.particles().empty()) << a.particles().size() << " particles, the first "
                                           << a.particles()[0]->DiameterUM << " um";
        // Without dark scratches looked for, the pass's outline stays dirt.
        ScratchAnalysis off({line}, 1, 0);
        // This control run shows that the outline is really found, so the empty list above is due
        // to the dark scratch.
        EXPECT_FALSE(off.particles().empty());
    }
}

TEST(FitScratchPass, ParticleAcrossADarkScratchIsStillFound)
{
    const Line line{0, 0, 100, 30, 40, 2.0 * 1000.0 / kNm};
    zh::sim::SceneParticle dirt;
    dirt.x = zh::sim::Scene{}.umToPx(10.0);
    // Puts the dirt on the line, which passes through the fibre centre at 30 degrees; the minus
    // sign turns y up into y down.
    dirt.y = -zh::sim::Scene{}.umToPx(10.0) * std::tan(30.0 * M_PI / 180.0);
    dirt.diameterUm = 9.0;
    dirt.grey = 30;
    ScratchAnalysis a({line}, 1, 1, false, {dirt});
    ASSERT_TRUE(a.located);
    ASSERT_GE(a.scratches().size(), 1u);
    auto particles = a.particles();
    ASSERT_EQ(particles.size(), 1u);
    EXPECT_EQ(particles[0]->Type, 0);
    // Its pixels cover the dirt, which reaches well beyond the band.
    const ZH_Particle* found = particles[0];
    int onDirt = 0;
    for (int i = 0; i < found->pointCount; ++i)
        onDirt += std::hypot(found->points[i].x - (kCx + dirt.x), found->points[i].y - (kCy + dirt.y)) < 8.0;
    // Within 8 px of the dirt's centre there are about 200 pixels. The scratch, about 4.4 px wide,
    // covers at most some 71 of them, so more than 100 cannot come from the scratch alone.
    EXPECT_GT(onDirt, 100);
}

} // namespace
