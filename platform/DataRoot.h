#pragma once
#include <string>

namespace zh::platform {

// The folder under which the program keeps its data (reports, results, logs,
// cache, traces, settings). On Windows the system's public folder; elsewhere
// $ZH_DATA_ROOT when it is set and not empty, else "$HOME/GlintraxAPEX/".
// Always ends in "/".
std::string dataRoot();

// The prefix put in front of the embedded platform's fixed folders
// ("/morvane/storage/..."): $ZH_PLATFORM_ROOT without a trailing slash, or
// empty when it is not set, so that the folders stay as they are.
std::string platformRoot();

} // namespace zh::platform
