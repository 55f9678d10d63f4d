// Shared set-up of the motor library tests: a board simulator on a free
// port of 127.0.0.1 and captures of the library's console and debugger
// output.
#pragma once
#include "BoardSimulator.h"
#include "ConsoleOutput.h"
#include "DebugOutput.h"
#include "ZHMotorControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

// 127.0.0.1 as initializeMotorControl takes it (first octet in the lowest byte).
constexpr uint32_t kLoopback = 127u | (1u << 24);

// Collects what a sink receives while it lives.
class OutputCapture {
public:
    enum class Kind { Console, Debug };
    explicit OutputCapture(Kind kind);
    ~OutputCapture();
    std::string text() const;
    size_t count(const std::string& piece) const;
    void clear();

private:
    Kind m_kind;
    mutable std::mutex m_lock;
    std::string m_text;
};

// Polls until the condition holds (true) or the time is up (false).
bool eventually(const std::function<bool()>& condition, int64_t timeoutMs = 2000);

// The simulator runs 50 times faster than real time unless a test asks
// otherwise.
zh::sim::BoardOptions fastBoard();

class BoardTest : public ::testing::Test {
protected:
    void SetUp() override { startBoard(fastBoard()); }
    void TearDown() override;
    void startBoard(const zh::sim::BoardOptions& options);
    CPangolixMotor* open();
    // A port on 127.0.0.1 where nothing listens.
    static int unusedPort();
    // The command lines the board received since the log was last cleared.
    std::vector<std::string> commands() const { return board->commandLog(); }
    // The same with every query tag written as "<tag>" and, unless asked
    // for, without the polls of the move wait.
    std::vector<std::string> lines(bool withPolls = false) const;
    // A handle on the board with its set-up done and the log cleared.
    CPangolixMotor* openQuiet();

    std::unique_ptr<zh::sim::BoardSimulator> board;
    std::vector<CPangolixMotor*> opened;
};
