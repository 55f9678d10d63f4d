// The camera trigger, the lights with their stored levels, the mirror and
// the magnification motors.
#include "MotorTestSupport.h"

#include "CPangolixMotor.h"
#include "Clock.h"

#include <cmath>
#include <mutex>

using zh::sim::FaultRule;

namespace {

using TriggerLightsTest = BoardTest;

// Both ends of the range are valid, and 0 is let through as the value that switches the trigger
// off. A refused rate must not reach the board.
TEST_F(TriggerLightsTest, TriggerRatesOutsideTenToThreeHundredAreRefused)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    struct Case {
        int rate;
        int result;
    } cases[] = {{0, 0}, {300, 0}, {10, 0}, {130, 0}, {1, 4}, {5, 4}, {9, 4}, {301, 4}, {-5, 4}};
    for (const auto& c : cases) {
        board->clearCommandLog();
        // A new capture for each row, so that the text compared below is this row's message alone.
        OutputCapture console(OutputCapture::Kind::Console);
        EXPECT_EQ(setTriggerFrequency(h, c.rate), c.result) << c.rate;
        EXPECT_EQ(getLastError(h), c.result) << c.rate;
        if (c.result == 0) {
            EXPECT_EQ(commands(), std::vector<std::string>{"CAMERA:TRIGGER:SET? " + std::to_string(c.rate) + "\r\n"});
            EXPECT_EQ(board->state().triggerRate, static_cast<uint32_t>(c.rate));
        } else {
            EXPECT_TRUE(commands().empty()) << c.rate;
            // The message prints the rate as unsigned, so -5 appears as 4294967291.
            EXPECT_EQ(console.text(), std::to_string(static_cast<uint32_t>(c.rate)) +
                                          " Not a valid frame rate.  Use a value between 10 and 300. Set a value "
                                          "of 0 to disable.\n");
        }
    }
}

// The board answers in radians of the drive and one turn is 1 mm, so pi becomes 0.5. The sweep
// then compares this conversion with the travel the simulator recorded for its pulses.
TEST_F(TriggerLightsTest, TriggerPositionsAreTheFocusTravelInMm)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    board->addFault({FaultRule::Kind::Reply, "GET:TRIGGER:POSITION?", 1, 0, "3.14159265 {tag}"});
    EXPECT_NEAR(getTriggerPosition(h, 0), 0.5f, 1e-6);
    EXPECT_EQ(getLastError(h), 0);

    // A sweep: the positions the library reads are the pulses' travel.
    std::mutex lock;
    std::vector<zh::sim::TriggerPulse> pulses;
    board->subscribeTriggers([&](const zh::sim::TriggerPulse& p) {
        // The pulses may be delivered on a thread of the simulator while this one looks at the
        // vector, hence the lock.
        std::lock_guard<std::mutex> g(lock);
        pulses.push_back(p);
    });
    ASSERT_EQ(setFocusSpeedIndex(h, 2), 0);
    // The trigger is switched on before the move and off after it, so the pulses cover the whole
    // sweep and their number stops growing before it is compared.
    ASSERT_EQ(setTriggerFrequency(h, 130), 0);
    ASSERT_EQ(setFocusPosition(h, 1.9f), 0);
    ASSERT_EQ(setTriggerFrequency(h, 0), 0);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard<std::mutex> g(lock);
        // The callback may lag behind the board's own count; the positions are read once both
        // agree.
        return pulses.size() == board->state().triggerPulses;
    }));
    std::lock_guard<std::mutex> g(lock);
    ASSERT_GT(pulses.size(), 20u);
    // The first, the eleventh and the last pulse; the check for more than 20 above makes sure they
    // exist.
    for (size_t k : {size_t{0}, size_t{10}, pulses.size() - 1})
        EXPECT_NEAR(getTriggerPosition(h, static_cast<int>(k)), pulses[k].travelledMm, 1e-6) << k;

    board->addFault({FaultRule::Kind::WrongTag, "GET:TRIGGER:POSITION?", 9, 0, ""});
    // With the wrong tag the replies are not taken as answers to this query, so the call fails
    // with -1 and leaves 6 as the error.
    EXPECT_EQ(getTriggerPosition(h, 3), -1.0f);
    EXPECT_EQ(getLastError(h), 6);
    board->addFault({FaultRule::Kind::Reply, "GET:TRIGGER:POSITION?", 1, 0, "none {tag}"});
    // The tag is right this time but the text is no number, which gives -1 as well.
    EXPECT_EQ(getTriggerPosition(h, 3), -1.0f);
}

