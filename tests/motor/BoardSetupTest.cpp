// The board set-up at the first open and the last close, and what the
// board's motor parameters change.
#include "MotorTestSupport.h"

#include "CPangolixMotor.h"

using zh::sim::FaultRule;

namespace {

using BoardSetupTest = BoardTest;

// The exact order is part of what is tested. Both axial and all eight ring channels go dark first,
// then each axis asks for its parameters, sets its speeds and asks for its smallest move. Focus
// (axis 0) fills tables 2, 1 and 0, then selects each in turn, so that each smallest move is read
// under its own table and table 0 is left in force. The text <tag> stands where lines() has
// replaced the tag, which differs at every query.
const std::vector<std::string> kSetUpLines = {
    "SET:AXIAL:PWM? 1 0\r\n",       "SET:AXIAL:PWM? 2 0\r\n",        "SET:RING:LIGHT? 1 0\r\n",
    "SET:RING:LIGHT? 2 0\r\n",      "SET:RING:LIGHT? 3 0\r\n",       "SET:RING:LIGHT? 4 0\r\n",
    "SET:RING:LIGHT? 5 0\r\n",      "SET:RING:LIGHT? 6 0\r\n",       "SET:RING:LIGHT? 7 0\r\n",
    "SET:RING:LIGHT? 8 0\r\n",      "GET:MOTOR:PARAMS? 0 <tag>\r\n", "MOTOR:TABLE:SET? 2 30 0\r\n",
    "MOTOR:TABLE:SET? 1 300 0\r\n", "MOTOR:TABLE:SET? 0 1000 0\r\n", "MOTOR:TABLE:SELECT? 2\r\n",
    "GET:MIN:MOVE? 0 <tag>\r\n",    "MOTOR:TABLE:SELECT? 1\r\n",     "GET:MIN:MOVE? 0 <tag>\r\n",
    "MOTOR:TABLE:SELECT? 0\r\n",    "GET:MIN:MOVE? 0 <tag>\r\n",     "MOTOR:TABLE:SELECT? 0\r\n",
    "GET:MOTOR:PARAMS? 1 <tag>\r\n", "MOTOR:TABLE:SET? 0 300 1\r\n", "GET:MIN:MOVE? 1 <tag>\r\n",
    "GET:MOTOR:PARAMS? 2 <tag>\r\n", "MOTOR:TABLE:SET? 0 600 2\r\n", "GET:MIN:MOVE? 2 <tag>\r\n",
    "MIRROR:FLIP:IN?\r\n",
};

TEST_F(BoardSetupTest, AFreshOpenSendsTheTwentyEightSetUpLines)
{
    CPangolixMotor* h = open();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(kSetUpLines.size(), 28u);
    // Polls are kept here, so a MOVE:COMPLETE? sent during the open would break the comparison.
    EXPECT_EQ(lines(true), kSetUpLines);
    EXPECT_EQ(getMagnificationMirror(h), ZH_MAGNIFICATION_LOW);
    EXPECT_EQ(getFocusSpeedIndex(h), 0);
    EXPECT_EQ(board->state().focusTable, 0);
    // The smallest moves the board reported, in mm.
    EXPECT_NEAR(getFocusMinDistance(h, 0), 1000 * 2e-5, 1e-9);
    EXPECT_NEAR(getFocusMinDistance(h, 2), 30 * 2e-5, 1e-9);
    // The expected distances are speed x 2e-5 x a factor for the axis. Scan gives 300 x 2e-5 =
    // 0.006, times 0.38453568 = 0.0023072 mm, and pan gives 0.012 x 2.0 = 0.024 mm. Focus has
    // factor 1.
    EXPECT_NEAR(getScanMinDistance(h), 300 * 2e-5 * 0.38453568, 1e-9);
    EXPECT_NEAR(getPanMinDistance(h), 600 * 2e-5 * 2.0, 1e-9);
}

TEST_F(BoardSetupTest, TheLastCloseLeavesTheBoardDarkAndInLowMagnification)
{
    CPangolixMotor* h = open();
    ASSERT_NE(h, nullptr);
    // Every state the close has to undo is first moved away from its set-up value, otherwise the
    // checks below would pass without the close doing anything.
    ASSERT_EQ(setRingLight(h, 3, 60), 0);
    ASSERT_EQ(setAxialPWM(h, 1, 80), 0);
    ASSERT_EQ(setMagnificationMirror(h, ZH_MAGNIFICATION_HIGH), 0);
    ASSERT_EQ(setFocusSpeedIndex(h, 2), 0);
    EXPECT_FALSE(board->state().mirrorIn);
    // Emptied here so that front() and back() below are the first and last lines of the close
    // itself.
    board->clearCommandLog();
    ASSERT_EQ(closeConnection(h), 0);
    // The snapshot is taken after the board has seen the connection end, when the close has
    // nothing more to send.
    ASSERT_TRUE(board->waitForOpenConnections(0, 2000));
    zh::sim::BoardState s = board->state();
    EXPECT_EQ(s.ringLevels[3], 0);
    EXPECT_EQ(s.axialLevels[1], 0);
    EXPECT_TRUE(s.mirrorIn);
    EXPECT_EQ(s.focusTable, 0);
    std::vector<std::string> sent = lines(true);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "SET:AXIAL:PWM? 1 0\r\n");
    EXPECT_EQ(sent.back(), "MIRROR:FLIP:IN?\r\n");
}

