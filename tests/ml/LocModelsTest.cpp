// The engine's own localisation models on rendered end faces: what they
// propose, before any circle fit.
#include "MlTestSupport.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

// A detection in image pixels: centre and sides.
struct Proposal {
    float cx, cy, w, h, score;
};

// Detections arrive in pixels of the network input, so each corner pair becomes a centre and sides
// and is stretched by the size of the canvas, not of the image. No offset is added, so the image
// has to start at the canvas origin. A failed run is recorded without ending the test, and the
// detections are still read.
std::vector<Proposal> propose(ZHMlLocNetwork& net, ZHMlLocNetwork::NetSession& session, const cv::Mat& image)
{
    ZHMlLocNetwork::Canvas canvas;
    const std::vector<float> input = net.prepareInput(image, session.inputSize(), canvas);
    EXPECT_EQ(session.run(input), 0);
    // With a canvas 640 wide and an input 64 wide, one input pixel covers 10 image pixels.
    const float kx = static_cast<float>(canvas.width) / session.inputSize().n1;
    const float ky = static_cast<float>(canvas.height) / session.inputSize().n2;
    std::vector<Proposal> out;
    for (const auto& d : session.getDetections())
        out.push_back({(d.x1 + d.x2) * 0.5f * kx, (d.y1 + d.y2) * 0.5f * ky, (d.x2 - d.x1) * kx, (d.y2 - d.y1) * ky,
                       d.score});
    return out;
}

// The proposals whose sides lie within 10 % of the diameter.
std::vector<Proposal> ofSize(const std::vector<Proposal>& all, double diameter)
{
    // Both sides must pass, and the bounds are strict. For a 700 um hole at 2250 nm, 311 px, sides
    // between 280 and 342 px are kept, far from the 56 px of a cladding.
    std::vector<Proposal> out;
    for (const Proposal& p : all)
        if (std::fabs(p.w - diameter) < 0.1 * diameter && std::fabs(p.h - diameter) < 0.1 * diameter)
            out.push_back(p);
    return out;
}

// True when exactly one proposal lies within tol pixels of (x, y).
bool oneNear(const std::vector<Proposal>& ps, double x, double y, double tol)
{
    // Counting all hits makes a doubled proposal fail just as a missing one does.
    int n = 0;
    for (const Proposal& p : ps)
        n += std::hypot(p.cx - x, p.cy - y) <= tol;
    return n == 1;
}

class LocModels : public ::testing::Test {
protected:
    // The model files are put in place before the network is built. A null refiner is enough
    // because these tests run the sessions directly and ask for no circle fit.
    void SetUp() override
    {
        installModel(engineModel(ZHMlLocNetwork::kHmModel), ZHMlLocNetwork::kHmModel);
        installModel(engineModel(ZHMlLocNetwork::kLmModel), ZHMlLocNetwork::kLmModel);
        net = std::make_unique<ZHMlLocNetwork>(nullptr);
    }
    std::unique_ptr<ZHMlLocNetwork> net;
};

} // namespace

TEST_F(LocModels, HighMagnificationProposesTheOneCladdingDarkOrBright)
{
    struct Case {
        int width, height;
        double ferrule, cladding, core;
    } cases[] = {{2048, 1536, 150, 90, 100}, {2048, 1536, 95, 170, 185}, {3208, 2192, 150, 90, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " cladding grey " << c.cladding);
        // The fibre sits well off the centre of both image sizes, so a proposal that merely
        // guesses the middle fails.
        zh::sim::Scene s = oneFibre(c.width, c.height, 450, 1300, 500);
        s.ferruleGrey = c.ferrule;
        s.fibres[0].claddingGrey = c.cladding;
        s.fibres[0].coreGrey = c.core;
        GreyImage img(s);
        const auto all = propose(*net, net->hmSession(), img.mat());
        ASSERT_FALSE(all.empty());
        const auto claddings = ofSize(all, s.umToPx(125));
        ASSERT_EQ(claddings.size(), 1u);
        EXPECT_TRUE(oneNear(claddings, 1300, 500, 3.0));
        EXPECT_GT(claddings[0].score, 0.5f);
    }
}

TEST_F(LocModels, LowMagnificationProposesHolesAndEveryFibreOfTheRow)
{
    const zh::sim::Scene s = mtFerrule();
    GreyImage img(s);
    const auto all = propose(*net, net->lmSession(), img.mat());
    const auto holes = ofSize(all, s.umToPx(700));
    // The exact count and the one-to-one match below together rule out both stray and missing
    // holes.
    ASSERT_EQ(holes.size(), 2u);
    for (const auto& h : s.holes)
        EXPECT_TRUE(oneNear(holes, h.x, h.y, 3.0)) << h.x;
    const auto claddings = ofSize(all, s.umToPx(125));
    ASSERT_EQ(claddings.size(), 12u);
    for (const auto& f : s.fibres)
        EXPECT_TRUE(oneNear(claddings, f.x, f.y, 3.0)) << f.x;
}

TEST_F(LocModels, ShrunkLowMagnificationImageShowsTheGuideHolesAtCladdingSize)
{
    // Scaled by cladding / pin size, a guide hole looks as large as a cladding.
    const zh::sim::Scene s = mtFerrule();
    GreyImage img(s);
    // 311 px * 0.179 is 56 px, the size of a cladding before shrinking, which is why the filter
    // below uses 125 um at the unshrunk scale. The real claddings drop to about 10 px and fall
    // outside it.
    const double f = 125.0 / 700.0;
    cv::Mat scaled;
    cv::resize(img.mat(), scaled, cv::Size(), f, f, cv::INTER_AREA);
    const auto holes = ofSize(propose(*net, net->hmSession(), scaled), s.umToPx(125));
    ASSERT_EQ(holes.size(), 2u);
    for (const auto& h : s.holes)
        EXPECT_TRUE(oneNear(holes, h.x * f, h.y * f, 2.0)) << h.x;
}
