/*
 * Works out the step geometry of the handle and carries its commands to the socket. The three
 * senders share raise_error, which turns a negative socket code into a MotorFailure, so their
 * normal return means the socket reported success. sendQuery repeats a failed command, while the
 * other two try once. make_query_tag supplies the random word by which a reply is matched to its
 * query.
 */
#include "CPangolixMotor.h"

#include "Clock.h"
#include "ConsoleOutput.h"
#include "NumText.h"

#include <chrono>
#include <cstring>
#include <random>

CPangolixMotor::CPangolixMotor() : socket(std::make_unique<CSocket>())
{
    travelMin[1] = 0.5 * scale[1];
    travelMax[1] = 10.1 * scale[1];
    // With the defaults, focus gets 262144 * 200 / 1.0 = 52,428,800 steps per mm, so its travel of
    // 0.5 to 3.5 mm becomes 26,214,400 to 183,500,800 steps. The scan limits must be scaled before
    // this loop reads them.
    for (int a = 0; a < 3; ++a) {
        stepsPerMm[a] = microstepFactor * stepsPerRev[a] / pitch[a];
        minSteps[a] = stepsPerMm[a] * travelMin[a];
        maxSteps[a] = stepsPerMm[a] * travelMax[a];
    }
}

CPangolixMotor::~CPangolixMotor()
{
    if (socket)
        socket->Disconnect();
}

void CPangolixMotor::raise_error(int code, const char* message)
{
    lastError = code;
    if (code < 0 && message) {
        std::string line = zh::platform::cformat("Error: %d %s\r\n", code, message);
        zh::platform::consoleOutput(line + std::string(1, '\0'));
        throw MotorFailure(line);
    }
}

int CPangolixMotor::sendQuery(const std::string& command)
{
    constexpr int kAttempts = 5;
    constexpr int64_t kPauseMs = 100;
    int result = 0;
    // A time-out does not tell whether the board acted, so only commands that may run twice belong
    // here.
    for (int n = 0; n < kAttempts; ++n) {
        std::memset(reply, 0, sizeof reply);
        result = socket->SendRecvQuery(command.c_str(), reply);
        if (result >= 0)
            return 0;
        zh::platform::sleepMs(kPauseMs);
        zh::platform::consoleOutput(zh::platform::cformat(
            "\n CPangolixMotor::sendQuery Re-sending: # %d CPangolixMotor::sendQuery, return %d\n", n, result));
    }
    raise_error(result, command.c_str());
    return result;
}

int CPangolixMotor::sendTimedQuery(const std::string& command, int seconds)
{
    int n = socket->SendRecvQuery(command.c_str(), reply, seconds);
    if (n < 0)
        raise_error(n, command.c_str());
    return n;
}

int CPangolixMotor::send_command(const std::string& command)
{
    int n = socket->SendOnly(command.c_str());
    if (n < 0)
        raise_error(n, command.c_str());
    return n;
}

std::string make_query_tag()
{
    // The alphabet has no blank, so a tag stays one word; the - 1 below leaves out the terminating
    // zero.
    static const char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz@#$&|(){}[]";
    constexpr unsigned kAlphabetSize = sizeof kAlphabet - 1;
    static_assert(kAlphabetSize == 73, "query tag alphabet");
    thread_local std::minstd_rand generator;
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                  std::chrono::steady_clock::now().time_since_epoch())
                  .count();
    generator.seed(static_cast<uint32_t>(ns));
    std::string tag(4, ' ');
    for (char& c : tag)
        c = kAlphabet[generator() % kAlphabetSize];
    return tag;
}
