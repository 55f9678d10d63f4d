// findCladdings and findCladdingsLM through the exports, on an engine that
// initializeAnalyser built with the localisation models in "libs/".
#include "MicroscopeScene.h"
#include "MlTestSupport.h"
#include "ZHFiberInspector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace {

// The callback carries no user pointer, so delivered records land in this global. It holds bare
// pointers: the tests read them after the call has returned, while the Engine still lives, and
// never free them.
std::vector<ZH_FeatureHead*> g_delivered;
// Appends, so a test that runs the search more than once must clear g_delivered in between or old
// records stay in front.
void collect(ZH_FeatureHead** records, uint32_t count) { g_delivered.insert(g_delivered.end(), records, records + count); }

std::vector<int> typesOf(const std::vector<ZH_FeatureHead*>& records)
{
    std::vector<int> t;
    for (const ZH_FeatureHead* r : records)
        t.push_back(r->featureType);
    return t;
}

// The engine with the models where the program keeps them, beside it.
struct Engine {
    ZHFiberInspector* h = nullptr;
    explicit Engine(bool withModels = true)
    {
        // The models have to be in place before initializeAnalyser, which loads them; with
        // withModels false the engine starts without them.
        if (withModels) {
            installModel(engineModel(ZHMlLocNetwork::kHmModel), ZHMlLocNetwork::kHmModel, true);
            installModel(engineModel(ZHMlLocNetwork::kLmModel), ZHMlLocNetwork::kLmModel, true);
        }
        h = initializeAnalyser();
        // Drops pointers left by an earlier test, whose engine has already been closed.
        g_delivered.clear();
    }
    ~Engine() { closeAnalyser(h); }
};

} // namespace

TEST(LocEngine, FindCladdingsReportsTheOneCladding)
{
    Engine e;
    ASSERT_NE(e.h, nullptr);
    GreyImage img(oneFibre(2048, 1536, 450, 1300, 500));
    const ZH_AnalysisSettings settings = defaultSettings();
    ASSERT_EQ(findCladdings(e.h, &img.image, ZH_FIBER_SINGLE, &settings, &collect), 0);
    EXPECT_EQ(getAnalyserLastError(), 0);
    // Comparing the whole list also fixes the record count, and it has to pass before record 0 is
    // cast to ZH_Cladding.
    ASSERT_EQ(typesOf(g_delivered), (std::vector<int>{ZH_FEATURE_CLADDING}));
    EXPECT_EQ(getFoundCladdingsNum(e.h), 1);
    const auto* c = reinterpret_cast<const ZH_Cladding*>(g_delivered[0]);
    EXPECT_NEAR(c->centerX, 1300, 1.0);
    EXPECT_NEAR(c->centerY, 500, 1.0);
    EXPECT_NEAR(c->diameterUm, 125, 1.0);
    // The image scale is 450 nm per pixel, so 125 um is 125 x 1000 / 450 = 277.8 px.
    EXPECT_NEAR(c->diameterPix, c->diameterUm * 1000 / 450, 1e-3);
}

TEST(LocEngine, WithoutModelsOneExceptionLineAndNothingFound)
{
    // The capture surrounds only the engine's construction, because the line is printed while the
    // models are being loaded. It ends before the first ASSERT can leave the test.
    testing::internal::CaptureStdout();
    Engine e(false);
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_NE(e.h, nullptr);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" check.
    EXPECT_EQ(out.rfind("Exception ", 0), 0u) << out;

    GreyImage img(oneFibre(2048, 1536, 450, 1024, 768));
    const ZH_AnalysisSettings settings = defaultSettings();
    // Finding nothing is not a failed call: the return value is still 0, and only the last error
    // tells the two apart.
    EXPECT_EQ(findCladdings(e.h, &img.image, ZH_FIBER_SINGLE, &settings, &collect), 0);
    EXPECT_TRUE(g_delivered.empty());
    EXPECT_EQ(getFoundCladdingsNum(e.h), 0);
    EXPECT_EQ(getAnalyserLastError(), ZH_ANALYSER_NOTHING_FOUND);
}

