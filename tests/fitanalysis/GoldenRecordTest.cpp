// Every field of every record the fit analyser reports, over a table of
// rendered scenes, against the records kept in golden-records.txt: work on
// the speed of the passes must leave the results as they are. After a change
// that is meant to change results, ZH_WRITE_GOLDEN=<file> writes the new
// records there for review.
#include "AnalysisFixtures.h"
#include "FitAnalyse.h"
#include "FitParticlePass.h"
#include "ZHFitAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Nine significant digits are enough to tell any two different finite floats apart, so a change in
// the last bit of a field changes the text: 0.1f prints as 0.100000001.
std::string f(float v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// The type in the header decides which record the pointer is read as. Ids stay out of the text, so
// records made in separate runs can be compared; analyseScene puts the parent in front.
std::string describe(const ZH_FeatureHead* r)
{
    std::ostringstream o;
    switch (r->featureType) {
    case ZH_FEATURE_CLADDING: {
        const auto* c = reinterpret_cast<const ZH_Cladding*>(r);
        o << "cladding " << f(c->centerX) << ' ' << f(c->centerY) << ' ' << f(c->diameterPix) << ' '
          << f(c->diameterUm) << ' ' << c->reserved << ' ' << c->indexX << ' ' << c->indexY;
        break;
    }
    case ZH_FEATURE_PARTICLE: {
        const auto* p = reinterpret_cast<const ZH_Particle*>(r);
        // Folds x, y and value of the pixels into one number, wrapping at 64 bits. It depends on
        // the order of the points, so the same pixels listed in another order show as a difference
        // too.
        uint64_t hash = 1469598103934665603ull;
        for (int i = 0; i < p->pointCount; ++i)
            for (uint32_t v : {uint32_t(p->points[i].x), uint32_t(p->points[i].y), p->points[i].value})
                hash = (hash ^ v) * 1099511628211ull;
        o << "particle " << p->Type << ' ' << p->Passes << ' ' << f(p->XCentroidUM) << ' ' << f(p->YCentroidUM) << ' '
          << f(p->circleX) << ' ' << f(p->circleY) << ' ' << f(p->MinRadiusUM) << ' ' << f(p->MaxRadiusUM) << ' '
          << f(p->DiameterUM) << ' ' << f(p->diameterPix) << ' ' << f(p->AreaUM2) << ' ' << f(p->AspectRatio) << ' '
          << f(p->MaxContrast) << ' ' << p->pointCount << ' ' << std::hex << hash << std::dec;
        break;
    }
    case ZH_FEATURE_SCRATCH: {
        const auto* s = reinterpret_cast<const ZH_Scratch*>(r);
        o << "scratch " << s->Polarity << ' ' << s->Passes << ' ' << f(s->MinRadiusUM) << ' ' << f(s->MaxRadiusUM)
          << ' ' << f(s->X1UM) << ' ' << f(s->Y1UM) << ' ' << f(s->X2UM) << ' ' << f(s->Y2UM) << ' ' << f(s->beginX)
          << ' ' << f(s->beginY) << ' ' << f(s->endX) << ' ' << f(s->endY) << ' ' << f(s->LengthUM) << ' '
          << f(s->WidthUM) << ' ' << f(s->widthPix) << ' ' << f(s->Quality) << ' ' << s->IntersectsCore << ' '
          << s->Zones;
        break;
    }
    default:
        o << "type " << r->featureType;
    }
    // The parent: the index of the cladding, by its id.
    return o.str();
}

// The name heads the scene's records and appears in failure messages. A fibreType of 2 makes the
// tests ask findHoles for 24 claddings, any other value for one.
struct GoldenScene {
    const char* name;
    zh::sim::Scene scene;
    int fibreType;
};

// Works on its own copy of the scene. The centre is in pixels but offsets are in micrometres, so
// the defects keep their places on the fibre at any image scale.
zh::sim::Scene withDefects(zh::sim::Scene s, double cx, double cy)
{
    auto px = [&](double um) { return s.umToPx(um); };
    s.particles.push_back({cx + px(20), cy - px(15), 6.0, 40});
    s.particles.push_back({cx - px(30), cy + px(10), 4.0, 170, 2.0, 30});
    s.particles.push_back({cx + px(5), cy + px(35), 12.0, 60, 1.5, 100});
    s.particles.push_back({cx + px(90), cy - px(10), 10.0, 40});  // on the ferrule
    s.particles.push_back({cx - px(62), cy, 8.0, 40});            // on the cladding edge
    s.scratches.push_back({cx - px(40), cy - px(30), cx + px(10), cy - px(5), 3.0, 150});
    s.scratches.push_back({cx - px(20), cy + px(45), cx + px(35), cy + px(20), 4.0, 45});
    return s;
}

// The kept file is compared line by line, so the order here is part of the result: a scene
// inserted in the middle shifts the lines of those after it.
std::vector<GoldenScene> scenes()
{
    std::vector<GoldenScene> out;
    {
        zh::sim::Scene s = endFace(800, 600, 450.0);
        addFibre(s, 401.3, 298.6);
        out.push_back({"single 450 nm", withDefects(s, 401.3, 298.6), 1});
    }
    {
        zh::sim::Scene s = endFace(400, 300, 2250.0);
        addFibre(s, 190.7, 152.2);
        out.push_back({"single 2250 nm", withDefects(s, 190.7, 152.2), 1});
    }
    {
        zh::sim::Scene s = endFace(800, 600, 450.0);
        addFibre(s, 399.5, 301.5);
        // A fixed seed and plain 32-bit wrapping arithmetic give the same specks on each run. The
        // top 24 bits become a number from 0 up to but not including 1: the first state is
        // 87628868, which gives 342300 / 16777216, about 0.0204.
        uint32_t state = 12345;
        auto next = [&state] {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) / 16777216.0;
        };
        for (int i = 0; i < 150; ++i) {
            // Angle first, then distance (5 to 55 um from the centre), then size: three draws a
            // speck. Another order or an extra draw would move the specks that follow.
            const double a = next() * 6.2831853, r = 5 + next() * 50;
            s.particles.push_back({399.5 + s.umToPx(r * std::cos(a)), 301.5 + s.umToPx(r * std::sin(a)),
                                   2.0 + next() * 2.0, 35});
        }
        out.push_back({"specks", s, 1});
    }
    {
        zh::sim::Scene s = endFace(1200, 1500, 2000.0);
        // Two columns of twelve make the 24 claddings asked for. The small drift of 0.3 px a row
        // and 0.2 px a column puts the centres at differing fractions of a pixel.
        for (int g = 0; g < 2; ++g)
            for (int k = 0; k < 12; ++k)
                addFibre(s, 600.0 + (g == 0 ? -125.0 : 125.0) + 0.3 * k, 62.5 + 125.0 * k + 0.2 * g);
        // The defects sit on the second fibre of the left column (62.5 + 125 = 187.5) and the
        // seventh of the right one (62.5 + 750 = 812.5).
        s.particles.push_back({475.0 + s.umToPx(20), 187.5, 12.0, 40});
        s.particles.push_back({725.6 - s.umToPx(25), 812.5 + s.umToPx(10), 10.0, 180});
        out.push_back({"array", s, 2});
    }
    return out;
}

