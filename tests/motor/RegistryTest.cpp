// Opening, sharing and closing board connections; the export frame.
#include "MotorTestSupport.h"

#include "CPangolixMotor.h"
#include "Clock.h"
#include "MotorRegistry.h"
#include "NumText.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <functional>
#include <thread>

using zh::sim::FaultRule;

namespace {

using RegistryTest = BoardTest;

// Opens are counted per address and port: the second one hands back the same pointer and adds a
// reference, so the connection ends with the second close. The test walks the count through 1, 2,
// 1 and 0 and looks at the board and the exports at each stage.
TEST_F(RegistryTest, TwoOpensShareOneConnectionAndTheSecondCloseEndsIt)
{
    CPangolixMotor* first = initializeMotorControl(kLoopback, board->port());
    ASSERT_NE(first, nullptr);
    // A connect can return to the client before the simulator has counted the connection, so the
    // test waits for the count instead of reading it at once.
    ASSERT_TRUE(board->waitForOpenConnections(1, 2000));
    // Taken after the first open has returned, so the size covers its whole set-up and any further
    // line would have to come from the second open.
    size_t setUpLines = commands().size();
    CPangolixMotor* second = initializeMotorControl(kLoopback, board->port());
    EXPECT_EQ(first, second);
    EXPECT_EQ(board->connectionsAccepted(), 1);
    EXPECT_EQ(commands().size(), setUpLines); // the second open sends nothing
    EXPECT_STREQ(getCameraID(first), "***");

    EXPECT_EQ(closeConnection(first), 0);
    EXPECT_EQ(getLastError(first), 0); // still registered
    EXPECT_EQ(board->openConnections(), 1);
    EXPECT_EQ(closeConnection(first), 0);
    EXPECT_TRUE(board->waitForOpenConnections(0, 2000));
    // From here the pointer names no registered handle: getLastError and a further close give 4,
    // and the string export gives null.
    EXPECT_EQ(getLastError(first), 4);
    EXPECT_EQ(getCameraID(first), nullptr);
    EXPECT_EQ(closeConnection(first), 4);
}

// The port is part of what identifies a board, so two simulators on one address get two handles,
// and closing one must leave the other's connection open.
TEST_F(RegistryTest, AnotherPortIsAnotherHandle)
{
    zh::sim::BoardSimulator other(fastBoard());
    // Port 0 asks for a free port; the one really in use is read back with port().
    ASSERT_TRUE(other.start(0));
    CPangolixMotor* a = open();
    CPangolixMotor* b = initializeMotorControl(kLoopback, other.port());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    ASSERT_TRUE(board->waitForOpenConnections(1, 2000));
    ASSERT_TRUE(other.waitForOpenConnections(1, 2000));
    EXPECT_EQ(closeConnection(b), 0);
    EXPECT_TRUE(other.waitForOpenConnections(0, 2000));
    EXPECT_EQ(board->openConnections(), 1);
}

// Two ways to fail give the same null handle but different codes on the console: -32 when nothing
// listens on the port, -2 when the port number itself is refused.
TEST_F(RegistryTest, ARefusedConnectionOpensNothing)
{
    OutputCapture console(OutputCapture::Kind::Console);
    EXPECT_EQ(initializeMotorControl(kLoopback, unusedPort()), nullptr);
    EXPECT_EQ(initializeMotorControl(kLoopback, -1), nullptr);
    // Each message reaches the console with a terminating zero character. It is appended as a char
    // because a zero inside a literal would end the text there when the std::string is built.
    EXPECT_EQ(console.text(), std::string("Error: -32 Could not connect\r\n") + '\0' +
                                  "Error: -2 Could not connect\r\n" + '\0');
}

// The address is read from its lowest byte upwards, both for the text and for the key under which
// a connection is registered.
TEST_F(RegistryTest, AddressesAreKeyedAndWrittenInMemoryOrder)
{
    EXPECT_EQ(MotorRegistry::dottedAddress(kLoopback), "127.0.0.1");
    // The lowest byte is 200, then 200, 168 and 192, so the text begins with the byte that the
    // shift by 24 does not touch.
    EXPECT_EQ(MotorRegistry::dottedAddress(200u | 200u << 8 | 168u << 16 | 192u << 24), "200.200.168.192");
    // The address fills the upper 32 bits and the port the lower 32: 0x0100007F and 8200 (0x2008)
    // give 0x0100007F00002008.
    EXPECT_EQ(MotorRegistry::makeKey(kLoopback, 8200), (uint64_t{kLoopback} << 32) | 8200u);
    // A port of -1 has to be narrowed to 32 bits before it is joined in. Widened with its sign, it
    // would set the upper half too and wipe out the address.
    EXPECT_EQ(MotorRegistry::makeKey(1, -1), (uint64_t{1} << 32) | 0xFFFFFFFFu);
}

// Two references are taken so that both kinds of close meet a running call: the first only lowers
// the count, the second has to wait for the call to leave the handle.
TEST_F(RegistryTest, ACloseWaitsForTheCallRunningOnTheHandle)
{
    CPangolixMotor* h = initializeMotorControl(kLoopback, board->port());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(initializeMotorControl(kLoopback, board->port()), h);
    // Both flags are written on the busy thread and read on this one, hence atomic.
    std::atomic<bool> inside{false};
    std::atomic<bool> finished{false};
    std::thread busy([&] {
        motorExport(h, 4, 6, [&](CPangolixMotor&) {
            inside = true;
            zh::platform::sleepMs(300);
            finished = true;
            return 0;
        });
    });
    // The closes may start only once the callable is running on the handle; earlier there would be
    // nothing for them to wait for.
    while (!inside)
        zh::platform::sleepMs(1);
    // A close that is not the last one counts down at once.
    EXPECT_EQ(closeConnection(h), 0);
    // The callable sleeps 300 ms, so a close that returns at once finds the flag still false. A
    // close that waited here would find it true.
    EXPECT_FALSE(finished);
    // The last one waits for the running call, then ends the connection.
    EXPECT_EQ(closeConnection(h), 0);
    // The flag is set before the callable returns, so it must be true by the time a close that
    // waited for the call comes back.
    EXPECT_TRUE(finished);
    busy.join();
    EXPECT_TRUE(board->waitForOpenConnections(0, 2000));
    EXPECT_EQ(getLastError(h), 4);
}

// Three calls overlap on one board: a pan move keeps the old handle busy, the last close waits for
// the move, and a new open waits for the close. The checks make sure that the old close cannot
// disturb the handle opened after it.
TEST_F(RegistryTest, AReopenDuringTheLastCloseWaitsForItAndGetsAFreshHandle)
{
    zh::sim::BoardOptions o = fastBoard();
    // At the usual factor of 50 the same move would last about 30 ms, too short to fit the close
    // and the open into it reliably.
    o.timeScale = 1; // a pan move of about a second and a half
    startBoard(o);
    CPangolixMotor* old = initializeMotorControl(kLoopback, board->port());
    ASSERT_NE(old, nullptr);
    // Axis 2 is the one setPanPosition drives. Placing it at 1.0 gives the move to 10 a known
    // length, and with it a known duration.
    board->placeAxis(2, 1.0);
    // The move was admitted before the close, so it still ends with 0 although the handle is
    // unregistered while it runs.
    std::thread move([&] { EXPECT_EQ(setPanPosition(old, 10.0f), 0); });
    // Without this wait the close could overtake the move, and the move would be turned away with
    // 4.
    ASSERT_TRUE(eventually([&] { return board->state().axes[2].moving; }));
    std::thread close([&] { EXPECT_EQ(closeConnection(old), 0); });
    // The last close has begun (it waits for the move): the handle is gone
    // for every call.
    ASSERT_TRUE(eventually([&] { return getCameraID(old) == nullptr; }));
    EXPECT_EQ(getLastError(old), 4);

    // The open waits until the old close has reset the board and ended its
    // connection, then sets up a handle of its own.
    CPangolixMotor* fresh = initializeMotorControl(kLoopback, board->port());
    ASSERT_NE(fresh, nullptr);
    // The export was called directly, so the handle is put on the fixture's list by hand.
    opened.push_back(fresh);
    // The axis stands still, so the open did not return while the old handle's move was under way.
    EXPECT_FALSE(board->state().axes[2].moving);
    EXPECT_EQ(getRingLight(fresh, 1), 0);
    // A level that only the new handle has set. If the old close reset the board after this point,
    // the level would be lost.
    EXPECT_EQ(setRingLight(fresh, 1, 50), 0);
    // Both threads are joined before the level is checked, so that a reset coming late from the
    // old close would show in the check.
    move.join();
    close.join();
    EXPECT_EQ(board->state().ringLevels[1], 50);
    EXPECT_EQ(board->openConnections(), 1);
    // One connection for each handle, and only the second is still open: the old connection was
    // not taken over.
    EXPECT_EQ(board->connectionsAccepted(), 2);
    // The position comes from the move made through the old handle; the new one reads it from the
    // same board.
    EXPECT_NEAR(getPanPosition(fresh), 10.0f, 0.01f);
}

TEST_F(RegistryTest, OpensOfOneBoardAtOnceShareOneHandleAndOneSetUp)
{
    // The set-up's first reply comes late: both opens are under way together.
    board->addFault({FaultRule::Kind::Late, "", 1, 300, ""});
    // Each thread writes its own element, and the join comes before the first read of the other
    // thread's element, so no lock is needed.
    CPangolixMotor* handles[2] = {};
    std::thread other([&] { handles[1] = initializeMotorControl(kLoopback, board->port()); });
    handles[0] = initializeMotorControl(kLoopback, board->port());
    other.join();
    ASSERT_NE(handles[0], nullptr);
    opened.push_back(handles[0]);
    EXPECT_EQ(handles[0], handles[1]);
    EXPECT_EQ(board->connectionsAccepted(), 1);
    // The two opens hold two references although they share one set-up, so a single close has to
    // leave the connection open.
    EXPECT_EQ(closeConnection(handles[0]), 0);
    EXPECT_EQ(board->openConnections(), 1);
}

// An open stuck in its set-up must not hold up calls on other handles, nor opens and closes of
// other boards. One thread hangs on the silent board while this one uses the healthy board and
// measures the time.
TEST_F(RegistryTest, AnOpenOfASilentBoardDelaysNoCallOnAnotherBoard)
{
    CPangolixMotor* healthy = open();
    ASSERT_NE(healthy, nullptr);
    zh::sim::BoardSimulator silent(fastBoard());
    ASSERT_TRUE(silent.start(0));
    silent.addFault({FaultRule::Kind::Silence, "", -1, 0, ""});
    std::atomic<bool> openEnded{false};
    std::thread opener([&] {
        EXPECT_EQ(initializeMotorControl(kLoopback, silent.port()), nullptr);
        openEnded = true;
    });
    // The silent board's set-up has begun and waits for a reply.
    ASSERT_TRUE(silent.waitForCommands(1, 2000));
    // The clock starts only after the silent board has received a command, so the other open is
    // known to be under way during the whole measurement.
    const int64_t t0 = zh::platform::monotonicMs();
    EXPECT_NEAR(getFocusPosition(healthy), 2.0f, 0.01f);
    // This takes a second reference on the healthy board and the close below gives it back, so
    // registering and releasing are timed as well.
    EXPECT_EQ(initializeMotorControl(kLoopback, board->port()), healthy);
    EXPECT_EQ(closeConnection(healthy), 0);
    // A reply that fails to come is waited for about two seconds, so a limit of 500 ms tells a
    // blocked call from a free one.
    EXPECT_LT(zh::platform::monotonicMs() - t0, 500);
    EXPECT_FALSE(openEnded);
    // The open fails once the board stops (or after its attempts).
    silent.stop();
    opener.join();
    EXPECT_EQ(silent.openConnections(), 0);
}

// A lost connection leaves the handle registered. Reconnecting puts a new connection under the
// same pointer and clears the last error, so callers can go on using the handle they hold.
TEST_F(RegistryTest, ReconnectReplacesTheConnectionOfALiveHandle)
{
    CPangolixMotor* h = open();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(board->waitForOpenConnections(1, 2000));
    board->closeConnections();
    ASSERT_TRUE(board->waitForOpenConnections(0, 2000));
    // The peer is gone but the handle is still known, hence 6 and not 4. The same query gives 0
    // after the reconnect.
    EXPECT_EQ(motorExport(h, 4, 6, [](CPangolixMotor& m) { return m.sendQuery("IDN?\r\n"); }), 6);
    EXPECT_EQ(reconnectMotorControl(h), 0);
    EXPECT_EQ(getLastError(h), 0);
    EXPECT_TRUE(board->waitForOpenConnections(1, 2000));
    EXPECT_EQ(board->connectionsAccepted(), 2);
    EXPECT_EQ(motorExport(h, 4, 6, [](CPangolixMotor& m) { return m.sendQuery("IDN?\r\n"); }), 0);

    board->stop();
    // Started only now, so the capture holds nothing but the message of the reconnect that fails.
    OutputCapture console(OutputCapture::Kind::Console);
    EXPECT_EQ(reconnectMotorControl(h), 6);
    // Still 6 rather than 4: a failed reconnect does not unregister the handle.
    EXPECT_EQ(getLastError(h), 6);
    EXPECT_EQ(console.text(), std::string("Error: -32 Could not connect\r\n") + '\0');
    EXPECT_EQ(reconnectMotorControl(nullptr), 4);
}

TEST_F(RegistryTest, ABoardThatWentAwayIsNotReconnectedByTheLibraryButOpensAgainAfterTheLastClose)
{
    // Two references, as the program and its focus library hold them.
    CPangolixMotor* h = initializeMotorControl(kLoopback, board->port());
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(initializeMotorControl(kLoopback, board->port()), h);
    // Read before the simulator is replaced, since the new one has to listen on the very same
    // port.
    const int port = board->port();
    board->stop();

    // Gone: a command fails at once (no reply is waited for).
    OutputCapture console(OutputCapture::Kind::Console);
    const int64_t before = zh::platform::monotonicMs();
    EXPECT_EQ(setPanPosition(h, 30.0f), 6);
    EXPECT_LT(zh::platform::monotonicMs() - before, 2000);

    // Back on the same port: the library does not reconnect by itself, and
    // an open while a reference is left shares the lost handle.
    board = std::make_unique<zh::sim::BoardSimulator>(fastBoard());
    ASSERT_TRUE(board->start(port));
    EXPECT_EQ(setPanPosition(h, 30.0f), 6);
    // The new simulator counts from zero, so this shows that neither the open nor the failed move
    // has connected to it.
    EXPECT_EQ(board->connectionsAccepted(), 0);

    // The last close ends the lost handle; the next open connects and runs
    // the board set-up again.
    EXPECT_EQ(closeConnection(h), 0);
    EXPECT_EQ(closeConnection(h), 0);
    CPangolixMotor* again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(board->connectionsAccepted(), 1);
    // commands() returns a new vector on each call, so one copy is kept for begin and end to
    // belong together.
    const std::vector<std::string> setUp = commands();
    // rfind with position 0 matches only at the start of the line, which makes it a prefix test.
    EXPECT_TRUE(std::any_of(setUp.begin(), setUp.end(),
                            [](const std::string& l) { return l.rfind("GET:MOTOR:PARAMS? ", 0) == 0; }));
    EXPECT_EQ(setPanPosition(again, 30.0f), 0);
    EXPECT_NEAR(getPanPosition(again), 30.0f, 0.05f);
}

TEST(MotorVersion, AnswersWithoutAHandle)
{
    EXPECT_STREQ(getMotorControlVersion(), "1.7.1.17");
    // This compares the pointers, not the text: repeated calls hand out the same string.
    EXPECT_EQ(getMotorControlVersion(), getMotorControlVersion());
}

// What each export gives for a null handle, as text.
std::string shown(int v) { return std::to_string(v); }
// The suffixes keep the return types apart in the table: a zero shows as "0u" from a uint32_t,
// "0b" from a uint8_t and plain "0" from an int.
std::string shown(uint32_t v) { return std::to_string(v) + "u"; }
std::string shown(uint8_t v) { return std::to_string(v) + "b"; }
std::string shown(bool v) { return v ? "true" : "false"; }
// NaN compares unequal even to itself, so it is turned into a word that can be compared.
std::string shown(float v) { return std::isnan(v) ? "nan" : zh::platform::formatDouble(v); }
std::string shown(double v) { return std::isnan(v) ? "nan" : zh::platform::formatDouble(v); }
// Null is written without quotes, so it differs from an empty string and from the text "null".
std::string shown(const char* v) { return v ? std::string("\"") + v + "\"" : "null"; }

// The value depends on the export: setters mostly give 4, position getters -1, string getters
// null, getTemperature NaN. The table also holds cases that do not follow from the name, such as
// setAxialLight with 0.
TEST(MotorNullHandle, EveryExportGivesItsUnregisteredValue)
{
    CPangolixMotor* n = nullptr;
    // The 7s are marks: getFrontPanelLed gets both addresses and must leave them alone when the
    // handle is refused.
    int a = 7, b = 7;
    struct Row {
        const char* name;
        // Wrapped in a function so that the calls, whose return types differ, fit one table and
        // run in the loop, where a mismatch is reported with its name.
        std::function<std::string()> call;
        const char* expected;
    } rows[] = {
        {"closeConnection", [&] { return shown(closeConnection(n)); }, "4"},
        {"reconnectMotorControl", [&] { return shown(reconnectMotorControl(n)); }, "4"},
        {"getCameraID", [&] { return shown(getCameraID(n)); }, "null"},
        {"getLastError", [&] { return shown(getLastError(n)); }, "4"},
        {"goHome", [&] { return shown(goHome(n, 0)); }, "4"},
        {"clearSensorFlags", [&] { return shown(clearSensorFlags(n, 0)); }, "4"},
        {"setFocusPosition", [&] { return shown(setFocusPosition(n, 1.0f)); }, "4"},
        {"getFocusPosition", [&] { return shown(getFocusPosition(n)); }, "-1"},
        {"setScanPosition", [&] { return shown(setScanPosition(n, 1.0f)); }, "4"},
        {"getScanPosition", [&] { return shown(getScanPosition(n)); }, "-1"},
        {"setPanPosition", [&] { return shown(setPanPosition(n, 1.0f)); }, "4"},
        {"getPanPosition", [&] { return shown(getPanPosition(n)); }, "-1"},
        {"getFocusRangeMin", [&] { return shown(getFocusRangeMin(n)); }, "-1"},
        {"getFocusRangeMax", [&] { return shown(getFocusRangeMax(n)); }, "-1"},
        {"getScanRangeMin", [&] { return shown(getScanRangeMin(n)); }, "-1"},
        {"getScanRangeMax", [&] { return shown(getScanRangeMax(n)); }, "-1"},
        {"getPanRangeMin", [&] { return shown(getPanRangeMin(n)); }, "-1"},
        {"getPanRangeMax", [&] { return shown(getPanRangeMax(n)); }, "-1"},
        {"setFocusMoveSpeeds", [&] { return shown(setFocusMoveSpeeds(n, 1000, 300, 30)); }, "4"},
        {"getFocusSpeed", [&] { return shown(getFocusSpeed(n, 0)); }, "-1"},
        {"getFocusMinDistance", [&] { return shown(getFocusMinDistance(n, 0)); }, "-1"},
        {"selectFocusSpeed", [&] { return shown(selectFocusSpeed(n, 1.0f, 0)); }, "4"},
        {"setFocusSpeedIndex", [&] { return shown(setFocusSpeedIndex(n, 1)); }, "4"},
        {"getFocusSpeedIndex", [&] { return shown(getFocusSpeedIndex(n)); }, "-1"},
        {"setScanMoveSpeed", [&] { return shown(setScanMoveSpeed(n, 300)); }, "4"},
        {"getScanMoveSpeed", [&] { return shown(getScanMoveSpeed(n)); }, "-1"},
        {"getScanMinDistance", [&] { return shown(getScanMinDistance(n)); }, "-1"},
        {"setPanMoveSpeed", [&] { return shown(setPanMoveSpeed(n, 600)); }, "4"},
        {"getPanMoveSpeed", [&] { return shown(getPanMoveSpeed(n)); }, "-1"},
        {"getPanMinDistance", [&] { return shown(getPanMinDistance(n)); }, "-1"},
        {"setTriggerFrequency", [&] { return shown(setTriggerFrequency(n, 130)); }, "4"},
        {"getTriggerPosition", [&] { return shown(getTriggerPosition(n, 0)); }, "-1"},
        {"setMagnificationMirror", [&] { return shown(setMagnificationMirror(n, 1)); }, "4"},
        {"getMagnificationMirror", [&] { return shown(getMagnificationMirror(n)); }, "-1"},
        {"setMagnificationMotors", [&] { return shown(setMagnificationMotors(n, 1, false)); }, "4"},
        {"setRingLight", [&] { return shown(setRingLight(n, 1, 50)); }, "4"},
        {"getRingLight", [&] { return shown(getRingLight(n, 1)); }, "-1"},
        {"setAxialPWM", [&] { return shown(setAxialPWM(n, 1, 50)); }, "4"},
        {"getAxialPWM", [&] { return shown(getAxialPWM(n, 1)); }, "-1"},
        {"setAxialLight", [&] { return shown(setAxialLight(n, 50)); }, "0"},
        {"getAxialLight", [&] { return shown(getAxialLight(n)); }, "0"},
        {"getFPGAVersion", [&] { return shown(getFPGAVersion(n)); }, "null"},
        {"getIDN", [&] { return shown(getIDN(n)); }, "null"},
        {"getConfig", [&] { return shown(getConfig(n)); }, "null"},
        {"getInfo", [&] { return shown(getInfo(n)); }, "null"},
        {"getSystemError", [&] { return shown(getSystemError(n)); }, "null"},
        {"getTraceDataEnc", [&] { return shown(getTraceDataEnc(n)); }, "null"},
        {"getTraceDataEncSize", [&] { return shown(getTraceDataEncSize(n)); }, "0"},
        {"getFaultSlot", [&] { return shown(getFaultSlot(n)); }, "0b"},
        {"getFaultDevice", [&] { return shown(getFaultDevice(n)); }, "0b"},
        {"getStatusDevice", [&] { return shown(getStatusDevice(n)); }, "0b"},
        {"clearErrorQueue", [&] { return shown(clearErrorQueue(n)); }, "4"},
        {"reset", [&] { return shown(reset(n)); }, "4"},
        {"test", [&] { return shown(test(n)); }, "false"},
        {"testComm", [&] { return shown(testComm(n, 1, 2)); }, "0u"},
        {"calstep", [&] { return shown(calstep(n, 0.25f, 3)); }, "4"},
        {"factoryCalRead", [&] { return shown(factoryCalRead(n, "key")); }, "null"},
        {"factoryCalWrite", [&] { return shown(factoryCalWrite(n, "key", "value")); }, "4"},
        {"factoryCalSave", [&] { return shown(factoryCalSave(n)); }, "4"},
        {"factoryCalClear", [&] { return shown(factoryCalClear(n)); }, "4"},
        {"getTemperature", [&] { return shown(getTemperature(n, 1)); }, "nan"},
        {"getVoltageRail", [&] { return shown(getVoltageRail(n, 1)); }, "nan"},
        {"setFrontPanelLed", [&] { return shown(setFrontPanelLed(n, 0, 0, 0)); }, "4"},
        {"getFrontPanelLed", [&] { return shown(getFrontPanelLed(n, 1, &a, &b)); }, "4"},
        {"getPushButton", [&] { return shown(getPushButton(n)); }, "0"},
        {"waitPushButton", [&] { return shown(waitPushButton(n, 0)); }, "0"},
        {"restart", [&] { return shown(restart(n)); }, "4"},
        {"shutdown_board", [&] { return shown(shutdown_board(n)); }, "4"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(r.call(), r.expected) << r.name;
    EXPECT_EQ(a, 7);
    EXPECT_EQ(b, 7);
    // With the lifecycle exports that take no handle, every export is covered.
    EXPECT_EQ(std::size(rows) + 2, 70u);
    // An address that was never a handle counts as unregistered too.
    auto* bogus = reinterpret_cast<CPangolixMotor*>(&a);
    // The pointer leads to an int, so the exports can only compare the address with the registered
    // ones, not read a handle through it.
    EXPECT_EQ(getLastError(bogus), 4);
    EXPECT_EQ(getFocusRangeMin(bogus), -1.0f);
}

} // namespace
