// Speed tables, smallest moves and the focus table selection.
#include "MotorTestSupport.h"

#include "CPangolixMotor.h"

#include <clocale>
#include <cmath>

namespace {

using SpeedsTest = BoardTest;

// The speeds are programmed from table 2 down to table 0. Then each table is selected in the same
// order, because the smallest move is asked per axis and answered for the table in force.
TEST_F(SpeedsTest, FocusSpeedsAreBandedProgrammedAndTheirSmallestMovesRead)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(setFocusMoveSpeeds(h, 1100, 320, 40), 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "MOTOR:TABLE:SET? 2 40 0\r\n", "MOTOR:TABLE:SET? 1 320 0\r\n",
                           "MOTOR:TABLE:SET? 0 1100 0\r\n", "MOTOR:TABLE:SELECT? 2\r\n", "GET:MIN:MOVE? 0 <tag>\r\n",
                           "MOTOR:TABLE:SELECT? 1\r\n", "GET:MIN:MOVE? 0 <tag>\r\n", "MOTOR:TABLE:SELECT? 0\r\n",
                           "GET:MIN:MOVE? 0 <tag>\r\n"}));
    EXPECT_FLOAT_EQ(getFocusSpeed(h, 0), 1100);
    EXPECT_FLOAT_EQ(getFocusSpeed(h, 2), 40);
    // The simulator's smallest move grows with the speed: 320 * 2e-5 gives 0.0064 mm for table 1.
    EXPECT_NEAR(getFocusMinDistance(h, 1), 320 * 2e-5, 1e-9);
    EXPECT_EQ(board->state().focusTableSpeeds, (std::array<double, 3>{1100, 320, 40}));

    // Neighbouring speeds end up at least 2 apart. In the first row the medium 1000 is cut to
    // 635.6 and the high 100 raised to 637.6. In the second the low 200 is cut to 94.5 and the
    // medium 50 raised to 96.5.
    struct Case {
        float high, medium, low;
        float expected[3];
    } cases[] = {
        {100, 1000, 1, {637.6f, 635.6f, 20}},
        {5000, 50, 200, {1909, 96.5f, 94.5f}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(setFocusMoveSpeeds(h, c.high, c.medium, c.low), 0);
        for (int t = 0; t < 3; ++t)
            EXPECT_FLOAT_EQ(getFocusSpeed(h, t), c.expected[t]) << c.high << " table " << t;
    }
    EXPECT_EQ(setFocusMoveSpeeds(h, std::nanf(""), 300, 30), 4);
    // The refused NaN has changed nothing: 1909 is left from the last row.
    EXPECT_FLOAT_EQ(getFocusSpeed(h, 0), 1909);
}

// Reading the smallest moves ends on table 0, so with table 2 in force one more selection has to
// follow. Without it the library would report 2 while the board moved with table 0.
TEST_F(SpeedsTest, AfterTheSmallestMoveQueriesBoardAndLibraryAgreeOnTheTable)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(setFocusSpeedIndex(h, 2), 0);
    ASSERT_EQ(setFocusMoveSpeeds(h, 1000, 300, 30), 0);
    EXPECT_EQ(lines().back(), "MOTOR:TABLE:SELECT? 2\r\n");
    EXPECT_EQ(board->state().focusTable, 2);
    EXPECT_EQ(getFocusSpeedIndex(h), 2);
}

// One value is beyond the upper scan limit and one below the lower pan limit; both are moved to
// the limit and accepted with 0.
TEST_F(SpeedsTest, ScanAndPanSpeedsAreBoundedByTheirLimits)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(setScanMoveSpeed(h, 5000), 0);
    EXPECT_FLOAT_EQ(getScanMoveSpeed(h), 1862);
    EXPECT_EQ(setPanMoveSpeed(h, 0), 0);
    EXPECT_FLOAT_EQ(getPanMoveSpeed(h), 16);
    // Scan is axis 1 and pan axis 2. Both use table 0 only, so no table selection is sent.
    EXPECT_EQ(lines(), (std::vector<std::string>{"MOTOR:TABLE:SET? 0 1862 1\r\n", "GET:MIN:MOVE? 1 <tag>\r\n",
                                                 "MOTOR:TABLE:SET? 0 16 2\r\n", "GET:MIN:MOVE? 2 <tag>\r\n"}));
    // The pan axis carries a further factor of 2: 16 * 2e-5 * 2 gives 0.00064.
    EXPECT_NEAR(getPanMinDistance(h), 16 * 2e-5 * 2.0, 1e-9);
    EXPECT_EQ(board->state().scanSpeed, 1862);
}