TEST(LocEngine, LowMagnificationArrayBetweenGuideHoles)
{
    Engine e;
    ASSERT_NE(e.h, nullptr);
    // The tilt of 0.02 is ten times the angle tolerance below, so a frame reported as upright
    // would fail.
    for (double angle : {0.0, 0.02}) {
        SCOPED_TRACE(angle);
        const zh::sim::Scene s = mtFerrule(angle);
        GreyImage img(s);
        const ZH_ArraySettings settings = arraySettings(12, 1, 250, 700);
        g_delivered.clear();
        ASSERT_EQ(findCladdingsLM(e.h, &img.image, ZH_FIBER_ARRAY, &settings, &collect), 0);
        EXPECT_EQ(getAnalyserLastError(), 0);
        // Fixed delivery order: holes at 0 and 1, the frame at 2, claddings from 3 on. The indices
        // used below rely on it.
        std::vector<int> expected = {ZH_FEATURE_GUIDE_HOLE, ZH_FEATURE_GUIDE_HOLE, ZH_FEATURE_ARRAY_FRAME};
        expected.insert(expected.end(), 12, ZH_FEATURE_CLADDING);
        ASSERT_EQ(typesOf(g_delivered), expected);
        EXPECT_EQ(typesOf(e.h->results()), expected);

        for (int i = 0; i < 2; ++i) {
            const auto* hole = reinterpret_cast<const ZH_GuideHole*>(g_delivered[i]);
            // Either hole may come first, so each record is compared with both.
            const bool near0 = std::hypot(hole->centerX - s.holes[0].x, hole->centerY - s.holes[0].y) <= 2.0;
            const bool near1 = std::hypot(hole->centerX - s.holes[1].x, hole->centerY - s.holes[1].y) <= 2.0;
            EXPECT_TRUE(near0 || near1) << hole->centerX << ", " << hole->centerY;
            EXPECT_NEAR(hole->diameterUm, 700, 10);
        }
        const auto* frame = reinterpret_cast<const ZH_ArrayFrame*>(g_delivered[2]);
        EXPECT_NEAR(frame->angle, angle, 0.002);
        EXPECT_NEAR(frame->centerX, 1604, 2.0);
        EXPECT_NEAR(frame->centerY, 1096, 2.0);

        // The low-magnification model's proposals in the frame, best first.
        auto* net = dynamic_cast<ZHMlLocNetwork*>(e.h->analyser(4));
        // The cast gives null if slot 4 holds some other kind of analyser, and the test then stops
        // here.
        ASSERT_NE(net, nullptr);
        // Top left corner of the frame in image pixels. The crop uses it rounded while the
        // proposals are shifted by the unrounded value; the difference of at most half a pixel is
        // small against the 10 px matching radius below.
        const float ox = frame->centerX - frame->width * 0.5f, oy = frame->centerY - frame->height * 0.5f;
        const cv::Rect crop(static_cast<int>(std::nearbyint(ox)), static_cast<int>(std::nearbyint(oy)),
                            static_cast<int>(std::nearbyint(frame->width)),
                            static_cast<int>(std::nearbyint(frame->height)));
        ZHMlLocNetwork::Canvas canvas;
        // This is the engine's own session, so the proposals come from the same loaded model as
        // the delivered claddings.
        auto& lm = net->lmSession();
        ASSERT_EQ(lm.run(net->prepareInput(img.mat()(crop).clone(), lm.inputSize(), canvas)), 0);
        std::vector<cv::Point2f> proposals;
        // Box centres go from network input to canvas to full image. With an input of 640 and a
        // canvas of 1280, for example, a centre at 320 becomes 320 x 1280 / 640 = 640, plus ox.
        for (const auto& d : lm.getDetections())
            proposals.emplace_back((d.x1 + d.x2) * 0.5f * canvas.width / lm.inputSize().n1 + ox,
                                   (d.y1 + d.y2) * 0.5f * canvas.height / lm.inputSize().n2 + oy);

        // Each fibre found once, within 2 px, in the order of the proposals.
        int lastProposal = -1;
        std::vector<size_t> order;
        for (size_t i = 3; i < g_delivered.size(); ++i) {
            const auto* c = reinterpret_cast<const ZH_Cladding*>(g_delivered[i]);
            EXPECT_NEAR(c->diameterPix, s.umToPx(125), 2.0);
            size_t nearest = 0;
            for (size_t k = 1; k < s.fibres.size(); ++k)
                if (std::hypot(c->centerX - s.fibres[k].x, c->centerY - s.fibres[k].y) <
                    std::hypot(c->centerX - s.fibres[nearest].x, c->centerY - s.fibres[nearest].y))
                    nearest = k;
            EXPECT_LE(std::hypot(c->centerX - s.fibres[nearest].x, c->centerY - s.fibres[nearest].y), 2.0)
                << "fibre " << nearest;
            order.push_back(nearest);
            // Stays -1 when no proposal lies within 10 px, which fails the check below because
            // lastProposal is never less than -1. Indices must rise strictly but may skip, so a
            // proposal without a cladding is allowed.
            int proposal = -1;
            for (size_t k = 0; k < proposals.size(); ++k)
                if (std::hypot(c->centerX - proposals[k].x, c->centerY - proposals[k].y) < 10.0f)
                    proposal = static_cast<int>(k);
            EXPECT_GT(proposal, lastProposal) << "cladding " << i - 3;
            lastProposal = proposal;
        }
        // std::unique sees only neighbouring duplicates, hence the sort: {3, 1, 3} becomes {1, 3,
        // 3}, and the returned iterator then falls short of the end.
        std::vector<size_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "a fibre reported twice";
    }
}

