// The motor worker over the real motion controller library and the board
// simulator on 127.0.0.1: a blocking pan move and the axial light.
#include "BoardSimulator.h"
#include "MotorWorkerFixture.h"

#include <cmath>
#include <memory>

namespace {

// 127.0.0.1 with the first octet in the lowest byte.
constexpr uint32_t kLoopback = 127u | (1u << 24);

} // namespace

// Runs the shared worker fixture against a live simulator. The board has to listen before the
// worker connects, so SetUp starts it first.
class MotorWorkerBoardTest : public MotorWorkerTest {
protected:
    void SetUp() override
    {
        zh::sim::BoardOptions options;
        options.timeScale = 10;
        board = std::make_unique<zh::sim::BoardSimulator>(options);
        // Port 0 leaves the choice to the system, which is why the port is asked for only after
        // the start.
        ASSERT_TRUE(board->start(0));
        MotorWorkerTest::SetUp();
        ASSERT_TRUE(connectWorker(kLoopback, uint32_t(board->port())));
        ASSERT_EQ(emitted, QStringList{"connected"});
    }

    // The worker is deleted first, while the board can still answer it; only then does the
    // simulator stop.
    void TearDown() override
    {
        MotorWorkerTest::TearDown();
        board->stop();
    }

    std::unique_ptr<zh::sim::BoardSimulator> board;
};

TEST_F(MotorWorkerBoardTest, ConnectingReadsTheControllersState)
{
    EXPECT_NEAR(worker->panPosition.load(), 29.0f, 0.01f);
    EXPECT_GT(worker->panMinDistance.load(), 0.0f);
    EXPECT_NE(worker->panMinDistance.load(), 0.14563f);
    EXPECT_EQ(int(worker->magnification.load()), 1) << "the mirror is in at power-up";
    EXPECT_EQ(worker->cameraId, "***");
}

TEST_F(MotorWorkerBoardTest, ABlockingPanMoveReturnsAfterTheSimulatedMoveEnded)
{
    // The pan axis starts near 29 mm, so going to 35 mm covers the six millimetres named below.
    const double before = board->simTime();
    worker->invokeSetPanPosition(35.0f, true);
    const zh::sim::BoardState state = board->state();
    // Read directly after the call, without drain(): a blocking move may return only once the axis
    // stands still.
    EXPECT_FALSE(state.axes[2].moving);
    EXPECT_NEAR(state.axes[2].positionMm, 35.0, 0.01);
    EXPECT_GT(state.simTime - before, 0.05) << "six millimetres take simulated time";
    // The completion signal was posted before the call returned.
    EXPECT_TRUE(waitUntil([this] { return emitted.contains("sigPanMoveComplete"); }));
    worker->invokeGetPanPosition();
    EXPECT_NEAR(worker->panPosition.load(), 35.0f, 0.01f);
}

TEST_F(MotorWorkerBoardTest, AxialLightDrivesChannelOneWhateverAxisIsNamed)
{
    worker->invokeSetAxialLight(ZH_LightAxis2, 40);
    worker->invokeSetRingLight(3, 50);
    // Both light commands are queued, so the board's state means nothing until the worker has run
    // them.
    drain();
    const zh::sim::BoardState state = board->state();
    EXPECT_EQ(state.axialLevels[1], 40);
    EXPECT_EQ(state.axialLevels[2], 0);
    EXPECT_EQ(state.ringLevels[3], 50);
}