// The records of one scene: find, then the ferrule pass and the cladding
// pass (scratches, dark ones too) of every cladding found.
std::string analyseScene(const GoldenScene& g)
{
    // Declared before the analyser and so destroyed after it: the pixels outlive it whether or not
    // it keeps a pointer to them.
    const std::vector<uint8_t> px = zh::sim::render(g.scene);
    ZHFitAnalysis a(g.scene.width * g.scene.height);
    std::ostringstream o;
    o << "scene " << g.name << '\n';
    // A refused image becomes a line of the text, so it shows as a difference from the kept
    // records while the other scenes still run.
    if (a.setImageData({float(g.scene.nmPerPixel), g.scene.width, g.scene.height, 8, const_cast<uint8_t*>(px.data())}) != 0)
        return o.str() + "refused\n";
    ResultList list;
    ZH_AnalysisSettings s = defaultSettings(0, 0);
    o << "find " << a.findHoles(g.fibreType, &s, list, g.fibreType == 2 ? 24 : 1) << '\n';
    // Gathered before the passes below add to the list. These pointers are read again when parents
    // are matched, so the records must not be freed earlier.
    std::vector<const ZH_Cladding*> claddings;
    for (ZH_FeatureHead* r : list)
        if (r->featureType == ZH_FEATURE_CLADDING)
            claddings.push_back(reinterpret_cast<const ZH_Cladding*>(r));
    for (const ZH_Cladding* c : claddings) {
        ZH_AnalysisSettings run = defaultSettings(c->centerX, c->centerY);
        run.darkScratchDetection = 1;
        // Operands of << are evaluated from left to right since C++17, so the ferrule pass runs
        // before the cladding pass on the same list.
        o << "ferrule " << a.analyzeFerrule(g.fibreType, &run, list) << " cladding "
          << a.analyzeCladding(g.fibreType, &run, list) << '\n';
    }
    for (const ZH_FeatureHead* r : list) {
        // Stays -1 for a record whose parent id matches no cladding found; a 2 means the third
        // cladding in the order of the list.
        int parent = -1;
        for (size_t i = 0; i < claddings.size(); ++i)
            if (std::memcmp(r->parentId, claddings[i]->head.featureId, ZH_FEATURE_ID_LEN) == 0)
                parent = static_cast<int>(i);
        o << parent << ' ' << describe(r) << '\n';
    }
    for (ZH_FeatureHead* r : list)
        zh::engine::freeRecord(r);
    return o.str();
}

