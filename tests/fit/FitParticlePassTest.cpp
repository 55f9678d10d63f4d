#include "EngineLastError.h"
#include "FitAnalyse.h"
#include "FitCladdingSearch.h"
#include "FitParticlePass.h"
#include "FitPlaneFilters.h"
#include "FitTestSupport.h"
#include "FitThresholds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr double kNm = 450.0;
constexpr double kCx = 400.3, kCy = 300.6;

// A scene with one fibre at (kCx, kCy) and dark or bright spots given in
// micrometres from its centre.
struct Spot {
    double dxUm, dyUm, diameterUm, grey;
};

zh::sim::Scene faceWith(std::initializer_list<Spot> spots, int width = 800, int height = 600)
{
    zh::sim::Scene scene = endFace(width, height, kNm);
    addFibre(scene, kCx, kCy);
    for (const Spot& s : spots)
        scene.particles.push_back({kCx + scene.umToPx(s.dxUm), kCy + scene.umToPx(s.dyUm), s.diameterUm, s.grey});
    return scene;
}

FitParams claddingParams(const ZH_Cladding* c) { return defaultFitParams(c->centerX, c->centerY); }

// Locates the cladding (listed as the particles' parent), then runs one
// cladding or ferrule pass.
struct Analysis {
    TestOwner owner;
    ContextPtr context;
    ZH_Cladding* cladding = nullptr;
    std::vector<int32_t> labels;
    FitSummary summary{};
    int result = 99;

    explicit Analysis(const zh::sim::Scene& scene, bool ferrule = false, bool cancel = false,
                      ZH_ResultCallback callback = nullptr)
    {
        owner.setCallback(callback);
        context = loadScene(scene, owner, std::max(scene.width * scene.height, 4 * 76800));
        FitCircle out[kFitMaxCladdings];
        const int t = static_cast<int>(static_cast<float>(fitDefectThreshold(0.5f, 128)) * 1.5f);
        if (!context || fitFindCladdings(context.get(), t, 1, 125000, 1, out) != 0)
            return;
        cladding = owner.records<ZH_Cladding>(ZH_FEATURE_CLADDING).at(0);
        labels.assign(static_cast<size_t>(scene.width) * scene.height, -7);
        FitParams params = claddingParams(cladding);
        params.ferrulePass = ferrule ? 1 : 0;
        if (ferrule)
            context->defects->reset();
        owner.setCancelled(cancel);
        zh::engine::beginCallErrors();
        result = fitAnalyse(context.get(), &params, &summary, labels.data());
    }
    std::vector<ZH_Particle*> particles() const { return owner.records<ZH_Particle>(ZH_FEATURE_PARTICLE); }
};

TEST(FitParticlePass, DarkSpotInTheCladdingGivesOneParticle)
{
    const double dx = 20.0 * std::cos(0.5), dy = 20.0 * std::sin(0.5);
    zh::sim::Scene scene = faceWith({{dx, dy, 8.0, 30}});
    Analysis a(scene);
    ASSERT_NE(a.cladding, nullptr);
    EXPECT_EQ(a.result, 0);
    auto particles = a.particles();
    ASSERT_EQ(particles.size(), 1u);
    const ZH_Particle* p = particles[0];
    EXPECT_EQ(p->Type, 0);
    EXPECT_EQ(p->Passes, -1);
    EXPECT_NEAR(p->DiameterUM, 8.0, 1.0);
    // Centroid relative to the true fibre centre.
    const double ox = (a.cladding->centerX - kCx) * kNm / 1000.0, oy = (a.cladding->centerY - kCy) * kNm / 1000.0;
    EXPECT_NEAR(p->XCentroidUM + ox, dx, 0.5);
    EXPECT_NEAR(p->YCentroidUM + oy, dy, 0.5);
    EXPECT_NEAR(p->MinRadiusUM, 16.0, 1.0);
    EXPECT_NEAR(p->MaxRadiusUM, 24.0, 1.0);
    EXPECT_NEAR(p->AspectRatio, 1.0, 0.2);
    EXPECT_NEAR(p->AreaUM2, M_PI * 16.0, 8.0);
    EXPECT_NEAR(p->circleX, kCx + scene.umToPx(dx), 1.5);
    EXPECT_EQ(std::string(p->head.parentId, 12), std::string(a.cladding->head.featureId, 12));
    const double discPixels = M_PI * std::pow(scene.umToPx(4.0), 2);
    EXPECT_NEAR(p->pointCount, discPixels, 0.25 * discPixels);
    EXPECT_GT(p->MaxContrast, 30.0f);
    EXPECT_EQ(a.context->defects->count, 3);
    EXPECT_EQ(a.context->defects->particleCount, 1);
    EXPECT_EQ(a.summary.defectCount, 3);
    EXPECT_EQ(zh::engine::lastCallError(), 0);

    // The spot's inside carries its label; the outline's mark arrives as 0.
    int inside = 0;
    for (int i = 0; i < p->pointCount; ++i)
        inside += a.labels[p->points[i].y * scene.width + p->points[i].x] == 2;
    EXPECT_GT(inside, p->pointCount / 2);
    for (int32_t v : a.labels)
        ASSERT_TRUE(v == 0 || v == 1 || v == 2) << v; // free, wall ring, the particle
}