TEST_F(SpeedsTest, StoredValuesAreReadWithoutTheBoardAndKeepTheLastError)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    // Set by hand so that a getter which cleared or replaced the error would be noticed.
    h->lastError = 6;
    // Tables run from 0 to 2; an index outside gives -1 and leaves the error alone as well.
    EXPECT_EQ(getFocusSpeed(h, 3), -1.0f);
    EXPECT_EQ(getFocusMinDistance(h, -1), -1.0f);
    EXPECT_FLOAT_EQ(getFocusSpeed(h, 1), 300);
    EXPECT_FLOAT_EQ(getScanMoveSpeed(h), 300);
    EXPECT_EQ(getLastError(h), 6);
    EXPECT_TRUE(commands().empty());
}

TEST_F(SpeedsTest, SelectingATableByDistanceAndByIndex)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    ASSERT_FLOAT_EQ(getFocusPosition(h), 2.0f);
    // Fixed values replace those read from the board, so the choices below follow from the numbers
    // alone.
    h->minMove[0] = 0.1;
    h->minMove[1] = 0.01;
    h->minMove[2] = 0.001;
    board->clearCommandLog();
    // 0.05 mm away counts as 0.045 mm: table 0's 0.1 mm is too coarse.
    EXPECT_EQ(selectFocusSpeed(h, 2.05f, 0), 0);
    EXPECT_EQ(commands(), std::vector<std::string>{"MOTOR:TABLE:SELECT? 1\r\n"});
    // Table 1 is already in force, so nothing is sent a second time.
    EXPECT_EQ(selectFocusSpeed(h, 2.05f, 0), 0);
    EXPECT_EQ(commands().size(), 1u);
    // 0.5 mm away counts as 0.45 mm, which table 0 with its 0.1 mm can resolve.
    EXPECT_EQ(selectFocusSpeed(h, 2.5f, -4), 0); // the first table counts from 0
    EXPECT_EQ(getFocusSpeedIndex(h), 0);
    EXPECT_EQ(selectFocusSpeed(h, 2.0f, 0), 0); // no distance: the finest
    EXPECT_EQ(getFocusSpeedIndex(h), 2);
    // The distance would suit table 0 too, but the search starts at table 1.
    EXPECT_EQ(selectFocusSpeed(h, -9.0f, 1), 0); // |target| limited to the travel
    EXPECT_EQ(getFocusSpeedIndex(h), 1);

    board->clearCommandLog();
    struct Case {
        // The rows build on each other, starting from table 1: 7 is limited to 2 and -3 to 0, and
        // a command goes out only when the table changes.
        int asked, selected;
        bool sent;
    } cases[] = {{7, 2, true}, {2, 2, false}, {-3, 0, true}, {1, 1, true}, {1, 1, false}};
    for (const auto& c : cases) {
        size_t before = commands().size();
        EXPECT_EQ(setFocusSpeedIndex(h, c.asked), 0);
        EXPECT_EQ(getFocusSpeedIndex(h), c.selected) << c.asked;
        EXPECT_EQ(commands().size() - before, c.sent ? 1u : 0u) << c.asked;
        EXPECT_EQ(board->state().focusTable, c.selected);
    }
}

} // namespace

namespace {

// With a decimal comma, locale-bound formatting would write "1100,5", and locale-bound parsing
// would stop after the 3 of 3.14159265.
TEST_F(SpeedsTest, CommandsAndRepliesAreTheSameUnderADecimalCommaLocale)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    int speeds = setFocusMoveSpeeds(h, 1100.5f, 320.25f, 40);
    board->addFault({zh::sim::FaultRule::Kind::Reply, "GET:TRIGGER:POSITION?", 1, 0, "3.14159265 {tag}"});
    float trigger = getTriggerPosition(h, 0);
    double temperature = getTemperature(h, 1);
    // The locale holds for the whole process, so it is put back before the checks.
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(speeds, 0);
    EXPECT_EQ(lines()[2], "MOTOR:TABLE:SET? 0 1100.5 0\r\n");
    EXPECT_EQ(lines()[1], "MOTOR:TABLE:SET? 1 320.25 0\r\n");
    // Half a turn, pi, is 0.5 mm; a value cut to 3 would give about 0.477.
    EXPECT_NEAR(trigger, 0.5f, 1e-6);
    EXPECT_EQ(temperature, 41.5);
}

} // namespace