TEST(LocEngine, TheSimulatedMicroscopesFerruleAtBothMagnifications)
{
    // The multi-fibre ferrule of the simulated microscope as its camera
    // shows it: at low magnification the whole face in the dark housing,
    // with the guide holes, the frame between them and the twelve fibres;
    // at high magnification, three pitches right of the array's centre, the
    // six fibres of the row's left half.
    Engine e;
    ASSERT_NE(e.h, nullptr);
    zh::sim::MicroscopeOptions o;
    o.array.rows = 1;
    o.array.columns = 12;
    o.followStage = true;
    o.lowMagPanMm = 7.0;
    o.lowMagScanMm = 3.0;
    o.highMagPanMm = 35.0;
    o.highMagScanMm = 3.0;
    zh::sim::MicroscopeState st;
    st.focusMm = o.bestFocusMm;
    // Slightly off the low magnification centre, by 0.1 mm in pan and 0.02 mm in scan.
    st.panMm = 7.1;
    st.scanMm = 3.02;
    for (size_t g : {1, 3, 5, 7})
        st.ringLevels[g] = 80;
    // At best focus, with the camera's exposure and gain applied (the
    // simulator's scene leaves them to the camera).
    const auto asSeen = [&o](const zh::sim::MicroscopeState& state, int height) {
        zh::sim::Scene s = zh::sim::microscopeScene(state, o, 3208, height);
        s.brightness = 1;
        return s;
    };
    const zh::sim::Scene low = asSeen(st, 2192);
    // The loops below index fibres 0 to 11 directly.
    ASSERT_EQ(low.fibres.size(), 12u);
    GreyImage overview(low);
    const ZH_ArraySettings array = arraySettings(12, 1, 250, 700);
    ASSERT_EQ(findCladdingsLM(e.h, &overview.image, ZH_FIBER_ARRAY, &array, &collect), 0);
    std::vector<int> expected = {ZH_FEATURE_GUIDE_HOLE, ZH_FEATURE_GUIDE_HOLE, ZH_FEATURE_ARRAY_FRAME};
    expected.insert(expected.end(), 12, ZH_FEATURE_CLADDING);
    ASSERT_EQ(typesOf(g_delivered), expected);
    // Twelve claddings, no fibre hit twice and all twelve hit together mean a one-to-one match.
    std::vector<bool> seen(12, false);
    for (size_t i = 3; i < g_delivered.size(); ++i) {
        const auto* c = reinterpret_cast<const ZH_Cladding*>(g_delivered[i]);
        for (size_t k = 0; k < 12; ++k)
            if (std::hypot(c->centerX - low.fibres[k].x, c->centerY - low.fibres[k].y) <= 1.0) {
                EXPECT_FALSE(seen[k]) << "fibre " << k + 1 << " twice";
                seen[k] = true;
            }
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 12);

    // Change to the high magnification view: mirror out, all ring levels back to zero, one axial
    // light on. The focus set above carries over.
    st.mirrorIn = false;
    st.ringLevels = {};
    st.axialLevels[1] = 80;
    // 0.75 mm past highMagPanMm, which is three pitches of 250 um.
    st.panMm = 35.75;
    st.scanMm = 3.0;
    const zh::sim::Scene high = asSeen(st, 2200);
    GreyImage field(high);
    const ZH_AnalysisSettings settings = defaultSettings();
    g_delivered.clear();
    ASSERT_EQ(findCladdings(e.h, &field.image, ZH_FIBER_ARRAY, &settings, &collect), 0);
    ASSERT_EQ(typesOf(g_delivered), std::vector<int>(6, ZH_FEATURE_CLADDING));
    std::vector<float> xs;
    for (const ZH_FeatureHead* r : g_delivered) {
        const auto* c = reinterpret_cast<const ZH_Cladding*>(r);
        // The scan position equals highMagScanMm, so the row lies on the middle line, 2200 / 2.
        EXPECT_NEAR(c->centerY, 1100, 1.0);
        xs.push_back(c->centerX);
    }
    // Delivery order is not under test here; sorting by x lets the claddings be paired with fibres
    // 0 to 5, which run from left to right.
    std::sort(xs.begin(), xs.end());
    for (size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(xs[k], high.fibres[k].x, 1.0) << "fibre " << k + 1;
}

TEST(LocEngine, LowMagnificationSingleFibreOnItsFerrule)
{
    // The overview before the high-magnification view: the fibre 55 px
    // across, away from the frame's middle, on a ferrule that fills the view
    // or shows whole (2.5 mm) as a bright disc in the dark housing.
    Engine e;
    ASSERT_NE(e.h, nullptr);
    for (const bool disc : {false, true}) {
        SCOPED_TRACE(disc ? "ferrule disc in the housing" : "ferrule filling the view");
        // At 2250 nm per pixel the 125 um fibre is 125000 / 2250 = 55.6 px wide, and the 2.5 mm
        // disc about 1111 px, so it fits whole in the view.
        zh::sim::Scene s = endFace(3208, 2200, 2250);
        if (disc)
            zh::sim::addWholeFerrule(s, 1604, 1100);
        // The view's middle is (1604, 1100). The fibre sits 12.3 px right of it and 7.7 px above,
        // far beyond the 0.5 px tolerance, so reporting the middle would fail.
        addFibre(s, 1616.3, 1092.3);
        GreyImage img(s);
        const ZH_ArraySettings settings = arraySettings(1, 1, 0, 0);
        g_delivered.clear();
        ASSERT_EQ(findCladdingsLM(e.h, &img.image, ZH_FIBER_SINGLE, &settings, &collect), 0);
        // Unlike the array case, a single fibre yields no guide hole or frame records, so the
        // cladding is record 0.
        ASSERT_EQ(typesOf(g_delivered), (std::vector<int>{ZH_FEATURE_CLADDING}));
        const auto* c = reinterpret_cast<const ZH_Cladding*>(g_delivered[0]);
        EXPECT_NEAR(c->centerX, 1616.3, 0.5);
        EXPECT_NEAR(c->centerY, 1092.3, 0.5);
        EXPECT_NEAR(c->diameterUm, 125, 2.5);
    }
}
