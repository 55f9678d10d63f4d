// Identification and status queries, factory calibration and diagnostics,
// front panel and processor: the command each sends, the reply, the result
// and the last error, one table per group.
#include "MotorTestSupport.h"

#include "CPangolixMotor.h"
#include "Clock.h"
#include "NumText.h"

#include <cmath>
#include <functional>

#include "Threading.h"

using zh::sim::FaultRule;

namespace {

// These overloads turn every result type into text, so that one table can hold exports with
// different return types. The suffixes u and b keep the type visible: if an export changed from
// uint8_t to int, its row would fail even with the same number.
std::string shown(int v) { return std::to_string(v); }
std::string shown(uint32_t v) { return std::to_string(v) + "u"; }
// std::to_string takes the byte as an int, so 44 prints as digits and not as a character.
std::string shown(uint8_t v) { return std::to_string(v) + "b"; }
std::string shown(bool v) { return v ? "true" : "false"; }
// A NaN never compares equal to itself, so it has to be compared as the word nan.
std::string shown(double v) { return std::isnan(v) ? "nan" : zh::platform::formatDouble(v); }
// Quotes tell an empty text from a null pointer. They are added around the reply as it stands, so
// a reply with quotes of its own shows them doubled at the end.
std::string shown(const char* v) { return v ? std::string("\"") + v + "\"" : "null"; }

// A row with a reply must also have a sent line, because run() takes the command word for the
// fault rule from it. A row with neither checks that the arguments are refused before anything
// reaches the wire.
struct Row {
    const char* what;
    std::function<std::string(CPangolixMotor*)> call;
    const char* reply; // what the board answers instead of its own reply; null: its own
    const char* sent;  // the one command line expected on the wire; null: nothing sent
    const char* result;
    int lastError;
};

class DeviceQueriesTest : public BoardTest {
protected:
    // All rows share one handle and one board, so their order matters: a row that reads a value
    // back relies on the row that wrote it.
    void run(const std::vector<Row>& rows)
    {
        CPangolixMotor* h = openQuiet();
        ASSERT_NE(h, nullptr);
        for (const Row& r : rows) {
            // Leaves only this row's traffic in the log, including none at all for refused calls.
            board->clearCommandLog();
            if (r.reply) {
                std::string word(r.sent);
                // Cuts at the first blank or carriage return: "FACT:DIAG? TEMP1 \r\n" gives
                // "FACT:DIAG?" and "*TST\r\n" gives "*TST".
                word = word.substr(0, word.find_first_of(" \r"));
                board->addFault({FaultRule::Kind::Reply, word, 1, 0, r.reply});
            }
            h->lastError = 99; // shows whether the export set it
            EXPECT_EQ(r.call(h), r.result) << r.what;
            EXPECT_EQ(getLastError(h), r.lastError) << r.what;
            std::vector<std::string> expected;
            if (r.sent)
                expected.push_back(r.sent);
            // Such an export can return before the board has logged its line, and comparing at
            // once would be a race. For a refused call the expected size is 0 and there is nothing
            // to wait for.
            board->waitForCommands(expected.size(), 2000); // a line written without a reply
            EXPECT_EQ(commands(), expected) << r.what;
            // A canned reply that was not used up must not answer the next row.
            board->clearFaults();
        }
    }
};

// Numbers are read from the start of the reply: "-12 entries" gives -12 and " 7" gives 7. A reply
// without a number, or one too large for 32 bits such as 4294967296, gives 0 with last error 6. A
// value that fits is then cut to a byte: 300 - 256 = 44.
TEST_F(DeviceQueriesTest, IdentificationStatusAndTests)
{
    // Two argument formats are easy to break. Integers are sent unsigned, so -1 goes out as
    // 4294967295, and the float has six significant digits, so 1234567 becomes 1.23457e+06. The
    // calibration step succeeds whatever text the board answers.
    run({
        {"FPGA version: the last word", [](auto h) { return shown(getFPGAVersion(h)); }, "FPGA 2 1.04",
         "FPGA:VER:NUM?\r\n", "\"1.04\"", 0},
        {"FPGA version alone", [](auto h) { return shown(getFPGAVersion(h)); }, "1.04", "FPGA:VER:NUM?\r\n",
         "\"1.04\"", 0},
        {"identity", [](auto h) { return shown(getIDN(h)); }, nullptr, "IDN?\r\n",
         "\"Zanderhook,Motion Controller Simulator,SIM0001,1.0\"", 0},
        {"configuration", [](auto h) { return shown(getConfig(h)); }, "A 1, B 2", "CONFig?\r\n", "\"A 1, B 2\"", 0},
        {"information", [](auto h) { return shown(getInfo(h)); }, "  info text \r", ":INFO?\r\n", "\"info text\"", 0},
        {"error queue", [](auto h) { return shown(getSystemError(h)); }, nullptr, ":SYSTem:ERRor?\r\n",
         "\"0,\"No error\"\"", 0},
        {"trace data", [](auto h) { return shown(getTraceDataEnc(h)); }, "1,2,3", "TRACE:DATA:ENC?\r\n",
         "\"1,2,3\"", 0},
        {"trace size", [](auto h) { return shown(getTraceDataEncSize(h)); }, "-12 entries", "TRACE:DATA:ENC:SIZE?\r\n",
         "-12", 0},
        {"trace size not a number", [](auto h) { return shown(getTraceDataEncSize(h)); }, "none",
         "TRACE:DATA:ENC:SIZE?\r\n", "0", 6},
        {"fault slot: low 8 bits", [](auto h) { return shown(getFaultSlot(h)); }, "300", ":FAULt:SLOT?\r\n", "44b",
         0},
        {"fault device", [](auto h) { return shown(getFaultDevice(h)); }, " 7", ":FAULt:DEVice?\r\n", "7b", 0},
        {"status not a number", [](auto h) { return shown(getStatusDevice(h)); }, "OK", ":STATus:DEVice?\r\n", "0b",
         6},
        {"status above 32 bits", [](auto h) { return shown(getStatusDevice(h)); }, "4294967296",
         ":STATus:DEVice?\r\n", "0b", 6},
        {"self-test passed", [](auto h) { return shown(test(h)); }, "0", "*TST\r\n", "true", 0},
        {"self-test failed", [](auto h) { return shown(test(h)); }, "1", "*TST\r\n", "false", 0},
        {"communication test", [](auto h) { return shown(testComm(h, -1, 2)); }, nullptr,
         "TEST:COMM? 4294967295 2\r\n", "1u", 0},
        {"clear error queue", [](auto h) { return shown(clearErrorQueue(h)); }, nullptr, "*CLS\r\n", "0", 0},
        {"reset", [](auto h) { return shown(reset(h)); }, nullptr, "*RST\r\n", "0", 0},
        {"calibration step", [](auto h) { return shown(calstep(h, 0.25f, 3)); }, "anything", "CALSTEP? 0.25,3\r\n",
         "0", 0},
        {"calibration step, large x", [](auto h) { return shown(calstep(h, 1234567.0f, -1)); }, nullptr,
         "CALSTEP? 1.23457e+06,4294967295\r\n", "0", 0},
    });
}

// Temperatures and rails report failure as NaN and leave the cause to the last error: 6 for an
// index out of range, which sends nothing, or for a number too large for a double such as 1e999,
// and 4 for a reply that does not start with a number. Trailing text is ignored, so "41.5C" reads
// as 41.5.
TEST_F(DeviceQueriesTest, FactoryCalibrationAndDiagnostics)
{
    // Keys and values are checked before sending. A line end in either would start a second
    // command on the wire, and a blank in the key would shift the rest of it into the value. The
    // value itself may hold blanks, as "1.25 x" does. A save counts as done when the reply starts
    // with 1, and otherwise gives 2.
    run({
        {"temperature 1", [](auto h) { return shown(getTemperature(h, 1)); }, "41.5C", "FACT:DIAG? TEMP1 \r\n", "41.5",
         0},
        {"temperature 2 of the board", [](auto h) { return shown(getTemperature(h, 2)); }, nullptr,
         "FACT:DIAG? TEMP2 \r\n", "38.25", 0},
        {"temperature 3 refused", [](auto h) { return shown(getTemperature(h, 3)); }, nullptr, nullptr, "nan", 6},
        {"temperature -1 refused", [](auto h) { return shown(getTemperature(h, -1)); }, nullptr, nullptr, "nan", 6},
        {"temperature not a number", [](auto h) { return shown(getTemperature(h, 1)); }, "C41", "FACT:DIAG? TEMP1 \r\n",
         "nan", 4},
        {"temperature out of range", [](auto h) { return shown(getTemperature(h, 1)); }, "1e999",
         "FACT:DIAG? TEMP1 \r\n", "nan", 6},
        {"rail 3", [](auto h) { return shown(getVoltageRail(h, 3)); }, nullptr, "FACT:DIAG? RAIL_1V35 \r\n", "1.351",
         0},
        {"rail 6", [](auto h) { return shown(getVoltageRail(h, 6)); }, nullptr, "FACT:DIAG? RAIL_3V3 \r\n", "3.301", 0},
        {"rail 0 refused", [](auto h) { return shown(getVoltageRail(h, 0)); }, nullptr, nullptr, "nan", 6},
        {"rail 7 refused", [](auto h) { return shown(getVoltageRail(h, 7)); }, nullptr, nullptr, "nan", 6},
        {"write", [](auto h) { return shown(factoryCalWrite(h, "gain", "1.25 x")); }, nullptr,
         "FACT:CAL:WRITE? gain 1.25 x \r\n", "0", 0},
        {"read back", [](auto h) { return shown(factoryCalRead(h, "gain")); }, nullptr, "FACT:CAL:READ? gain \r\n",
         "\"1.25 x\"", 0},
        {"write without value", [](auto h) { return shown(factoryCalWrite(h, "gain", nullptr)); }, nullptr, nullptr,
         "4", 4},
        {"write without key", [](auto h) { return shown(factoryCalWrite(h, nullptr, "1")); }, nullptr, nullptr, "4",
         4},
        {"a key with a line end", [](auto h) { return shown(factoryCalWrite(h, "k\r\nPROC:RESTart", "1")); }, nullptr,
         nullptr, "4", 4},
        {"a key with a blank", [](auto h) { return shown(factoryCalWrite(h, "two words", "1")); }, nullptr, nullptr,
         "4", 4},
        {"a value with a line feed", [](auto h) { return shown(factoryCalWrite(h, "k", "1\nFACT:CAL:CLEAR?")); },
         nullptr, nullptr, "4", 4},
        {"read without key", [](auto h) { return shown(factoryCalRead(h, nullptr)); }, nullptr, nullptr, "null", 4},
        {"read with a line end in the key", [](auto h) { return shown(factoryCalRead(h, "k\r")); }, nullptr, nullptr,
         "null", 4},
        {"save", [](auto h) { return shown(factoryCalSave(h)); }, nullptr, "FACT:CAL:SAVE? \r\n", "0", 0},
        {"save answered 1 and more", [](auto h) { return shown(factoryCalSave(h)); }, "1 saved",
         "FACT:CAL:SAVE? \r\n", "0", 0},
        {"save refused", [](auto h) { return shown(factoryCalSave(h)); }, "0", "FACT:CAL:SAVE? \r\n", "2", 2},
        {"save answered otherwise", [](auto h) { return shown(factoryCalSave(h)); }, "saved", "FACT:CAL:SAVE? \r\n",
         "2", 2},
        {"clear", [](auto h) { return shown(factoryCalClear(h)); }, nullptr, "FACT:CAL:CLEAR? \r\n", "0", 0},
    });
    // The last row cleared the working values, while the copy stored by the earlier save row still
    // has the gain.
    EXPECT_TRUE(board->calibration(false).empty());
    EXPECT_EQ(board->calibration(true).at("gain"), "1.25 x");
}

TEST_F(DeviceQueriesTest, FrontPanelAndProcessor)
{
    // Neither LED digit in the rows below is 7, so an output that was never written would show up
    // in the result text.
    int first = 7, second = 7;
    auto readLed = [&](CPangolixMotor* h, int n) {
        // The call has its own statement because the outputs must be filled before they are put
        // into the text; within one expression the order would not be guaranteed.
        std::string result = shown(getFrontPanelLed(h, n, &first, &second));
        return result + " " + std::to_string(first) + "," + std::to_string(second);
    };
    // LED limits are 2, 3 and 2 for the three arguments, and larger values send nothing. The
    // push-button result is a bit mask: the first digit of the reply counts 1 and the second
    // counts 2, so "1,1" gives 3. A malformed reply gives 0, the same as no button, and only the
    // last error tells them apart.
    run({
        {"LED a too large", [](auto h) { return shown(setFrontPanelLed(h, 3, 0, 0)); }, nullptr, nullptr, "4", 4},
        {"LED b too large", [](auto h) { return shown(setFrontPanelLed(h, 0, 4, 0)); }, nullptr, nullptr, "4", 4},
        {"LED c too large", [](auto h) { return shown(setFrontPanelLed(h, 0, 0, 3)); }, nullptr, nullptr, "4", 4},
        {"LED set", [](auto h) { return shown(setFrontPanelLed(h, 1, 3, 2)); }, nullptr, "PROC:LED 1 3 2\r\n", "0", 0},
        {"LED negative passes", [](auto h) { return shown(setFrontPanelLed(h, -1, 0, 0)); }, nullptr,
         "PROC:LED -1 0 0\r\n", "0", 0},
        {"LED read", [&](auto h) { return readLed(h, 1); }, nullptr, "PROC:LED? 1\r\n", "0 3,2", 0},
        {"LED read of two digits", [&](auto h) { return readLed(h, 2); }, "1,2", "PROC:LED? 2\r\n", "0 1,2", 0},
        {"LED reply malformed", [&](auto h) { return readLed(h, 2); }, "1", "PROC:LED? 2\r\n", "6 1,2", 6},
        {"LED read without output", [&](auto h) { return shown(getFrontPanelLed(h, 1, nullptr, &second)); }, nullptr,
         nullptr, "4", 4},
        {"button 1,0", [](auto h) { return shown(getPushButton(h)); }, "1,0", "PROC:PB?\r\n", "1", 0},
        {"button 0,1", [](auto h) { return shown(getPushButton(h)); }, "0,1", "PROC:PB?\r\n", "2", 0},
        {"button 1,1", [](auto h) { return shown(getPushButton(h)); }, "1,1", "PROC:PB?\r\n", "3", 0},
        {"button reply malformed", [](auto h) { return shown(getPushButton(h)); }, "1", "PROC:PB?\r\n", "0", 6},
        {"button wait", [](auto h) { return shown(waitPushButton(h, 2500)); }, "1,1", "PROC:PB:WAIT? 2500\r\n", "3",
         0},
        {"button wait malformed", [](auto h) { return shown(waitPushButton(h, 0)); }, "x,1", "PROC:PB:WAIT? 0\r\n",
         "0", 6},
        {"restart", [](auto h) { return shown(restart(h)); }, nullptr, "PROC:RESTart\r\n", "0", 0},
    });
}

TEST_F(DeviceQueriesTest, TextsStayUntilTheNextCallOfTheSameExport)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    board->addFault({FaultRule::Kind::Reply, ":SYSTem:ERRor?", 1, 0, "-113,\"Undefined header\""});
    const char* error = getSystemError(h);
    // A different export is called in between to show that it does not overwrite the first text.
    const char* trace = getTraceDataEnc(h);
    ASSERT_NE(error, nullptr);
    ASSERT_NE(trace, nullptr);
    EXPECT_STREQ(error, "-113,\"Undefined header\"");
    // A failed call returns null and leaves the text of the last good one.
    board->addFault({FaultRule::Kind::Close, ":SYSTem:ERRor?", 1, 0, ""});
    EXPECT_EQ(getSystemError(h), nullptr);
    // The old pointer may still be read here because the failed call did not touch the string in
    // the handle that it points into.
    EXPECT_STREQ(error, "-113,\"Undefined header\"");
    EXPECT_EQ(h->systemErrorText, "-113,\"Undefined header\"");
}

