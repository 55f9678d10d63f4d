#pragma once
// Opens a URL (a local folder as a "file:" URL) in the desktop's own
// program for it: on Linux the desktop opener "xdg-open", started detached
// with the URL as its one argument. Tests replace the opener.
#include <functional>
#include <string>

namespace zh::platform {

using UrlOpener = std::function<bool(const std::string& url)>;

// True when the opener was started; what it does with the URL (a missing
// folder, say) is the desktop's to report.
bool openUrl(const std::string& url);

// Replaces the opener (an empty function restores the real one).
void setUrlOpener(UrlOpener opener);

} // namespace zh::platform