TEST(FitParticlePass, CasesOnTheEndFace)
{
    struct Case {
        const char* what;
        zh::sim::Scene scene;
        bool ferrule;
        size_t particles;
        int type;
    } cases[] = {
        {"dark disc of core size on the core", faceWith({{0, 0, 9.0, 30}}), false, 0, 0},
        {"the same disc off the core", faceWith({{15, -6, 9.0, 30}}), false, 1, 0},
        {"small bright spot on the centre", faceWith({{2, 1, 4.0, 200}}), false, 0, 0},
        {"small bright spot in the cladding", faceWith({{-30, 18, 4.0, 200}}), false, 1, 1},
        // Bright regions wider than 20 um (and up to 0.7 of the cladding)
        // are the fibre's own lit areas, not particles.
        {"bright spot of 18 um in the cladding", faceWith({{-28, 20, 18.0, 200}}), false, 1, 1},
        {"bright spot of 22 um in the cladding", faceWith({{-28, 20, 22.0, 200}}), false, 0, 0},
        {"faint spot below the edge threshold", faceWith({{25, 25, 8, 80}}), false, 0, 0},
        {"dirt on the ferrule", faceWith({{-90 * 0.6, 90 * 0.8, 10.0, 40}}, 900, 700), true, 1, 0},
        {"cladding dirt is not the ferrule's", faceWith({{20, 20, 8.0, 30}}, 900, 700), true, 0, 0},
    };
    for (const Case& c : cases) {
        Analysis a(c.scene, c.ferrule);
        ASSERT_NE(a.cladding, nullptr) << c.what;
        auto particles = a.particles();
        EXPECT_EQ(particles.size(), c.particles) << c.what;
        if (particles.size() == 1) {
            EXPECT_EQ(particles[0]->Type, c.type) << c.what;
        }
    }
}

TEST(FitParticlePass, OutlineTooShortIsDroppedAndNotTracedAgain)
{
    // A tiny cladding (8 um at 1 um per pixel): the wall ring starts two
    // pixels from the centre. A strong three-pixel edge beside the centre
    // runs into the ring at once in both directions.
    ContextPtr c(fitCreateContext(40 * 40));
    std::vector<uint8_t> flat(40 * 40, 90);
    FitPlane head{40, 40, 1000.0f, -1};
    ASSERT_EQ(fitLoadImage(c.get(), &head, flat.data()), 1);
    FitPlane** p = c->planes;
    ASSERT_EQ(fitGradient(p[0], c.get(), 3, true), 0);
    p[6]->takeHead(*p[5]);
    std::fill(p[6]->pixels(), p[6]->pixels() + 1600, 0);
    const int segment[3] = {19 * 40 + 21, 20 * 40 + 21, 21 * 40 + 21};
    for (int q : segment) {
        p[4]->pixels()[q] = 5;
        p[5]->pixels()[q] = 200;
        p[6]->pixels()[q] = 5;
    }
    c->defects->reset();
    ASSERT_EQ(fitFindParticles(c.get(), defaultFitParams(20.0f, 20.0f), {0, 8000, 20000}, {true, false, false}),
              0);
    EXPECT_EQ(c->defects->count, 2);
    for (int q : segment) {
        EXPECT_EQ(p[9]->pixels()[q], 0) << q;
        EXPECT_EQ(p[6]->pixels()[q], 0) << q;
    }
}

