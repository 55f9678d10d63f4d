// The segmentation analyser on its own: the density grouping, the defect
// threshold, the particles it makes over a known constant reconstruction,
// its failures, and the project's reconstruction model on rendered end
// faces.
#include "MlTestSupport.h"
#include "ZHMlSegNetwork.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <utility>

namespace {

using Groups = std::vector<std::vector<int>>;

// Points of the rectangles (x, y, w, h), all listed row by row over the
// whole picture, as the analyser lists defect pixels.
std::vector<cv::Point2f> pixelsOf(const std::vector<cv::Rect>& rects)
{
    std::vector<cv::Point2f> points;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            for (const cv::Rect& r : rects)
                if (r.contains({x, y})) {
                    points.emplace_back(static_cast<float>(x), static_cast<float>(y));
                    break;
                }
    return points;
}

Groups groupsOf(const std::vector<cv::Rect>& rects)
{
    return ZHMlSegNetwork::groupPoints(pixelsOf(rects), 2.0f, 5);
}

// The level the analyser brings a cladding to, as the constant model gives
// it back.
constexpr uint8_t kCladdingGrey = 90;

// A uniform 200 x 160 image at 450 nm per pixel; a 25 um cladding (disc
// radius 27 px, inner disc 16 px) fits the 64 x 64 window of the
// known-output models.
struct SmallFace {
    GreyImage img{200, 160, 450, kCladdingGrey};
    OwnedList out;
    ZH_AnalysisSettings settings = defaultSettings();

    SmallFace() { settings.claddingDiameterUm = 25; }
    // A cladding at (100, 80) with dark spots (grey 20) on it.
    explicit SmallFace(std::initializer_list<cv::Rect> spots) : SmallFace()
    {
        listCladding(100, 80);
        for (const cv::Rect& r : spots)
            paint(r, 20);
    }
    void paint(const cv::Rect& r, uint8_t grey) { img.mat()(r).setTo(grey); }
    ZH_Cladding* listCladding(float x, float y)
    {
        ZH_Cladding* c = makeCladding(x, y, 25);
        out.list.push_back(&c->head);
        return c;
    }
    int analyse(ZHMlSegNetwork& net, float x, float y)
    {
        settings.centerX = x;
        settings.centerY = y;
        EXPECT_EQ(net.setImageData(img.image), 0);
        return net.analyzeCladding(ZH_FIBER_SINGLE, &settings, out.list);
    }
    std::vector<const ZH_Particle*> particles() const { return recordsOf<ZH_Particle>(out.list, ZH_FEATURE_PARTICLE); }
};

std::string idOf(const char* id) { return std::string(id, ZH_FEATURE_ID_LEN); }

} // namespace

TEST(SegGrouping, BlobsLinesAndNeighbours)
{
    std::vector<int> nine(9);
    for (int i = 0; i < 9; ++i)
        nine[static_cast<size_t>(i)] = i;
    struct Case {
        const char* name;
        std::vector<cv::Rect> rects;
        Groups expected;
    } cases[] = {
        // Corners have only three defect neighbours, but join through the
        // edge pixels beside them.
        {"a 3 x 3 blob", {{10, 10, 3, 3}}, {nine}},
        {"a line one pixel wide", {{5, 20, 30, 1}}, {}},
        {"a vertical line", {{40, 2, 1, 30}}, {}},
        {"a line two pixels wide", {{5, 20, 6, 2}}, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}}},
        // Two pixels apart (one free column between them): not neighbours.
        // Listed row by row, the indices of both blobs interleave.
        {"two blobs two pixels apart",
         {{10, 10, 3, 3}, {14, 10, 3, 3}},
         {{0, 1, 2, 6, 7, 8, 12, 13, 14}, {3, 4, 5, 9, 10, 11, 15, 16, 17}}},
        // Diagonally next to each other they are one group.
        {"two blobs touching at a corner",
         {{10, 10, 3, 3}, {13, 13, 3, 3}},
         {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}}},
        {"no points", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(groupsOf(c.rects), c.expected);
    }
}