TEST_F(BoardSetupTest, AFailingSetUpFailsTheOpenAndRegistersNothing)
{
    // The connection drops at the sixth set-up line, after two axial and three ring commands. The
    // rule applies once, so the second open below meets a healthy board.
    board->addFault({FaultRule::Kind::Close, "SET:RING:LIGHT? 4", 1, 0, ""});
    OutputCapture console(OutputCapture::Kind::Console);
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(console.count("Error: -33 SET:RING:LIGHT? 4 0\r\n"), 1u);
    // Nothing after the failed step went out, and the next open starts afresh.
    EXPECT_EQ(commands().back(), "SET:RING:LIGHT? 4 0\r\n");
    board->clearCommandLog();
    CPangolixMotor* h = open();
    ASSERT_NE(h, nullptr);
    // All 28 lines again show that the failed open left no entry behind, because only a first open
    // runs the set-up.
    EXPECT_EQ(commands().size(), 28u);
}

TEST_F(BoardSetupTest, AParameterReplyUnderAnotherTagKeepsTheDefaults)
{
    zh::sim::BoardOptions o = fastBoard();
    o.axes[1].maxDistMm = 8.0;
    startBoard(o);
    board->addFault({FaultRule::Kind::WrongTag, "GET:MOTOR:PARAMS? 1", 1, 0, ""});
    CPangolixMotor* h = open();
    ASSERT_NE(h, nullptr);
    // The open succeeds although the reply is not used. Had it been taken, the range would be 8.0
    // x 0.3154 = 2.5232.
    EXPECT_FLOAT_EQ(getScanRangeMax(h), 3.18554f); // not 8.0 x 0.3154
}

TEST_F(BoardSetupTest, TheBoardsMotorParametersReplaceTheDefaults)
{
    // Each case changes one board option and reads one value back through the handle, so a failure
    // points to a single parameter.
    struct Case {
        const char* what;
        std::function<void(zh::sim::BoardOptions&)> change;
        std::function<float(CPangolixMotor*)> read;
        float expected;
    } cases[] = {
        {"scan travel from fov_linear and min_dist_mm",
         [](auto& o) {
             // The travel limit is the product of the two: 0.5 x 1.0 = 0.5.
             o.axes[1].fovLinear = 0.5;
             o.axes[1].minDistMm = 1.0;
         },
         [](CPangolixMotor* h) { return getScanRangeMin(h); }, 0.5f},
        {"a pitch of 0 keeps the pitch in force", [](auto& o) { o.axes[0].pitch = 0; },
         [](CPangolixMotor* h) { return static_cast<float>(h->pitch[0]); }, 1.0f},
        {"focus travel", [](auto& o) { o.axes[0].maxDistMm = 3.0; },
         [](CPangolixMotor* h) { return getFocusRangeMax(h); }, 3.0f},
        {"pan travel in the pan's own pitch", [](auto& o) { o.axes[2].minDistMm = 2.0; },
         [](CPangolixMotor* h) { return getPanRangeMin(h); }, 2.0f},
        {"default speed bounded by the board's limits", [](auto& o) { o.axes[1].defaultSpeed[0] = 5000; },
         [](CPangolixMotor* h) { return getScanMoveSpeed(h); }, 1862.0f},
        {"focus bands from min_speed", [](auto& o) { o.axes[0].minSpeed[0] = 250; },
         [](CPangolixMotor* h) { return getFocusSpeed(h, 1); }, 249.0f},
        {"focus medium speed raised into its band", [](auto& o) { o.axes[0].defaultSpeed[1] = 50; },
         [](CPangolixMotor* h) { return getFocusSpeed(h, 1); }, 96.5f},
    };
    for (const auto& c : cases) {
        zh::sim::BoardOptions o = fastBoard();
        c.change(o);
        // This replaces the board of the previous case, so that case's handle must already be
        // closed.
        startBoard(o);
        // Called directly instead of through open(), because the loop closes the handle itself and
        // TearDown must not keep it for a later board.
        CPangolixMotor* h = initializeMotorControl(kLoopback, board->port());
        ASSERT_NE(h, nullptr) << c.what;
        EXPECT_FLOAT_EQ(c.read(h), c.expected) << c.what;
        EXPECT_EQ(closeConnection(h), 0);
    }
}

TEST_F(BoardSetupTest, AMotorParameterThatIsNotANumberFailsTheOpen)
{
    // The board fills {tag} with the tag of the query. That makes the reply count as the answer,
    // so the bad pitch is parsed and stops the open; under a wrong tag it would be passed over.
    board->addFault({FaultRule::Kind::Reply, "GET:MOTOR:PARAMS? 2", 1, 0, "steps:200,pitch:two, {tag}"});
    EXPECT_EQ(open(), nullptr);
}

TEST(MotorParamValue, FindsTheValueNumberAfterItsKey)
{
    const std::string list = "steps:200,pitch:1,min_speed:636.6,95.5,20,default_speed:1e3,";
    // The index counts the comma-separated values behind the key, from 0: min_speed: 1 is 95.5. An
    // absent key or too few values give nullopt, while text that is no number throws.
    EXPECT_EQ(motor_param_value(list, "steps:", 0), 200.0f);
    EXPECT_EQ(motor_param_value(list, "min_speed:", 1), 95.5f);
    EXPECT_EQ(motor_param_value(list, "min_speed:", 2), 20.0f);
    EXPECT_EQ(motor_param_value(list, "default_speed:", 0), 1000.0f);
    EXPECT_EQ(motor_param_value(list, "max_speed:", 0), std::nullopt);
    EXPECT_EQ(motor_param_value(list, "default_speed:", 2), std::nullopt); // fewer values
    EXPECT_EQ(motor_param_value(list, "steps:", 3), 0.0f);
    EXPECT_THROW(motor_param_value("pitch:abc,", "pitch:", 0), MotorFailure);
}

} // namespace
