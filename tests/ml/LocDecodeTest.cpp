// Decoding and suppression of the localisation models' outputs, and the
// network input made from an image.
#include "MlTestSupport.h"

#include <gtest/gtest.h>

using zh::ml::Box;
using zh::ml::Detection;
using zh::ml::suppressOverlaps;

namespace {

ZHMlLocNetwork::NetSession& loadKnown(ZHMlLocNetwork::NetSession& session, const std::string& name)
{
    installModel(knownModel(name), name + ".onnx");
    session.loadModel(name + ".onnx");
    return session;
}

} // namespace

TEST(LocDecode, DetectionsOfKnownOutputs)
{
    struct Case {
        const char* model;
        std::vector<Detection> expected; // in order
    } cases[] = {
        // Objectness times class score must be above 0.2: 1 x 0.2 and 0.5 x 0.4 are not.
        {"score-at-threshold", {{40, 40, 48, 48, 0.2000001f}}},
        // The cell's first centre and size run along y, the second along x.
        {"axes", {{26, 8, 34, 12, 0.75f}}},
        // Any overlap across the two outputs: the better box stays, from either output.
        {"cross-output", {{30, 0, 40, 8, 0.8f}, {9, 9, 20, 20, 0.7f}, {40, 40, 50, 50, 0.5f}}},
        // Equal scores: the box later in the joint list (output 0's kept boxes,
        // then output 1's) comes first.
        {"ties", {{0, 40, 8, 48, 0.6f}, {40, 0, 48, 8, 0.5f}, {0, 0, 8, 8, 0.5f}, {20, 0, 28, 8, 0.5f}}},
        // Within one output only boxes overlapping by more than half go; the
        // joint pass then removes any overlap.
        {"within-output", {{0, 0, 20, 20, 0.9f}, {30, 0, 40, 10, 0.7f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        ZHMlLocNetwork::NetSession session;
        loadKnown(session, c.model);
        ASSERT_EQ(session.run(std::vector<float>(64 * 64 * 3)), 0);
        const std::vector<Detection> got = session.getDetections();
        ASSERT_EQ(got.size(), c.expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(got[i].x1, c.expected[i].x1, 1e-4);
            EXPECT_NEAR(got[i].y1, c.expected[i].y1, 1e-4);
            EXPECT_NEAR(got[i].x2, c.expected[i].x2, 1e-4);
            EXPECT_NEAR(got[i].y2, c.expected[i].y2, 1e-4);
            EXPECT_FLOAT_EQ(got[i].score, c.expected[i].score);
        }
    }
}

TEST(LocDecode, OneOutputKeepsBoxesOverlappingByHalfOrLess)
{
    ZHMlLocNetwork::NetSession session;
    loadKnown(session, "within-output");
    ASSERT_EQ(session.run(std::vector<float>(64 * 64 * 3)), 0);
    const auto d = session.decodeOutput(0);
    ASSERT_EQ(d.boxes.size(), 4u);
    // Boxes are (c1 - s1 / 2, c2 - s2 / 2, ...): y first.
    EXPECT_EQ(d.boxes[2], (Box{0, 30, 10, 40}));
    EXPECT_EQ(d.kept, (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(session.decodeOutput(1).boxes.empty());
}

TEST(LocDecode, SuppressionTable)
{
    struct Case {
        const char* what;
        std::vector<Box> boxes;
        std::vector<float> scores;
        float threshold;
        std::vector<int> kept;
    } cases[] = {
        {"nothing", {}, {}, 0.5f, {}},
        // (0,0,9,9) in (0,0,10,10): 81 / (10 x 10) = 0.81 of its own area.
        {"overlap at the threshold stays", {{0, 0, 10, 10}, {0, 0, 9, 9}}, {0.9f, 0.8f}, 0.81f, {0, 1}},
        {"overlap above the threshold goes", {{0, 0, 10, 10}, {0, 0, 9, 9}}, {0.9f, 0.8f}, 0.8f, {0}},
        // Measured over the other box's area: a large box around a better small one stays.
        {"large box around a better small one", {{0, 0, 4, 4}, {0, 0, 20, 20}}, {0.9f, 0.8f}, 0.5f, {0, 1}},
        {"touching boxes never overlap", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {0.5f, 0.6f}, 0.0f, {1, 0}},
        {"equal scores: higher index first", {{0, 0, 1, 1}, {5, 5, 6, 6}, {9, 9, 10, 10}}, {0.3f, 0.3f, 0.3f}, 0.5f,
         {2, 1, 0}},
        {"a removed box removes nothing", {{0, 0, 10, 10}, {8, 0, 18, 10}, {16, 0, 26, 10}}, {0.9f, 0.8f, 0.7f}, 0.0f,
         {0, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(suppressOverlaps(c.boxes, c.scores, c.threshold), c.kept);
    }
}

TEST(LocPrepare, CanvasExtensionAndLayout)
{
    ScriptedNetwork s;
    ZHMlLocNetwork& net = *s.net;
    struct Case {
        int cols, rows, canvas;
    } cases[] = {{400, 500, 640}, {700, 650, 700}, {640, 2000, 2000}, {2048, 1536, 2048}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.cols << "x" << c.rows);
        cv::Mat img(c.rows, c.cols, CV_8UC1, cv::Scalar(0));
        ZHMlLocNetwork::Canvas canvas;
        const std::vector<float> in = net.prepareInput(img, {64, 64}, canvas);
        ASSERT_EQ(in.size(), 64u * 64u * 3u);
        EXPECT_EQ(canvas.width, c.canvas);
        EXPECT_EQ(canvas.height, c.canvas);
        // The corner far from the (black) image is white extension.
        EXPECT_FLOAT_EQ(in[((63 * 64) + 63) * 3], 1.0f);
    }

    // Element [0, x, y, c] is the pixel of column x and row y.
    cv::Mat img(640, 640, CV_8UC1, cv::Scalar(200));
    img.at<uint8_t>(300, 5) = 0; // row 300, column 5
    ZHMlLocNetwork::Canvas canvas;
    const std::vector<float> in = net.prepareInput(img, {640, 640}, canvas);
    auto at = [&](int x, int y, int ch) { return in[(static_cast<size_t>(x) * 640 + y) * 3 + ch]; };
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_FLOAT_EQ(at(5, 300, ch), 0.0f);
        EXPECT_NEAR(at(300, 5, ch), 200.0f / 255.0f, 1e-6);
    }

    // A model that did not load has no input size: nothing is prepared.
    ZHMlLocNetwork::Canvas untouched{7, 7};
    EXPECT_TRUE(net.prepareInput(img, {0, 0}, untouched).empty());
    EXPECT_EQ(untouched.width, 7);
}
