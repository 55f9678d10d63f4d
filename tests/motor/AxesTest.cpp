// Positions, moves, the move wait, end-sensor recovery and homing.
#include "MotorTestSupport.h"

#include "CPangolixMotor.h"
#include "Clock.h"

#include <cmath>
#include <regex>
#include <thread>

using zh::sim::FaultRule;

namespace {

class AxesTest : public BoardTest {
protected:
    // Counts over commands(), which includes the MOVE:COMPLETE? polls that lines() leaves out. The
    // prefix should run past the question mark: "MOVE? " matches no poll.
    size_t countOf(const std::string& prefix) const
    {
        size_t n = 0;
        for (const auto& l : commands())
            n += l.rfind(prefix, 0) == 0;
        return n;
    }
};

TEST_F(AxesTest, AFocusMoveSendsOneMoveAndReadsTheTargetBack)
{
    CPangolixMotor* h = open();
    ASSERT_NE(h, nullptr);
    // The axis is shifted behind the library's back, so the right distance can only come from the
    // position read before the move.
    board->placeAxis(0, 1.5);
    board->clearCommandLog();
    EXPECT_EQ(setFocusPosition(h, 2.0f), 0);
    // MOVE? takes a relative angle in radians. One revolution of the focus axis is 1 mm, so 1.5 to
    // 2.0 mm is half a revolution, 3.14159. The second read checks where the axis ended.
    EXPECT_EQ(lines(), (std::vector<std::string>{"READ:MOTOR? 0 <tag>\r\n", "MOVE? 3.14159 0\r\n",
                                                 "READ:MOTOR? 0 <tag>\r\n"}));
    EXPECT_GE(countOf("MOVE:COMPLETE? 0 "), 1u);
    EXPECT_EQ(getLastError(h), 0);
    EXPECT_NEAR(getFocusPosition(h), 2.0f, getFocusMinDistance(h, 0));
    EXPECT_NEAR(board->state().axes[0].positionMm, 2.0, 1e-6);
}

TEST_F(AxesTest, ATargetWithinTheSmallestMoveMovesNothing)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    // The axis stands at 2.0 mm, so the target is half a smallest move away. The position read is
    // needed to find that out, and the call succeeds without a MOVE?.
    EXPECT_EQ(setFocusPosition(h, 2.0f + 0.5f * getFocusMinDistance(h, 0)), 0);
    EXPECT_EQ(lines(), std::vector<std::string>{"READ:MOTOR? 0 <tag>\r\n"});
}

TEST_F(AxesTest, ATargetBeyondTheTravelIsClippedAndStillASuccess)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    OutputCapture console(OutputCapture::Kind::Console);
    EXPECT_EQ(setFocusPosition(h, 10.0f), 0);
    // From 2.0 mm: 10 mm is 524288000 microsteps, the limit 3.5 mm 183500800.
    EXPECT_EQ(console.text(), "\nRequested move 524288000 above MAX 183500800 travel limits on axis 0 - clipping\n");
    EXPECT_EQ(countOf("MOVE? "), 1u);
    // 183500800 microsteps at 262144 x 200 = 52428800 per mm are 3.5 mm.
    EXPECT_NEAR(getFocusPosition(h), 3.5f, 1e-5);
    EXPECT_EQ(setScanPosition(h, -1.0f), 0);
    EXPECT_NEAR(getScanPosition(h), 0.1577f, 1e-5);

    // Targets far beyond any 64-bit count of microsteps are clipped and
    // written out whole, as are small ones below the travel.
    console.clear();
    // Only the clipped target goes to the board, but the message has to print the requested one in
    // full, without overflow or exponent.
    EXPECT_EQ(setFocusPosition(h, 1e30f), 0);
    EXPECT_NEAR(getFocusPosition(h), 3.5f, 1e-5);
    EXPECT_EQ(setFocusPosition(h, -3e38f), 0);
    EXPECT_NEAR(getFocusPosition(h), 0.5f, 1e-5);
    // 1e30 mm are about 5.2e37 microsteps, -3e38 mm about -1.6e46.
    const std::regex line("\nRequested move (-?[0-9]+) (above MAX 183500800|below MIN 26214400) travel limits on "
                          "axis 0 - clipping\n");
    const std::string text = console.text();
    std::vector<std::string> targets;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), line); it != std::sregex_iterator(); ++it)
        targets.push_back((*it)[1].str());
    // 1e30 x 52428800 is about 5.24e37, which has 38 digits. -3e38 gives about -1.57e46, 47 digits
    // and the sign. Only the leading digits are compared, since a float does not hold these
    // targets exactly.
    ASSERT_EQ(targets.size(), 2u) << text;
    EXPECT_EQ(targets[0].substr(0, 4), "5242");
    EXPECT_EQ(targets[0].size(), 38u);
    EXPECT_EQ(targets[1].substr(0, 5), "-1572");
    EXPECT_EQ(targets[1].size(), 48u);
}

