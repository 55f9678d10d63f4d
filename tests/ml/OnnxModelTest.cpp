// The runtime wrapper: finding and loading model files, shapes, refused
// layouts and runtime failures.
#include "MlTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>

namespace fs = std::filesystem;
using zh::ml::findModelFile;

// The steps build on each other. The copy in "libs" is made first, so the second lookup shows the
// fallback, and only the third, with both files present, shows which folder wins.
TEST(ModelFiles, WorkingDirectoryFirstThenLibsElseNothing)
{
    EXPECT_TRUE(findModelFile("model.onnx").empty());
    fs::create_directories("libs");
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // next lookup.
    std::ofstream("libs/model.onnx") << "x";
    EXPECT_EQ(findModelFile("model.onnx"), fs::path("libs") / "model.onnx");
    std::ofstream("model.onnx") << "x";
    EXPECT_EQ(findModelFile("model.onnx"), fs::path("model.onnx"));
    // A folder of that name is no model file.
    fs::create_directories("folder.onnx");
    EXPECT_TRUE(findModelFile("folder.onnx").empty());
}

TEST(ModelFiles, MissingOrWrongModelLeavesTheSessionWithoutInput)
{
    // The missing case has to come first, because a model installed by one case is still there for
    // the next.
    struct Case {
        const char* model; // installed as the file loaded; null: none
    } cases[] = {{nullptr}, {"wrong-layout"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model ? c.model : "missing");
        if (c.model)
            installModel(knownModel(c.model), "loaded.onnx");
        ZHMlLocNetwork::NetSession session;
        try {
            session.loadModel("loaded.onnx");
            // A non-fatal failure, so the state of the session is still checked below.
            ADD_FAILURE() << "no error raised";
        } catch (const zh::ml::OrtError& e) {
            EXPECT_NE(std::string(e.what()), "");
            EXPECT_NE(e.code(), 0);
        }
        EXPECT_EQ(session.inputSize().n1, 0);
        EXPECT_EQ(session.inputSize().n2, 0);
        // 64 x 64 x 3 floats are what the loadable models of these tests take, so the buffer's
        // length is not what gets this run refused.
        EXPECT_EQ(session.run(std::vector<float>(64 * 64 * 3)), ZH_ANALYSER_NOTHING_FOUND);
        EXPECT_TRUE(session.getDetections().empty());
    }
}

TEST(ModelFiles, FreeFirstDimensionCountsAsOne)
{
    installModel(knownModel("free-batch"), "m.onnx");
    ZHMlLocNetwork::NetSession session;
    session.loadModel("m.onnx");
    // With the free dimension taken as 1, the input holds 1 x 64 x 64 x 3 = 12288 floats, the
    // length run() is given below.
    EXPECT_EQ(session.model().inputShapes()[0], (zh::ml::Shape{1, 64, 64, 3}));
    EXPECT_EQ(session.model().outputShapes()[0], (zh::ml::Shape{1, 1, 2, 2, 6}));
    EXPECT_EQ(session.model().inputNames()[0], "images");
    EXPECT_EQ(session.inputSize().n1, 64);
    ASSERT_EQ(session.run(std::vector<float>(64 * 64 * 3, 0.5f)), 0);
    EXPECT_EQ(session.getDetections().size(), 1u);
}

TEST(ModelFiles, RunOnlyOnAnInputOfTheModelsSizeAndRuntimeErrorsAreReported)
{
    installModel(knownModel("run-error"), "m.onnx");
    ZHMlLocNetwork::NetSession session;
    session.loadModel("m.onnx");

    EXPECT_EQ(session.run({}), ZH_ANALYSER_NOTHING_FOUND);
    // One float short, 12287 instead of 12288: the length must match exactly.
    EXPECT_EQ(session.run(std::vector<float>(64 * 64 * 3 - 1)), ZH_ANALYSER_NOTHING_FOUND);

    testing::internal::CaptureStdout();
    // This model fails on an input of ones and succeeds on the zeros further down, so one session
    // shows both outcomes and that a failed run does not spoil the next.
    const int rc = session.run(std::vector<float>(64 * 64 * 3, 1.0f));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, ZH_ANALYSER_NOTHING_FOUND);
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(out.rfind("Exception ", 0), 0u) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1);
    EXPECT_FALSE(session.model().holdsTensors());
    EXPECT_TRUE(session.getDetections().empty());

    // The tensors of a good run live until its detections are read.
    ASSERT_EQ(session.run(std::vector<float>(64 * 64 * 3)), 0);
    EXPECT_TRUE(session.model().holdsTensors());
    // Reading the detections releases the tensors, so holdsTensors() is asked once before and once
    // after it.
    EXPECT_EQ(session.getDetections().size(), 1u);
    EXPECT_FALSE(session.model().holdsTensors());
}
