/*
 * Messages from both txtLog forms pass into one process-wide log, which drops those above its
 * level, stamps the rest and collects them in memory under a mutex. The lines reach the disk in
 * three ways: add finds the bound reached, writeFile is called, or the destructor runs. All three
 * end in writeLocked. The SDK's own log is separate and shares only the configuration flag and the
 * way file names are made.
 */
#include "TxtLog.h"

#include "CameraSdkModule.h"
#include "Clock.h"
#include "PerfLog.h"
#include "ZHConfiguration.h"

#include <cerrno>
#include <cstdio>

namespace {

std::string flagsOf(const ZHConfiguration& config) { return config.get("log", "flags"); }

int levelFromConfiguration()
{
    ZHConfiguration config;
    return TxtLog::levelFor(flagsOf(config));
}

} // namespace

TxtLog::TxtLog() : m_level(levelFromConfiguration()) {}

TxtLog::~TxtLog() { writeFile(); }

TxtLog& TxtLog::instance()
{
    // Made by the first message, destroyed (and written) when the library
    // is unloaded or the process ends.
    static TxtLog log;
    return log;
}

int TxtLog::levelFor(const std::string& flags)
{
    if (flags == "info")
        return 4;
    if (flags == "warning")
        return 3;
    if (flags == "error")
        return 2;
    if (flags == "panic")
        return 1;
    return 0;
}

// A log of level 2 keeps messages of level 1 and 2 and drops 3. The test for 0 is needed because a
// message of level 0 would otherwise pass a log that is off.
bool TxtLog::keeps(int logLevel, int messageLevel)
{
    // "info" (4) keeps what "warning" (3) keeps: no message has level 4.
    return logLevel != 0 && messageLevel <= logLevel;
}

void TxtLog::add(const std::string& message, int messageLevel)
{
    if (!keeps(m_level, messageLevel))
        return;
    // The line is built before the lock is taken, so the locked part stays short. Lines from two
    // threads can therefore stand slightly out of stamp order.
    const long long us = zh::platform::monotonicUs();
    std::string line = std::to_string(us) + ": " + message;
    std::lock_guard<std::mutex> guard(m_linesLock);
    m_lines.push_back(std::move(line));
    if (m_lines.size() >= m_bound)
        writeLocked();
}

void TxtLog::writeFile()
{
    std::lock_guard<std::mutex> guard(m_linesLock);
    writeLocked();
}

// The caller must hold m_linesLock. The mutex is not recursive, so calling writeFile from here or
// from add would lock it twice.
void TxtLog::writeLocked()
{
    if (m_lines.empty())
        return;
    if (m_fileName.empty())
        m_fileName = timeStampedFileName("txtlog_", zh::platform::systemTime100ns());
    // A file that does not open loses the lines; logging never fails an operation.
    if (std::FILE* f = std::fopen(m_fileName.c_str(), "a")) {
        for (const auto& line : m_lines) {
            std::fputs(line.c_str(), f);
            std::fputc('\n', f);
        }
        std::fclose(f);
    }
    m_lines.clear();
}

std::vector<std::string> TxtLog::lines() const
{
    std::lock_guard<std::mutex> guard(m_linesLock);
    return m_lines;
}

void TxtLog::setLineBound(size_t bound)
{
    std::lock_guard<std::mutex> guard(m_linesLock);
    // A bound of 0 becomes 1, which writes each kept line at once. Lines already in memory wait
    // for the next kept message, even when the new bound is below their number.
    m_bound = bound > 0 ? bound : 1;
}

void txtLog(const std::string& message, int level) { TxtLog::instance().add(message, level); }

void txtLog(const char* operation, const char* detail, long long value, int level)
{
    txtLog(std::string(operation) + detail + std::to_string(value), level);
}


unsigned lastOsError() { return static_cast<unsigned>(errno); }

// The SDK functions must be loaded before this runs. "panic" leaves the SDK log off although it
// gives the text log level 1. A non-zero result is printed and does not stop the caller.
void setupSdkLog(const ZHConfiguration& config)
{
    const std::string flags = flagsOf(config);
    if (flags != "error" && flags != "warning" && flags != "info")
        return;
    const std::string name = timeStampedFileName("svsvlog_", zh::platform::systemTime100ns());
    if (SV_RETURN r = sdk().SVLogSetGlobalDebugLevel(3))
        std::printf("SVLogSetGlobalDebugLevel Failed! %d\n", r);
    if (SV_RETURN r = sdk().SVLogEnableFileLogging(1, name.c_str()))
        std::printf("SVLogEnableFileLogging Failed! %d\n", r);
    std::fflush(stdout);
}