std::vector<ZH_FeatureHead*> g_delivered;
void collect(ZH_FeatureHead** records, uint32_t count) { g_delivered.insert(g_delivered.end(), records, records + count); }

TEST(FitParticlePass, SwallowedParticleIsReportedOnce)
{
    // A dark bay from the top of the cladding edge holds a darker dot that
    // is traced first; the bay's fill takes it over.
    zh::sim::Scene scene = faceWith({{0, -62.5, 50.0, 40}, {0, -55.5, 4.0, 0}});
    g_delivered.clear();
    Analysis a(scene, false, false, collect);
    ASSERT_NE(a.cladding, nullptr);
    a.owner.flushBatch();
    auto particles = a.particles();
    ASSERT_EQ(particles.size(), 1u);
    ASSERT_EQ(g_delivered.size(), 2u); // the cladding, then one batch of one particle
    EXPECT_EQ(g_delivered[1], &particles[0]->head);
    EXPECT_GT(particles[0]->DiameterUM, 20.0f);
    EXPECT_EQ(a.context->defects->count, 3);
    EXPECT_EQ(a.context->defects->particleCount, 1);
}

TEST(FitParticlePass, RefusedReportStopsThePass)
{
    zh::sim::Scene scene = faceWith({{20, 0, 8.0, 30}, {-20, 25, 8.0, 30}});
    Analysis all(scene);
    ASSERT_EQ(all.particles().size(), 2u);
    Analysis cancelled(scene, false, true);
    ASSERT_NE(cancelled.cladding, nullptr);
    EXPECT_EQ(cancelled.particles().size(), 1u);
}

TEST(FitParticlePass, LostRecordsAreNotedNotDroppedSilently)
{
    zh::sim::Scene scene = faceWith({{20, 0, 8.0, 30}});
    // No cladding listed at the analysis centre: stored, not reported.
    {
        Analysis a(scene);
        ASSERT_NE(a.cladding, nullptr);
        FitParams params = claddingParams(a.cladding);
        params.centerX += 3.0f;
        a.context->defects->reset();
        for (ZH_FeatureHead* r : a.owner.list)
            if (r->featureType == ZH_FEATURE_PARTICLE)
                zh::engine::freeRecord(r);
        a.owner.list.resize(1);
        zh::engine::beginCallErrors();
        fitAnalyse(a.context.get(), &params, &a.summary, a.labels.data());
        EXPECT_EQ(a.particles().size(), 0u);
        EXPECT_EQ(a.context->defects->count, 3);
        EXPECT_EQ(zh::engine::lastCallError(), ZH_ANALYSER_NOTHING_FOUND);
    }
    // A full table: neither reported nor stored.
    {
        Analysis a(scene);
        FitParams params = claddingParams(a.cladding);
        for (ZH_FeatureHead* r : a.owner.list)
            if (r->featureType == ZH_FEATURE_PARTICLE)
                zh::engine::freeRecord(r);
        a.owner.list.resize(1);
        a.context->defects->count = kFitDefectCapacity;
        zh::engine::beginCallErrors();
        fitAnalyse(a.context.get(), &params, &a.summary, a.labels.data());
        EXPECT_EQ(a.particles().size(), 0u);
        EXPECT_EQ(a.context->defects->count, kFitDefectCapacity);
        EXPECT_EQ(zh::engine::lastCallError(), ZH_ANALYSER_BAD_ARGUMENT);
    }
}