TEST_F(TriggerLightsTest, LightLevelsAreCappedStoredAndNotSentAgain)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(setRingLight(h, 3, 250), 0);
    EXPECT_EQ(getRingLight(h, 3), 100);
    EXPECT_EQ(board->state().ringLevels[3], 100);
    // Taken as a huge unsigned level and capped at 100, not treated as negative and turned to 0.
    EXPECT_EQ(setAxialPWM(h, 1, 0xFFFFFFFFu), 0); // -1 as unsigned
    EXPECT_EQ(getAxialPWM(h, 1), 100);
    EXPECT_EQ(commands(), (std::vector<std::string>{"SET:RING:LIGHT? 3 100\r\n", "SET:AXIAL:PWM? 1 100\r\n"}));

    board->clearCommandLog();
    // Set by hand to show that a request which sends nothing still counts as a success and clears
    // the error.
    h->lastError = 6;
    EXPECT_EQ(setRingLight(h, 3, 100), 0);
    EXPECT_EQ(getLastError(h), 0);
    // The cap comes before the comparison: 120 becomes 100, which equals the stored level, so
    // nothing is sent.
    EXPECT_EQ(setAxialPWM(h, 1, 120), 0);
    EXPECT_TRUE(commands().empty());

    // Groups and channels outside their range are refused before the stored
    // levels are looked at.
    ASSERT_EQ(setRingLight(h, 8, 40), 0);
    board->clearCommandLog();
    OutputCapture console(OutputCapture::Kind::Console);
    EXPECT_EQ(setRingLight(h, 9, 40), 6);
    EXPECT_EQ(getLastError(h), 6);
    // Group 0 is refused as well, since the groups count from 1.
    EXPECT_EQ(setRingLight(h, 0, 0), 6);
    EXPECT_EQ(setAxialPWM(h, 3, 0), 6);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(console.count("Error: -2 Error set_ring_light: group 9 - should be between 1 and 8\r\n"), 1u);
    EXPECT_EQ(console.count("Error: -2 Error set_axial_pwm: index 3 - should be 1 or 2\r\n"), 1u);
    EXPECT_EQ(getRingLight(h, 12), -1);
    EXPECT_EQ(getRingLight(h, 0), -1);
    EXPECT_EQ(getAxialPWM(h, 7), -1);
    EXPECT_EQ(getRingLight(h, 8), 40);
    EXPECT_EQ(setAxialLight(h, 50), 0);
    EXPECT_EQ(getAxialLight(nullptr), 0);
}

// After the set-up the mirror stands at low, so asking for low sends nothing and only clears the
// error. A flip is stored as the new position only when the board has confirmed it.
TEST_F(TriggerLightsTest, TheMirrorFlipsOnlyWhenItIsNotThereAlready)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    h->lastError = 6;
    EXPECT_EQ(setMagnificationMirror(h, ZH_MAGNIFICATION_LOW), 0);
    EXPECT_EQ(getLastError(h), 0);
    EXPECT_TRUE(commands().empty());
    EXPECT_EQ(setMagnificationMirror(h, ZH_MAGNIFICATION_HIGH), 0);
    EXPECT_EQ(getMagnificationMirror(h), ZH_MAGNIFICATION_HIGH);
    EXPECT_FALSE(board->state().mirrorIn);
    EXPECT_EQ(setMagnificationMirror(h, 5), 0); // any other value is low
    EXPECT_EQ(getMagnificationMirror(h), ZH_MAGNIFICATION_LOW);
    EXPECT_EQ(commands(), (std::vector<std::string>{"MIRROR:FLIP:OUT?\r\n", "MIRROR:FLIP:IN?\r\n"}));

    board->addFault({FaultRule::Kind::Close, "MIRROR:FLIP:OUT?", 1, 0, ""});
    // The connection ends instead of a reply, so the call gives 6 and the stored position stays at
    // low.
    EXPECT_EQ(setMagnificationMirror(h, ZH_MAGNIFICATION_HIGH), 6);
    EXPECT_EQ(getMagnificationMirror(h), ZH_MAGNIFICATION_LOW);
}

// The reply comes only when the motors have finished, so the call blocks for about a second. A
// lost reply must end in an error, not in the command going out again.
TEST_F(TriggerLightsTest, TheMagnificationMotorsAwaitTheirReplyOnce)
{
    zh::sim::BoardOptions o = fastBoard();
    o.timeScale = 1; // the motors take a real second
    startBoard(o);
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    int64_t t0 = zh::platform::monotonicMs();
    EXPECT_EQ(setMagnificationMotors(h, ZH_MAGNIFICATION_LOW, true), 0);
    // 950 rather than 1000 leaves room for differences between the clocks.
    EXPECT_GE(zh::platform::monotonicMs() - t0, 950);
    EXPECT_EQ(board->state().magnificationMotors, 2);
    EXPECT_EQ(setMagnificationMotors(h, ZH_MAGNIFICATION_HIGH, false), 0);
    EXPECT_EQ(board->state().magnificationMotors, 10);
    // The last argument chooses the command: true sends the relative form, false the GO form.
    EXPECT_EQ(commands(), (std::vector<std::string>{"LOW:MAG:RELATIVE?\r\n", "GO:HIGH:MAG?\r\n"}));
    EXPECT_EQ(getMagnificationMirror(h), ZH_MAGNIFICATION_LOW); // the mirror is set apart

    OutputCapture console(OutputCapture::Kind::Console);
    board->addFault({FaultRule::Kind::Close, "GO:LOW:MAG?", 1, 0, ""});
    EXPECT_EQ(setMagnificationMotors(h, ZH_MAGNIFICATION_LOW, false), 6);
    EXPECT_EQ(getLastError(h), 6);
    // The connection was lost after the command had reached the board, and the library reports 6
    // without a second attempt.
    EXPECT_EQ(console.count("Re-sending"), 0u);
}

} // namespace
