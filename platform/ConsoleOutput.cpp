/*
 * Sends text to an installed sink or else to stdout, with one mutex guarding both the choice and
 * the write.
 */
#include "ConsoleOutput.h"

#include <cstdio>
#include <mutex>

namespace zh::platform {

namespace {
std::mutex& sinkLock()
{
    static std::mutex m;
    return m;
}
ConsoleSink& sink()
{
    static ConsoleSink s;
    return s;
}
} // namespace

void consoleOutput(const std::string& text)
{
    // The lock is held while the sink runs, so a sink must not call consoleOutput or
    // setConsoleSink itself.
    std::lock_guard<std::mutex> lock(sinkLock());
    if (sink()) {
        sink()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

void setConsoleSink(ConsoleSink s)
{
    std::lock_guard<std::mutex> lock(sinkLock());
    sink() = std::move(s);
}

} // namespace zh::platform
