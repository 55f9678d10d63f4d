// The performance log each library carries: text lines written to a
// time-stamped file "perflog_%y%m%d-%H%M%S-<ms>.txt" in the working directory
// when the library's close operation runs, and only when there are lines.
#pragma once
#include <mutex>
#include <string>
#include <vector>

// "<prefix>%y%m%d-%H%M%S-<ms>.txt" for a clock reading (100 ns units since
// 1970), local time, the milliseconds without leading zeros. The camera
// library names its own logs the same way.
std::string timeStampedFileName(const char* prefix, long long time100ns);

class PerfLog {
public:
    // The library's own log, made on first use.
    static PerfLog& instance();

    void addLine(const std::string& line);
    // Writes the lines to a new file when there are any; the lines stay.
    void writeFile();
    // The file name writeFile uses for a clock reading (100 ns units since 1970).
    static std::string fileNameFor(long long time100ns);

    PerfLog() = default;
    PerfLog(const PerfLog&) = delete;
    PerfLog& operator=(const PerfLog&) = delete;

private:
    std::vector<std::string> m_lines;
    std::mutex m_lock;
};