TEST(SegGrouping, NeighboursAreStrictlyCloserThanTheRadius)
{
    // Five points on a cross around (10, 10) at distance 1 form a group with
    // radius 2; at distance 2 they do not (2 is not below 2).
    const std::vector<cv::Point2f> near{{10, 9}, {9, 10}, {10, 10}, {11, 10}, {10, 11}};
    EXPECT_EQ(ZHMlSegNetwork::groupPoints(near, 2.0f, 5), (Groups{{0, 1, 2, 3, 4}}));
    const std::vector<cv::Point2f> far{{10, 8}, {8, 10}, {10, 10}, {12, 10}, {10, 12}};
    EXPECT_TRUE(ZHMlSegNetwork::groupPoints(far, 2.0f, 5).empty());
    EXPECT_EQ(ZHMlSegNetwork::groupPoints(far, 2.01f, 5), (Groups{{0, 1, 2, 3, 4}}));
}

TEST(SegGrouping, ManyPointsGroupLikeTheirPictures)
{
    // Specks three pixels apart over a 200 x 200 field (like noise above the
    // threshold) and a filled disc in its middle: the disc is one group, the
    // specks join none.
    std::vector<cv::Point2f> points;
    auto inDisc = [](int x, int y) { return (x - 100) * (x - 100) + (y - 100) * (y - 100) <= 400; };
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 200; x += 3)
            if ((x - 100) * (x - 100) + (y - 100) * (y - 100) > 625)
                points.emplace_back(static_cast<float>(x), static_cast<float>(y));
    const size_t specks = points.size();
    for (int y = 80; y <= 120; ++y)
        for (int x = 80; x <= 120; ++x)
            if (inDisc(x, y))
                points.emplace_back(static_cast<float>(x), static_cast<float>(y));
    const Groups groups = ZHMlSegNetwork::groupPoints(points, 2.0f, 5);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].size(), points.size() - specks);
    EXPECT_EQ(groups[0].front(), static_cast<int>(specks));
}

TEST(SegThreshold, FollowsTheSensitivity)
{
    const std::pair<float, float> cases[] = {{-1.0f, 1.0f}, {0.0f, 1.0f},   {0.5f, 0.04f},
                                             {1.0f, 0.01f}, {3.0f, 0.01f}};
    for (const auto& [s, t] : cases)
        EXPECT_FLOAT_EQ(ZHMlSegNetwork::defectThreshold(s), t) << s;
}

TEST(SegNetwork, ModelLayoutAndBuffers)
{
    installModel(knownModel("seg-constant"), ZHMlSegNetwork::kModel, true);
    ZHMlSegNetwork net;
    EXPECT_EQ(net.nmPerPixel, 450.0f);
    EXPECT_EQ(net.windowWidth(), 64);
    EXPECT_EQ(net.windowHeight(), 64);
    EXPECT_EQ(net.groupingRadius, 2.0f);
    EXPECT_EQ(net.minimumGroupSize, 5.0f);
    ZH_Image none{};
    EXPECT_EQ(net.setImageData(none), ZH_ANALYSER_BAD_ARGUMENT);

    GreyImage img(100, 80, 2250);
    ASSERT_EQ(net.setImageData(img.image), 0);
    EXPECT_EQ(net.nmPerPixel, 2250.0f);
    EXPECT_EQ(net.inputBuffer().size(), 64u * 64u);
    EXPECT_EQ(net.outputBuffer().size(), 64u * 64u);
    img.pixels[0] = 7; // the analyser keeps its own copy
    EXPECT_EQ(net.workingImage().at<uint8_t>(0, 0), 150);

    // Only the cladding analysis is offered.
    OwnedList out;
    const ZH_AnalysisSettings s = defaultSettings();
    ZH_Image dst{};
    EXPECT_EQ(net.findHoles(1, &s, out.list, -1), ZH_ANALYSER_NOT_OFFERED);
    EXPECT_EQ(net.analyzeFerrule(1, &s, out.list), ZH_ANALYSER_NOT_OFFERED);
    EXPECT_EQ(net.getInputImage(dst), ZH_ANALYSER_NOT_OFFERED);
    EXPECT_EQ(net.mergeHdr(img.image, 0, 0, 0), ZH_ANALYSER_NOT_OFFERED);
    EXPECT_EQ(net.setScale(img.image, 0.5f), ZH_ANALYSER_NOT_OFFERED);
}

