/*
 * Builds one line from the local time and the formatted message and hands it to the debugger
 * output.
 */
#include "DebugLog.h"

#include "DebugOutput.h"
#include "NumText.h"

#include <cctype>
#include <cstdarg>
#include <ctime>
#include <string>

void debug_log(const char* format, ...)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    std::string line = zh::platform::cformat("%.3s %.3s%3d %.2d:%.2d:%.2d %d:", kDays[t.tm_wday % 7],
                                             kMonths[t.tm_mon % 12], t.tm_mday, t.tm_hour, t.tm_min,
                                             t.tm_sec, 1900 + t.tm_year);
    va_list ap;
    va_start(ap, format);
    line += zh::platform::cvformat(format, ap);
    va_end(ap);
    constexpr size_t kMaxLine = 253;
    // The limit includes the 25 characters of the time stamp, leaving 228 for the message; the
    // line end added below brings the total to at most 255.
    if (line.size() > kMaxLine)
        line.resize(kMaxLine);
    // Many messages bring their own line end, which would otherwise give an extra empty line.
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    line += "\r\n";
    zh::platform::debugOutput(line);
}