TEST_F(AxesTest, TheNearEndSensorIsLeftHalfARevolutionAwayAndReported)
{
    zh::sim::BoardOptions o = fastBoard();
    // The sensor lies between the start and the 0.6 mm target, and above the lower limit of 0.5
    // mm, so the target is not clipped and the move runs into the sensor.
    o.axes[0].nearSensorMm = 1.0; // inside the library's travel
    startBoard(o);
    CPangolixMotor* h = open();
    ASSERT_NE(h, nullptr);
    // A table other than the recovery's own table 1, so that putting it back can be seen.
    ASSERT_EQ(setFocusSpeedIndex(h, 2), 0);
    // The first move stops at the sensor: not where it should be.
    OutputCapture console(OutputCapture::Kind::Console);
    EXPECT_EQ(setFocusPosition(h, 0.6f), 6);
    EXPECT_EQ(getLastError(h), 6);
    EXPECT_EQ(console.count("\nMoved ERROR:0 dst: 0.6 actual: 1 min_d 0.0006\n"), 1u);
    EXPECT_TRUE(board->state().axes[0].nearSensor);

    // The next move towards it is refused by the board: the recovery.
    board->clearCommandLog();
    // From 1.0 mm the move is -0.4 mm, or -2.51327 rad. Once it is refused, the recovery selects
    // table 1, sets the phase angle from the position read, moves half a revolution away, restores
    // table 2 and only then clears the sensor flags. The call still returns 6, because the axis is
    // not at its target.
    EXPECT_EQ(setFocusPosition(h, 0.6f), 6);
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "READ:MOTOR? 0 <tag>\r\n",
                           "MOVE? -2.51327 0\r\n",
                           "MOTOR:TABLE:SELECT? 1\r\n",
                           "READ:MOTOR? 0 <tag>\r\n",
                           "SET:PHASE:ANGLE? 0 0\r\n", // 52428800 microsteps, low 20 bits
                           "MOVE? 3.14159 0\r\n",
                           "MOTOR:TABLE:SELECT? 2\r\n",
                           "CLEAR:SENSOR:FLAGS? 0\r\n",
                           "READ:MOTOR? 0 <tag>\r\n",
                       }));
    // 1.0 mm at the sensor plus half a revolution, 0.5 mm.
    EXPECT_NEAR(getFocusPosition(h), 1.5f, 1e-5);
    EXPECT_FALSE(board->state().axes[0].nearSensor);
    EXPECT_EQ(board->state().focusTable, 2);
    EXPECT_EQ(getFocusSpeedIndex(h), 2);
}