TEST(SegNetwork, OneDarkSpotIsOneParticleOfItsCladding)
{
    installModel(knownModel("seg-constant"), ZHMlSegNetwork::kModel);
    ZHMlSegNetwork net;
    SmallFace face;
    face.listCladding(60, 80);
    const ZH_Cladding* b = face.listCladding(140, 80);
    // A 4 x 4 spot right of and above b's centre, two shades of dark.
    face.paint({145, 75, 4, 4}, 30);
    face.paint({145, 75, 4, 1}, 40);

    ASSERT_EQ(face.analyse(net, 140.6f, 80.3f), 0);
    const auto particles = face.particles();
    ASSERT_EQ(particles.size(), 1u);
    const ZH_Particle* p = particles[0];
    EXPECT_EQ(idOf(p->head.parentId), idOf(b->head.featureId));
    EXPECT_EQ(p->head.featureType, ZH_FEATURE_PARTICLE);
    EXPECT_EQ(p->Type, 0) << "darker than the cladding: dirt";
    EXPECT_EQ(p->Passes, -1);
    ASSERT_EQ(p->pointCount, 16);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(p->points[i].x, 145 + i % 4);
        EXPECT_EQ(p->points[i].y, 75 + i / 4);
        EXPECT_EQ(p->points[i].value, i < 4 ? 40u : 30u);
    }
    const float k = 0.45f;
    EXPECT_FLOAT_EQ(p->circleX, 146.5f);
    EXPECT_FLOAT_EQ(p->circleY, 76.5f);
    EXPECT_FLOAT_EQ(p->XCentroidUM, (146.5f - 140.6f) * k);
    EXPECT_FLOAT_EQ(p->YCentroidUM, (76.5f - 80.3f) * k);
    EXPECT_FLOAT_EQ(p->AreaUM2, 16 * k * k);
    EXPECT_NEAR(p->diameterPix, 3.0f, 1e-4);
    EXPECT_NEAR(p->DiameterUM, 3.0f * k, 1e-4);
    EXPECT_NEAR(p->AspectRatio, 3.0f / 3.001f, 1e-4);
    EXPECT_FLOAT_EQ(p->MaxContrast, 10.0f);
    EXPECT_NEAR(p->MinRadiusUM, std::hypot(145 - 140.6f, 78 - 80.3f) * k, 1e-4);
    EXPECT_NEAR(p->MaxRadiusUM, std::hypot(148 - 140.6f, 75 - 80.3f) * k, 1e-4);

    // The run leaves its buffers empty and no tensors behind.
    EXPECT_TRUE(net.inputBuffer().empty());
    EXPECT_TRUE(net.outputBuffer().empty());
    EXPECT_FALSE(net.model().holdsTensors());

    // The other cladding has no defect. Analysing it again, after the first
    // run emptied the buffers, works as the first run did.
    ASSERT_EQ(face.analyse(net, 60, 80), 0);
    EXPECT_EQ(face.particles().size(), 1u);
    face.paint({58, 78, 4, 4}, 250);
    ASSERT_EQ(face.analyse(net, 60, 80), 0);
    ASSERT_EQ(face.particles().size(), 2u);
    EXPECT_EQ(face.particles()[1]->Type, 1) << "brighter than the cladding: a chip";
    EXPECT_EQ(idOf(face.particles()[1]->head.parentId), idOf(face.out.list[0]->featureId));
}

TEST(SegNetwork, SensitivityDecidesWhatIsADefect)
{
    installModel(knownModel("seg-constant"), ZHMlSegNetwork::kModel);
    ZHMlSegNetwork net;
    // A faint spot 8 grey levels below the cladding: 0.031 off the
    // reconstruction, below 0.04 (sensitivity 0.5) and above 0.01 (1).
    const std::pair<float, size_t> cases[] = {{0.0f, 0}, {0.5f, 0}, {1.0f, 1}, {2.0f, 1}};
    for (const auto& [s, n] : cases) {
        SCOPED_TRACE(s);
        SmallFace face;
        face.listCladding(100, 80);
        face.paint({96, 76, 5, 5}, kCladdingGrey - 8);
        face.settings.dirtSensitivity = s;
        ASSERT_EQ(face.analyse(net, 100, 80), 0);
        EXPECT_EQ(face.particles().size(), n);
    }
}