TEST(GoldenRecords, EveryFieldAsKept)
{
    std::string all;
    for (const GoldenScene& g : scenes())
        all += analyseScene(g);
    // The temporary stream is closed at the end of this statement, before the kept file is opened.
    // The comparison still runs, so writing to another file does not silence the differences.
    if (const char* out = std::getenv("ZH_WRITE_GOLDEN"))
        std::ofstream(out, std::ios::binary) << all;
    std::ifstream in(ZH_GOLDEN_FILE, std::ios::binary);
    ASSERT_TRUE(in) << ZH_GOLDEN_FILE;
    std::stringstream kept;
    kept << in.rdbuf();
    // Line by line, so that a difference shows where it is.
    std::istringstream a(all), b(kept.str());
    std::string la, lb;
    int line = 0, differences = 0;
    while (true) {
        // Both reads happen on each turn, which keeps the two texts in step; the loop ends when
        // both have run out.
        const bool ga = static_cast<bool>(std::getline(a, la)), gb = static_cast<bool>(std::getline(b, lb));
        ++line;
        if (!ga && !gb)
            break;
        // Counts all differing lines but prints the first ten: with 25 of them there are ten
        // messages, and the final check reports 25.
        if (la != lb && ++differences <= 10)
            ADD_FAILURE() << "line " << line << "\n  now:  " << (ga ? la : "(none)") << "\n  kept: " << (gb ? lb : "(none)");
    }
    EXPECT_EQ(differences, 0);
}

} // namespace