TEST_F(AxesTest, APositionIsTakenOnlyUnderItsOwnTag)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    OutputCapture console(OutputCapture::Kind::Console);
    // Two replies carry a wrong tag and the third is good. The message counts all three requests,
    // not just the repeats.
    board->addFault({FaultRule::Kind::WrongTag, "READ:MOTOR?", 2, 0, ""});
    EXPECT_FLOAT_EQ(getFocusPosition(h), 2.0f);
    EXPECT_EQ(console.text(), "\nRepeated READ::MOTOR? for 3 times\n");

    console.clear();
    // Nine wrong tags use up the attempts: the position comes back as -1 with error 6.
    board->addFault({FaultRule::Kind::WrongTag, "READ:MOTOR?", 9, 0, ""});
    EXPECT_EQ(getFocusPosition(h), -1.0f);
    EXPECT_EQ(getLastError(h), 6);
    EXPECT_EQ(console.count("\nRepeated READ::MOTOR? for 9 times\n"), 1u);
    EXPECT_EQ(countOf("READ:MOTOR? 0 "), 3u + 9u);

    // The tag is right here but the text is no number, which fails as well.
    board->addFault({FaultRule::Kind::Reply, "READ:MOTOR?", 1, 0, "x12 {tag}"});
    EXPECT_EQ(getPanPosition(h), -1.0f);
    // Leading blanks and a minus sign are accepted. The pan axis has 26214400 microsteps per mm,
    // so this is -0.04 mm, a real position and not the -1 of a failure.
    board->addFault({FaultRule::Kind::Reply, "READ:MOTOR?", 1, 0, "  -1048576 {tag}"});
    EXPECT_FLOAT_EQ(getPanPosition(h), -1048576 / (262144.0f * 200 / 2.0f));
    EXPECT_EQ(getLastError(h), 0);
}

TEST_F(AxesTest, TheMoveWaitAsksAgainAfterAForeignTag)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(setFocusSpeedIndex(h, 2), 0); // slow: the move takes a while
    // The first two polls get foreign tags, so the wait must ask at least a third time before it
    // can believe an answer.
    board->addFault({FaultRule::Kind::WrongTag, "MOVE:COMPLETE?", 2, 0, ""});
    EXPECT_EQ(setFocusPosition(h, 2.3f), 0);
    EXPECT_NEAR(board->state().axes[0].positionMm, 2.3, 1e-6);
    EXPECT_GE(countOf("MOVE:COMPLETE? "), 3u);
}

TEST_F(AxesTest, TheMoveWaitIsBoundedByTheMovesDistanceAndSpeed)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    // A count of -1 keeps the fault in force for every poll. The board keeps answering 1 under the
    // right tag, so the wait can end only at its bound.
    board->addFault({FaultRule::Kind::Reply, "MOVE:COMPLETE?", -1, 0, "1 {tag}"});
    OutputCapture console(OutputCapture::Kind::Console);
    int64_t t0 = zh::platform::monotonicMs();
    // 0.5 mm at table 0 (1000 full steps per second, 5 mm/s): 0.1 s.
    EXPECT_EQ(setFocusPosition(h, 2.5f), 6);
    int64_t took = zh::platform::monotonicMs() - t0;
    // The wait must use the whole bound, 5200 ms for a move of 0.1 s, and may overrun it by less
    // than a second.
    EXPECT_GE(took, h->move_bound_ms(0, 0.5));
    EXPECT_LT(took, h->move_bound_ms(0, 0.5) + 1000);
    EXPECT_EQ(h->move_bound_ms(0, 0.5), 5200);
    EXPECT_EQ(console.count("\nMove of axis 0 not finished after 5200 ms\n"), 1u);
}

TEST_F(AxesTest, AMoveWithoutReplyIsNeverSentAgain)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    // The board never got the line: the axis did not move, the call fails.
    board->addFault({FaultRule::Kind::Silence, "MOVE?", 1, 0, ""});
    EXPECT_EQ(setFocusPosition(h, 2.5f), 6);
    EXPECT_EQ(countOf("MOVE? "), 1u);
    EXPECT_NEAR(board->state().axes[0].positionMm, 2.0, 1e-9);

    // The board moved but its reply came too late: the axis is there.
    board->clearCommandLog();
    board->addFault({FaultRule::Kind::Late, "MOVE?", 1, 2300, ""});
    EXPECT_EQ(setFocusPosition(h, 2.5f), 0);
    // A move is relative, so sending it again after the late reply would add another 0.5 mm and
    // end at 3.0 mm. The position read back decides the result instead, here a success.
    EXPECT_EQ(countOf("MOVE? "), 1u);
    EXPECT_NEAR(getFocusPosition(h), 2.5f, 1e-5);
}

