/*
 * Collects lines under a mutex and writes the whole collection to a file named after the moment of
 * writing. Since the lines stay in memory, each later write repeats the earlier ones.
 */
#include "PerfLog.h"

#include "Clock.h"

#include <cstdio>
#include <ctime>

PerfLog& PerfLog::instance()
{
    static PerfLog log;
    return log;
}

void PerfLog::addLine(const std::string& line)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.push_back(line);
}

std::string timeStampedFileName(const char* prefix, long long time100ns)
{
    // A second has 10000000 units and a millisecond 10000: a reading of 12345678 gives second 1
    // and millisecond 1234 % 1000 = 234.
    std::time_t seconds = static_cast<std::time_t>(time100ns / 10000000);
    int millis = static_cast<int>((time100ns / 10000) % 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%y%m%d-%H%M%S-", &local);
    return std::string(prefix) + stamp + std::to_string(millis) + ".txt";
}

std::string PerfLog::fileNameFor(long long time100ns) { return timeStampedFileName("perflog_", time100ns); }

void PerfLog::writeFile()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_lines.empty())
        return;
    std::string name = fileNameFor(zh::platform::systemTime100ns());
    std::FILE* f = std::fopen(name.c_str(), "a");
    if (!f)
        return;
    for (const auto& line : m_lines) {
        std::fputs(line.c_str(), f);
        std::fputc('\n', f);
        // Flushed line by line, so finished lines have left the process's buffer if it ends
        // midway.
        std::fflush(f);
    }
    std::fclose(f);
}
