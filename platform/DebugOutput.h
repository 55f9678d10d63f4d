// The system debugger output: diagnostic lines that are not written to any
// log file. They go to standard error unless a test installs a sink.
#pragma once
#include <functional>
#include <string>

namespace zh::platform {

void debugOutput(const std::string& text);

using DebugSink = std::function<void(const std::string&)>;
// Replaces the destination (an empty function restores standard error).
void setDebugSink(DebugSink sink);

} // namespace zh::platform