TEST_F(DeviceQueriesTest, TheButtonWaitLastsTheCallersTimeAndASecond)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    // The board stays silent, so the wait can only end by its own timeout.
    board->addFault({FaultRule::Kind::Silence, "PROC:PB:WAIT?", 1, 0, ""});
    OutputCapture console(OutputCapture::Kind::Console);
    int64_t t0 = zh::platform::monotonicMs();
    EXPECT_EQ(waitPushButton(h, 999), 0);
    int64_t took = zh::platform::monotonicMs() - t0;
    EXPECT_GE(took, 990);
    // The upper bound matters: 999 ms plus a full second would take about 2 s. The limits fit
    // whole seconds, 0 from 999 ms plus the added 1.
    EXPECT_LT(took, 1500);
    EXPECT_EQ(getLastError(h), 6);
    // The wait is sent once. A repeat would start a second wait on the board and stretch the
    // caller's time.
    EXPECT_EQ(console.count("Re-sending"), 0u);

    // The board answers when the button is pressed.
    zh::platform::Thread presser([&] {
        // The pause lets the wait reach the board first. The press needs its own thread because
        // waitPushButton blocks this one until the answer comes.
        zh::platform::sleepMs(200);
        board->pressButton();
    });
    // A result of 2 is the second digit of the button reply.
    EXPECT_EQ(waitPushButton(h, 5000), 2);
    EXPECT_EQ(getLastError(h), 0);
}