TEST(SegNetwork, OnlyPointsInsideTheImageAreCounted)
{
    installModel(knownModel("seg-constant"), ZHMlSegNetwork::kModel);
    ZHMlSegNetwork net;
    // The inner disc of a cladding at x 12.7 reaches four columns beyond the
    // left border, where the window is black: those points form a group of
    // their own, which lies wholly outside the image and makes no particle.
    SmallFace clean;
    clean.listCladding(12.7f, 80);
    ASSERT_EQ(clean.analyse(net, 12.7f, 80), 0);
    EXPECT_TRUE(clean.particles().empty());

    // A spot at the border joins them; only its own pixels are counted,
    // each once.
    SmallFace face;
    face.listCladding(12.7f, 80);
    face.paint({0, 78, 4, 4}, 30);
    ASSERT_EQ(face.analyse(net, 12.7f, 80), 0);
    const auto particles = face.particles();
    ASSERT_EQ(particles.size(), 1u);
    const ZH_Particle* p = particles[0];
    ASSERT_EQ(p->pointCount, 16);
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < p->pointCount; ++i) {
        EXPECT_GE(p->points[i].x, 0);
        EXPECT_TRUE(seen.insert({p->points[i].x, p->points[i].y}).second) << "each pixel once";
    }
    EXPECT_FLOAT_EQ(p->circleX, 1.5f);
    EXPECT_FLOAT_EQ(p->AreaUM2, 16 * 0.45f * 0.45f);
}

TEST(SegNetwork, RefusalsAndFailures)
{
    installModel(knownModel("seg-constant"), ZHMlSegNetwork::kModel);
    ZHMlSegNetwork net;
    SmallFace face{{96, 76, 5, 5}};

    EXPECT_EQ(net.analyzeCladding(ZH_FIBER_SINGLE, nullptr, face.out.list), ZH_ANALYSER_BAD_ARGUMENT);
    // 2.5 px from the only cladding: no parent, nothing made.
    EXPECT_EQ(face.analyse(net, 102.5f, 80), ZH_ANALYSER_NOTHING_FOUND);
    EXPECT_EQ(face.analyse(net, 100, 82.5f), ZH_ANALYSER_NOTHING_FOUND);
    for (float d : {0.0f, -5.0f, NAN}) {
        face.settings.claddingDiameterUm = d;
        EXPECT_EQ(face.analyse(net, 100, 80), ZH_ANALYSER_BAD_ARGUMENT) << d;
    }
    EXPECT_TRUE(face.particles().empty());

    // A cladding of less than 10 um has no inner disc: nothing to judge.
    face.settings.claddingDiameterUm = 8;
    EXPECT_EQ(face.analyse(net, 100, 80), 0);
    EXPECT_TRUE(face.particles().empty());
    // A cladding larger than the window is cut by it.
    face.settings.claddingDiameterUm = 1e9f;
    EXPECT_EQ(face.analyse(net, 100, 80), 0);
    EXPECT_EQ(face.particles().size(), 1u);
}

TEST(SegNetwork, ModelsThatCannotRunGiveSeven)
{
    struct Case {
        const char* model; // empty: none installed
        bool exceptionAtLoad;
        bool exceptionAtRun;
    } cases[] = {
        {"", true, false},
        {"seg-small-output", false, false},
        {"seg-run-error", false, true},
        {"axes", true, false}, // a localisation model
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        std::filesystem::remove(ZHMlSegNetwork::kModel);
        if (*c.model)
            installModel(knownModel(c.model), ZHMlSegNetwork::kModel);
        testing::internal::CaptureStdout();
        ZHMlSegNetwork net;
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind("Exception ", 0) == 0, c.exceptionAtLoad) << out;

        SmallFace face{{96, 76, 5, 5}};
        testing::internal::CaptureStdout();
        EXPECT_EQ(face.analyse(net, 100, 80), ZH_ANALYSER_NO_PARTICLE);
        out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind("Exception ", 0) == 0, c.exceptionAtRun) << out;
        EXPECT_TRUE(face.particles().empty());
        EXPECT_FALSE(net.model().holdsTensors());
    }
}

