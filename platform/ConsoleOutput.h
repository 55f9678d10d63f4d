// The process's standard output, where some libraries write their
// diagnostics. Tests can install a sink that receives the text instead.
#pragma once
#include <functional>
#include <string>

namespace zh::platform {

// Writes the bytes as they are (NUL characters included) and flushes.
void consoleOutput(const std::string& text);

using ConsoleSink = std::function<void(const std::string&)>;
// Replaces the destination (an empty function restores standard output).
void setConsoleSink(ConsoleSink sink);

} // namespace zh::platform