TEST(FitParticlePass, CoreSaturationAndDiscMeans)
{
    std::vector<int32_t> memory(4 + 100 * 80, 100);
    FitPlane* plane = reinterpret_cast<FitPlane*>(memory.data());
    *plane = {100, 80, 1000.0f, -1};
    for (int y = 0; y < 80; ++y)
        for (int x = 50; x < 100; ++x)
            plane->pixels()[y * 100 + x] = 255;
    // A 20 um core disc centred on the boundary: half of it saturated.
    EXPECT_NEAR(fitCoreSaturation(plane, 20000, 50.0f, 40.0f), 50.0f, 5.0f);
    EXPECT_FLOAT_EQ(fitCoreSaturation(plane, 20000, 5.0f, 40.0f), 0.0f); // past the edge
    EXPECT_EQ(fitDiscMean(plane, 20000, 20.0f, 40.0f), 100);
    EXPECT_EQ(fitDiscMean(plane, 20000, 95.0f, 40.0f), 0);
}

} // namespace

// The cladding pass derives its edges, zones and labels only within the
// boundary ring's box, on the grounds that no trace, fill or look-up of the
// pass crosses the ring's walls. Planes filled beforehand with strong edges
// in the cladding zone, free of labels, must then change no record and no
// label against planes derived over the whole image first: spots inside,
// across and outside the ring, light and dark scratches running far beyond
// the cladding, a bright patch beside it; at both scales.
TEST(FitParticlePass, CladdingPassReadsOnlyWithinTheBoundaryRing)
{
    for (double nm : {450.0, 2250.0}) {
        const int w = nm < 1000 ? 800 : 400, h = nm < 1000 ? 600 : 300;
        const double cx = w * 0.5 + 0.3, cy = h * 0.5 + 0.6;
        zh::sim::Scene scene = endFace(w, h, nm);
        addFibre(scene, cx, cy);
        auto at = [&](double um) { return scene.umToPx(um); };
        for (const Spot& s : std::initializer_list<Spot>{
                 {20, 10, 8, 30}, {-58, 30, 14, 20}, {0, 64, 10, 240}, {75, -20, 12, 25}, {-80, -70, 30, 250}})
            scene.particles.push_back(
                {cx + at(s.dxUm), cy + at(s.dyUm), s.diameterUm * (nm < 1000 ? 1.0 : 2.0), s.grey});
        scene.scratches.push_back({cx - at(110), cy - at(40), cx + at(110), cy + at(30), 3.0, 230});
        scene.scratches.push_back({cx - at(30), cy - at(110), cx + at(20), cy + at(110), 2.5, 40});

        std::vector<std::string> runs;
        for (bool poisoned : {false, true}) {
            TestOwner owner;
            ContextPtr context = loadScene(scene, owner, std::max(w * h, 4 * 76800));
            ASSERT_TRUE(context);
            ZH_Cladding* c = zh::engine::newCladding();
            c->centerX = float(cx);
            c->centerY = float(cy);
            owner.list.push_back(&c->head);
            FitParams params = defaultFitParams(c->centerX, c->centerY);
            params.scratchDetection = 1;
            params.darkScratchDetection = 1;
            FitPlane** p = context->planes;
            if (poisoned) {
                for (int k = 1; k <= 9; ++k) {
                    p[k]->takeHead(*p[0]);
                    const int32_t poison = k == 4 || k == 6 ? 5 : k == 8 ? kZoneCladding : k == 9 ? kLabelFree : 900;
                    std::fill_n(p[k]->pixels(), w * h, poison);
                }
            } else {
                ASSERT_EQ(fitGradient(p[0], context.get(), 3, false), 0);
                ASSERT_EQ(fitSuppressNonMaxima(p[5], p[4], p[6], fitCladdingEdgeThreshold(params)), 0);
            }
            std::vector<int32_t> labels(static_cast<size_t>(w) * h);
            FitSummary summary{};
            context->defects->reset();
            ASSERT_EQ(fitAnalyse(context.get(), &params, &summary, labels.data()), 0);
            std::string text;
            for (ZH_FeatureHead* r : owner.list) {
                char line[160];
                if (r->featureType == ZH_FEATURE_PARTICLE) {
                    const auto* q = reinterpret_cast<const ZH_Particle*>(r);
                    std::snprintf(line, sizeof line, "P %d %.3f %.3f %.3f %d\n", q->Type, q->circleX, q->circleY,
                                  q->AreaUM2, q->pointCount);
                } else if (r->featureType == ZH_FEATURE_SCRATCH) {
                    const auto* q = reinterpret_cast<const ZH_Scratch*>(r);
                    std::snprintf(line, sizeof line, "S %d %.3f %.3f %.3f %.3f %.3f\n", q->Polarity, q->beginX,
                                  q->beginY, q->endX, q->endY, q->Quality);
                } else {
                    continue;
                }
                text += line;
            }
            long long labelSum = 0;
            for (size_t i = 0; i < labels.size(); ++i)
                labelSum += static_cast<long long>(labels[i]) * static_cast<long long>(i % 977 + 1);
            runs.push_back(text + std::to_string(summary.defectCount) + " " + std::to_string(labelSum));
        }
        EXPECT_NE(runs[0].find('P'), std::string::npos) << nm;
        if (nm < 1000)
            EXPECT_NE(runs[0].find('S'), std::string::npos);
        EXPECT_EQ(runs[0], runs[1]) << nm << " nm per pixel";
    }
}

