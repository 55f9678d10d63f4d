/*
 * Passes diagnostic text to an installed sink or else to stderr, under one mutex that stays locked
 * while the sink runs.
 */
#include "DebugOutput.h"

#include <cstdio>
#include <mutex>

namespace zh::platform {

namespace {
std::mutex& sinkLock()
{
    static std::mutex m;
    return m;
}
DebugSink& sink()
{
    static DebugSink s;
    return s;
}
} // namespace

void debugOutput(const std::string& text)
{
    std::lock_guard<std::mutex> lock(sinkLock());
    if (sink()) {
        sink()(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    // Only stderr gets the added line end; a sink receives the text unchanged.
    if (text.empty() || text.back() != '\n')
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

void setDebugSink(DebugSink s)
{
    std::lock_guard<std::mutex> lock(sinkLock());
    sink() = std::move(s);
}

} // namespace zh::platform