TEST(SegNetwork, CancelStopsReportingAfterTheRecordInHand)
{
    installModel(knownModel("seg-constant"), ZHMlSegNetwork::kModel);
    ZHMlSegNetwork net;
    SmallFace face{{92, 72, 4, 4}, {104, 84, 4, 4}};
    ASSERT_EQ(face.analyse(net, 100, 80), 0);
    EXPECT_EQ(face.particles().size(), 2u);

    SmallFace again{{92, 72, 4, 4}, {104, 84, 4, 4}};
    net.setCancelled(true);
    ASSERT_EQ(again.analyse(net, 100, 80), 0);
    EXPECT_EQ(again.particles().size(), 1u);
    EXPECT_TRUE(net.inputBuffer().empty());
}

// The project's reconstruction model on rendered end faces: a clean fibre
// (cladding, core, rim) gives nothing; dirt and chips anywhere in the
// cladding, the core included, are found where they are, with about the
// pixels that the spot changes by more than the threshold.
TEST(SegModel, FindsTheDefectsOfARenderedFibreAndNothingElse)
{
    installModel(engineModel(ZHMlSegNetwork::kModel), ZHMlSegNetwork::kModel, true);
    ZHMlSegNetwork net;
    ASSERT_TRUE(net.model().loaded());
    ASSERT_EQ(net.windowWidth(), 320);

    struct Spot {
        double dxUm, dyUm, diameterUm, grey;
        int type;
    };
    struct Case {
        const char* name;
        float offset; // of the analysis centre from the fibre's, pixels
        std::vector<Spot> spots;
    } cases[] = {
        {"clean", 0.0f, {}},
        {"clean, centre 0.7 px off", 0.7f, {}},
        {"dirt and a chip", 0.3f, {{25, -18, 5, 40, 0}, {-30, 30, 4, 140, 1}}},
        {"dirt on the core", 0.0f, {{0.5, 0.5, 5, 50, 0}}},
        {"dirt over the core's edge", 0.0f, {{4, 1, 3, 60, 0}}},
        {"dirt near the rim", 0.0f, {{0, -50, 4, 40, 0}}},
        {"large faint dirt", 0.0f, {{-20, -20, 15, 70, 0}}},
    };
    const double x = 400.4, y = 350.6;
    const float limit = 0.04f * 255; // the threshold at sensitivity 0.5
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zh::sim::Scene scene = oneFibre(800, 700, 450, x, y);
        GreyImage clean(scene);
        for (const Spot& s : c.spots)
            scene.particles.push_back({x + scene.umToPx(s.dxUm), y + scene.umToPx(s.dyUm), s.diameterUm, s.grey});
        GreyImage img(scene);
        OwnedList out;
        out.list.push_back(&makeCladding(static_cast<float>(x), static_cast<float>(y))->head);
        const ZH_AnalysisSettings settings =
            defaultSettings(static_cast<float>(x) + c.offset, static_cast<float>(y) - c.offset);
        ASSERT_EQ(net.setImageData(img.image), 0);
        ASSERT_EQ(net.analyzeCladding(ZH_FIBER_SINGLE, &settings, out.list), 0);

        const auto particles = recordsOf<ZH_Particle>(out.list, ZH_FEATURE_PARTICLE);
        ASSERT_EQ(particles.size(), c.spots.size());
        for (const Spot& s : c.spots) {
            const double sx = x + scene.umToPx(s.dxUm), sy = y + scene.umToPx(s.dyUm);
            const ZH_Particle* found = nullptr;
            for (const ZH_Particle* p : particles)
                if (std::hypot(p->circleX - sx, p->circleY - sy) < 1.0)
                    found = p;
            ASSERT_NE(found, nullptr) << s.dxUm << ", " << s.dyUm;
            EXPECT_EQ(found->Type, s.type);
            // The pixels the spot moved by more than the threshold.
            int changed = 0;
            const int reach = static_cast<int>(scene.umToPx(s.diameterUm));
            for (int v = static_cast<int>(sy) - reach; v <= static_cast<int>(sy) + reach; ++v)
                for (int u = static_cast<int>(sx) - reach; u <= static_cast<int>(sx) + reach; ++u)
                    if (std::abs(img.mat().at<uint8_t>(v, u) - clean.mat().at<uint8_t>(v, u)) > limit)
                        ++changed;
            EXPECT_NEAR(found->pointCount, changed, changed * 0.15);
            EXPECT_NEAR(found->DiameterUM, s.diameterUm, 1.5);
        }
    }
}