// An owner that keeps the span of its labels array clears only that span and
// the pass's box instead of the whole array. Through a sequence of passes on
// one context (confined and not, the cladding moving, a smaller image, a
// ferrule pass) its labels must stay those of a second context whose labels
// are cleared whole every time, and 0 outside the span it is given back.
TEST(FitParticlePass, LabelsKeptWithinTheirSpanMatchThoseClearedWhole)
{
    struct Step {
        int width, height;
        double cx, cy;
        bool ferrule;
    };
    const Step steps[] = {{600, 500, 300.4, 250.2, false}, {600, 500, 190.0, 180.0, false},
                          {300, 300, 150.0, 150.0, false}, {600, 500, 300.0, 250.0, true},
                          {600, 500, 320.0, 262.0, false}, {600, 500, 60.0, 250.0, false},
                          {600, 500, 420.0, 300.0, false}};
    constexpr int kCapacity = 600 * 500;
    TestOwner spanOwner, wholeOwner;
    ContextPtr spanContext(fitCreateContext(kCapacity)), wholeContext(fitCreateContext(kCapacity));
    ASSERT_TRUE(spanContext && wholeContext);
    spanContext->owner = &spanOwner;
    wholeContext->owner = &wholeOwner;
    std::vector<int32_t> spanLabels(kCapacity, 0), wholeLabels(kCapacity, 0);
    FitLabelSpan span{0, 0};
    for (const Step& step : steps) {
        zh::sim::Scene scene = endFace(step.width, step.height, 450.0);
        addFibre(scene, step.cx, step.cy);
        for (int k = 0; k < 5; ++k)
            scene.particles.push_back({step.cx + scene.umToPx(-50 + 25 * k), step.cy + scene.umToPx(30 - 12 * k),
                                       4.0 + 2 * k, k % 2 ? 220.0 : 30.0});
        const std::vector<uint8_t> pixels = zh::sim::render(scene);
        const FitPlane head{step.width, step.height, 450.0f, -1};
        int results[2];
        for (int run = 0; run < 2; ++run) {
            TestOwner& owner = run ? wholeOwner : spanOwner;
            FitContext* context = run ? wholeContext.get() : spanContext.get();
            for (ZH_FeatureHead* r : owner.list)
                zh::engine::freeRecord(r);
            owner.list.clear();
            ASSERT_EQ(fitLoadImage(context, &head, pixels.data()), 1);
            ZH_Cladding* c = zh::engine::newCladding();
            c->centerX = float(step.cx);
            c->centerY = float(step.cy);
            owner.list.push_back(&c->head);
            FitParams params = defaultFitParams(c->centerX, c->centerY);
            params.ferrulePass = step.ferrule ? 1 : 0;
            if (step.ferrule)
                context->defects->reset();
            FitSummary summary{};
            results[run] = run ? fitAnalyse(context, &params, &summary, wholeLabels.data())
                               : fitAnalyse(context, &params, &summary, spanLabels.data(), &span);
        }
        EXPECT_EQ(results[0], results[1]);
        const int count = step.width * step.height;
        int differing = 0, outside = 0, particles = 0;
        for (int i = 0; i < kCapacity; ++i) {
            differing += i < count && spanLabels[i] != wholeLabels[i];
            outside += (i < span.begin || i >= span.end) && spanLabels[i] != 0;
            particles += i < count && wholeLabels[i] > 1;
        }
        EXPECT_EQ(differing, 0) << step.cx << ", " << step.cy << (step.ferrule ? " ferrule" : "");
        EXPECT_EQ(outside, 0) << step.cx << ", " << step.cy;
        if (!step.ferrule) // the spots lie in the cladding, which the ferrule pass leaves alone
            EXPECT_GT(particles, 0) << step.cx << ", " << step.cy;
    }
}