TEST_F(DeviceQueriesTest, AfterARestartTheBoardIsReachedAgainByReconnecting)
{
    CPangolixMotor* h = openQuiet();
    ASSERT_NE(h, nullptr);
    // A lit group makes the restart visible, since its level is back at 0 afterwards.
    ASSERT_EQ(setRingLight(h, 2, 30), 0);
    board->clearCommandLog();
    EXPECT_EQ(restart(h), 0);
    // The restart has no reply to wait for, so the dropped connection is the sign that the board
    // has acted on it.
    ASSERT_TRUE(board->waitForOpenConnections(0, 2000));
    EXPECT_EQ(commands(), std::vector<std::string>{"PROC:RESTart\r\n"});
    EXPECT_EQ(board->state().ringLevels[2], 0);
    // The handle does not reconnect by itself. Queries keep failing until reconnectMotorControl is
    // called, and the same handle then works again.
    EXPECT_EQ(getIDN(h), nullptr);
    EXPECT_EQ(reconnectMotorControl(h), 0);
    EXPECT_NE(getIDN(h), nullptr);

    EXPECT_EQ(shutdown_board(h), 0);
    // Polled, because the call can return before the board has carried out the shutdown.
    ASSERT_TRUE(eventually([&] { return board->state().shutDown; }));
    EXPECT_EQ(getIDN(h), nullptr);
    // After a shutdown, unlike a restart, reconnecting fails too.
    EXPECT_EQ(reconnectMotorControl(h), 6);
}

} // namespace
