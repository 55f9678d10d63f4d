// The camera library's text log: failures and a few stream events, kept in
// memory as time-stamped lines ("<microseconds>: <message>") and written to
// "txtlog_<time stamp>.txt" in the working directory when the library is
// unloaded. The key "flags" of section "log" in the configuration decides
// which levels are kept; the level is fixed when the log is made (at the
// first message).
//
// The lines in memory are bounded: when the bound is reached they are
// written out (appended to the same file) and memory starts empty again, so
// a long session cannot grow the log without limit.
#pragma once
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

class ZHConfiguration;

class TxtLog {
public:
    static constexpr size_t kDefaultLineBound = 10000;

    static TxtLog& instance();
    // The level a "flags" value gives: "info" 4, "warning" 3, "error" 2,
    // "panic" 1, anything else 0 (nothing kept).
    static int levelFor(const std::string& flags);
    // Whether a log of the given level keeps a message of the given level.
    static bool keeps(int logLevel, int messageLevel);

    void add(const std::string& message, int messageLevel);
    // Writes the lines kept so far (nothing when there are none) and clears them.
    void writeFile();

    int level() const { return m_level; }
    std::vector<std::string> lines() const;
    const std::string& fileName() const { return m_fileName; }
    void setLineBound(size_t bound);

    ~TxtLog();
    TxtLog(const TxtLog&) = delete;
    TxtLog& operator=(const TxtLog&) = delete;

private:
    TxtLog();
    void writeLocked();

    std::vector<std::string> m_lines;
    const int m_level;
    size_t m_bound = kDefaultLineBound;
    std::string m_fileName; // chosen at the first write, kept for the later ones
    mutable std::mutex m_linesLock;
};

// Adds one message: the operation's name followed directly by its detail
// and value ("ZHCameraContainer::findCamera" " No Device Found: " "2").
void txtLog(const std::string& message, int level);
void txtLog(const char* operation, const char* detail, long long value, int level = 1);

// The thread's last operating-system error number (what the log reports
// beside a failure that has no SDK code).
unsigned lastOsError();

// Switches on the SDK's own file log "svsvlog_<time stamp>.txt" when the
// configuration's "flags" is "error", "warning" or "info".
void setupSdkLog(const ZHConfiguration& config);