// A single fibre's ferrule pass derives its planes around the fibre (its
// seeds lie in the outer zone) and the rest only when a trace or fill
// reaches beyond: its records, defect table, labels and edge planes are
// those of the pass over whole planes, whether it stays in its box, has to
// derive the rest halfway, or finds no box (a fibre near the border).
TEST(FitParticlePass, FerrulePassAroundTheFibreGivesWhatTheWholePlanesGive)
{
    constexpr int kW = 1600, kH = 1200;
    struct Case {
        const char* what;
        double cx, cy;
        std::vector<zh::sim::SceneParticle> particles;
        std::vector<zh::sim::SceneScratch> scratches;
        bool boxed, completed;
    };
    const double x = 800.4, y = 600.7;
    auto px = [](double um) { return um * 1000.0 / 450.0; };
    const Case cases[] = {
        {"spots in the outer zone", x, y,
         {{x + px(80), y - px(30), 10.0, 40}, {x - px(70), y + px(60), 8.0, 200}, {x + px(5), y + px(100), 14.0, 50}},
         {},
         true,
         false},
        {"a spot across the zone's edge", x, y, {{x + px(122), y + px(8), 44.0, 35}}, {}, true, true},
        {"a dark line from the zone far onto the ferrule", x, y, {},
         {{x + px(90), y - px(20), x + px(330), y - px(160), 6.0, 30}}, true, true},
        {"spots far out on the ferrule only", x, y, {{x + px(200), y, 10.0, 40}, {x - px(250), y - px(40), 12, 200}},
         {}, true, false},
        {"a fibre near the border", 200.2, 600.5, {{200.2 + px(80), 600.5 - px(30), 10.0, 40}}, {}, false, true},
    };
    constexpr int kCapacity = kW * kH;
    for (const Case& k : cases) {
        zh::sim::Scene scene = endFace(kW, kH, 450.0);
        addFibre(scene, k.cx, k.cy);
        scene.particles = k.particles;
        scene.scratches = k.scratches;
        const std::vector<uint8_t> pixels = zh::sim::render(scene);
        const FitPlane head{kW, kH, 450.0f, -1};
        std::vector<uint8_t> noise(pixels.size());
        for (size_t i = 0; i < noise.size(); ++i)
            noise[i] = static_cast<uint8_t>((i * 2654435761u) >> 11);
        TestOwner owners[3];
        ContextPtr contexts[3] = {ContextPtr(fitCreateContext(kCapacity)), ContextPtr(fitCreateContext(kCapacity)),
                                  ContextPtr(fitCreateContext(kCapacity))};
        FitPassPlanes around{}, deferredAround{};
        int results[3];
        // 0: whole planes, 1: around the fibre, 2: the same with the image
        // widened only where the pass reads it, over a plane of noise.
        for (int run = 0; run < 3; ++run) {
            FitContext* c = contexts[run].get();
            ASSERT_NE(c, nullptr);
            c->owner = &owners[run];
            if (run == 2) {
                ASSERT_EQ(fitLoadImage(c, &head, noise.data()), 1);
                ASSERT_EQ(fitLoadImageDeferred(c, &head, pixels.data()), 1);
            } else {
                ASSERT_EQ(fitLoadImage(c, &head, pixels.data()), 1);
            }
            ZH_Cladding* cladding = zh::engine::newCladding();
            cladding->centerX = float(k.cx);
            cladding->centerY = float(k.cy);
            owners[run].list.push_back(&cladding->head);
            FitParams params = defaultFitParams(cladding->centerX, cladding->centerY);
            params.ferrulePass = 1;
            c->defects->reset();
            c->planes[7]->clearHead();
            results[run] = run ? fitAnalyseFerrule(c, params, {9000, 125000, 250000}, run == 1 ? &around : &deferredAround)
                               : fitAnalyseFerrule(c, params, {9000, 125000, 250000});
        }
        SCOPED_TRACE(k.what);
        EXPECT_EQ(results[0], results[1]);
        EXPECT_EQ(results[0], results[2]);
        EXPECT_EQ(around.whole, k.completed);
        EXPECT_EQ(contexts[2]->deferred != nullptr, k.boxed && !k.completed); // widened in part only
        ASSERT_EQ(owners[0].list.size(), owners[2].list.size());
        for (size_t i = 1; i < owners[0].list.size(); ++i) {
            const auto *a = reinterpret_cast<const ZH_Particle*>(owners[0].list[i]),
                       *b = reinterpret_cast<const ZH_Particle*>(owners[2].list[i]);
            EXPECT_EQ(std::memcmp(&a->Type, &b->Type, offsetof(ZH_Particle, reservedId) - offsetof(ZH_Particle, Type)),
                      0);
            ASSERT_EQ(a->pointCount, b->pointCount);
            EXPECT_EQ(std::memcmp(a->points, b->points, sizeof(ZH_Point) * size_t(a->pointCount)), 0);
        }
        const std::vector<ZH_Particle*> whole = owners[0].records<ZH_Particle>(ZH_FEATURE_PARTICLE);
        const std::vector<ZH_Particle*> boxed = owners[1].records<ZH_Particle>(ZH_FEATURE_PARTICLE);
        ASSERT_EQ(whole.size(), boxed.size());
        EXPECT_EQ(owners[0].list.size(), owners[1].list.size());
        for (size_t i = 0; i < whole.size(); ++i) {
            const ZH_Particle *a = whole[i], *b = boxed[i];
            EXPECT_EQ(std::memcmp(&a->Type, &b->Type, offsetof(ZH_Particle, reservedId) - offsetof(ZH_Particle, Type)),
                      0);
            ASSERT_EQ(a->pointCount, b->pointCount);
            EXPECT_EQ(std::memcmp(a->points, b->points, sizeof(ZH_Point) * size_t(a->pointCount)), 0);
        }
        const FitDefectTable *ta = contexts[0]->defects, *tb = contexts[1]->defects;
        ASSERT_EQ(ta->count, tb->count);
        EXPECT_EQ(ta->particleCount, tb->particleCount);
        // Entries 0 and 1 are reserved (only their kind is set).
        EXPECT_EQ(std::memcmp(ta->entries + 2, tb->entries + 2, sizeof(FitDefect) * size_t(ta->count - 2)), 0);
        // Labels and edge planes where the boxed pass derived them; beyond
        // its box every label of the whole pass is free.
        const FitRect all{0, kW, 0, kH};
        const FitRect& in = around.whole || !k.boxed ? all : around.box;
        if (k.boxed) {
            EXPECT_LT(around.box.x1 - around.box.x0, kW / 2);
        }
        int differing = 0, outside = 0, found = 0;
        for (int yy = 0; yy < kH; ++yy)
            for (int xx = 0; xx < kW; ++xx) {
                const size_t i = size_t(yy) * kW + xx;
                const int32_t label = contexts[0]->planes[7]->pixels()[i];
                found += label > 1;
                if (xx >= in.x0 && xx < in.x1 && yy >= in.y0 && yy < in.y1) {
                    for (int plane : {5, 6, 7, 8})
                        differing += contexts[0]->planes[plane]->pixels()[i] !=
                                     contexts[1]->planes[plane]->pixels()[i];
                } else {
                    outside += label != 0;
                }
            }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(outside, 0);
        if (std::string(k.what) != "spots far out on the ferrule only") {
            EXPECT_GT(found, 0) << "no particle labelled";
        }
        for (TestOwner& o : owners) {
            for (ZH_FeatureHead* r : o.list)
                zh::engine::freeRecord(r);
            o.list.clear();
        }
    }
}