TEST_F(AxesTest, HomingPutsTheLibrarysSpeedsBack)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(setScanMoveSpeed(h, 500), 0);
    board->clearCommandLog();
    EXPECT_EQ(goHome(h, 1), 0);
    // The scan speed of 500 is sent again after GO:HOME?, then the position and the smallest move
    // are read afresh.
    EXPECT_EQ(lines(), (std::vector<std::string>{"CLEAR:SENSOR:FLAGS? 1\r\n", "GO:HOME? 1\r\n",
                                                 "MOTOR:TABLE:SET? 0 500 1\r\n", "READ:MOTOR? 1 <tag>\r\n",
                                                 "GET:MIN:MOVE? 1 <tag>\r\n"}));
    EXPECT_EQ(board->state().scanSpeed, 500);
    EXPECT_EQ(getScanPosition(h), 0.0f);

    ASSERT_EQ(setFocusSpeedIndex(h, 1), 0);
    EXPECT_EQ(goHome(h, 0), 0);
    // The board's table and the library's own index are checked separately, as they could drift
    // apart.
    EXPECT_EQ(board->state().focusTable, 1);
    EXPECT_EQ(getFocusSpeedIndex(h), 1);

    board->clearCommandLog();
    // Axes run from 0 to 2. A bad axis number is refused with 4 before anything is sent, which the
    // empty log below confirms.
    EXPECT_EQ(goHome(h, 3), 4);
    EXPECT_EQ(getLastError(h), 4);
    EXPECT_EQ(clearSensorFlags(h, -1), 4);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(clearSensorFlags(h, 2), 0);
    // NaN is refused like a bad axis: the log holds only the valid clear, not even a position
    // read.
    EXPECT_EQ(setFocusPosition(h, std::nanf("")), 4);
    EXPECT_EQ(commands(), std::vector<std::string>{"CLEAR:SENSOR:FLAGS? 2\r\n"});
}

TEST_F(AxesTest, TheRangesAnswerWhileAnotherCallHoldsTheHandle)
{
    zh::sim::BoardOptions o = fastBoard();
    o.timeScale = 10; // 20 mm of the pan axis at 6 mm/s: 0.33 s
    startBoard(o);
    CPangolixMotor* h = open();
    ASSERT_NE(h, nullptr);
    // Written by the mover thread and read by this one, hence atomic.
    std::atomic<bool> done{false};
    std::thread mover([&] {
        setPanPosition(h, 49.0f);
        done = true;
    });
    // Waits until the axis is really moving, so that the range calls below fall within the other
    // thread's call.
    ASSERT_TRUE(eventually([&] { return board->state().axes[2].moving; }));
    int64_t t0 = zh::platform::monotonicMs();
    EXPECT_FLOAT_EQ(getPanRangeMax(h), 57.5f);
    EXPECT_FLOAT_EQ(getFocusRangeMin(h), 0.5f);
    EXPECT_FLOAT_EQ(getScanRangeMax(h), 3.18554f);
    // The move takes about 330 ms, so a range call that waited for it would normally exceed 100
    // ms. That `done` is still false shows the answers came during the move.
    EXPECT_LT(zh::platform::monotonicMs() - t0, 100);
    EXPECT_FALSE(done);
    // Joined before the final position is read, and before the locals the thread uses by reference
    // go out of scope.
    mover.join();
    EXPECT_NEAR(board->state().axes[2].positionMm, 49.0, getPanMinDistance(h));
}

} // namespace