// A worker loads only the part of its crop that the cladding pass reads:
// over a plane that holds another image, its records are those of the whole
// crop loaded, for every cladding of the scenes above and a fibre with a
// large core (whose discs the pass measures).
TEST(GoldenRecords, APartOfTheCropLoadedForOneCladdingGivesTheSameRecords)
{
    std::vector<GoldenScene> all = scenes();
    {
        zh::sim::Scene s = endFace(800, 600, 450.0);
        addFibre(s, 402.2, 297.4);
        s.fibres.back().coreUm = 50.0;
        s.fibres.back().coreGrey = 230;
        all.push_back({"large core", withDefects(s, 402.2, 297.4), 1});
    }
    int partial = 0;
    for (const GoldenScene& g : all) {
        const std::vector<uint8_t> px = zh::sim::render(g.scene);
        std::vector<uint8_t> other(px.size());
        // A fixed pattern unlike the rendered scene: the first bytes are 0, 187 and 119.
        for (size_t i = 0; i < other.size(); ++i)
            other[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
        const ZH_Image image{float(g.scene.nmPerPixel), g.scene.width, g.scene.height, 8,
                             const_cast<uint8_t*>(px.data())};
        const ZH_Image noise{image.nmPerPixel, image.width, image.height, 8, other.data()};
        ZHFitAnalysis finder(g.scene.width * g.scene.height);
        ASSERT_EQ(finder.setImageData(image), 0);
        ResultList found;
        ZH_AnalysisSettings s = defaultSettings(0, 0);
        finder.findHoles(g.fibreType, &s, found, g.fibreType == 2 ? 24 : 1);
        for (const ZH_FeatureHead* r : found) {
            if (r->featureType != ZH_FEATURE_CLADDING)
                continue;
            const auto* c = reinterpret_cast<const ZH_Cladding*>(r);
            // The half-size limit of 319 keeps the crop within 638 by 638, which fits the 640 by
            // 640 analyser below. A centre of 401.3, 298.6 with a diameter of 277.78 gives r0 =
            // 277 and a crop of 554 by 554 at 124, 21.
            const int r0 = static_cast<int>(std::min(c->diameterPix, 319.0f));
            const int x = std::max(static_cast<int>(c->centerX) - r0, 0), y = std::max(static_cast<int>(c->centerY) - r0, 0);
            const int w = std::min(2 * r0, g.scene.width - x), h = std::min(2 * r0, g.scene.height - y);
            // The centre moves into crop coordinates: 401.3 - 124 = 277.3.
            ZH_AnalysisSettings run = defaultSettings(c->centerX - x, c->centerY - y);
            run.darkScratchDetection = 1;
            std::string records[2];
            // Round 0 loads the whole crop, round 1 the part. A new analyser for each keeps state
            // from passing between them.
            for (int k = 0; k < 2; ++k) {
                ZHFitAnalysis a(640 * 640);
                // The noise goes in first, so pixels that the partial load skips hold wrong
                // values; a pass that used them could give different records.
                ASSERT_EQ(a.setImageRegion(noise, x, y, w, h), 0);
                ASSERT_EQ(k ? a.setImageRegionFor(image, x, y, w, h, g.fibreType, run)
                            : a.setImageRegion(image, x, y, w, h),
                          0);
                // Stands in the list for the cladding the finder reported, at the centre given in
                // the settings. It is described and freed with the others.
                ZH_Cladding* own = zh::engine::newCladding();
                own->centerX = run.centerX;
                own->centerY = run.centerY;
                ResultList list{&own->head};
                a.analyzeCladding(g.fibreType, &run, list);
                for (const ZH_FeatureHead* rec : list)
                    records[k] += describe(rec) + '\n';
                for (ZH_FeatureHead* rec : list)
                    zh::engine::freeRecord(rec);
            }
            EXPECT_EQ(records[0], records[1]) << g.name << " at " << c->centerX << ", " << c->centerY;
            FitRect part{};
            // Adds one when a box is returned and it is smaller than the crop; part is read only
            // after the call has succeeded.
            partial += fitCladdingPassImageBox(w, h, image.nmPerPixel, fitParamsFromSettings(run, g.fibreType, false),
                                               part) &&
                       (part.x1 - part.x0) * (part.y1 - part.y0) < w * h;
        }
        for (ZH_FeatureHead* r : found)
            zh::engine::freeRecord(r);
    }
    // Without this the test could pass with no crop loaded in part, comparing whole loads with
    // whole loads.
    EXPECT_GT(partial, 3);
}
