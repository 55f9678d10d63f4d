/*
 * Wraps the process environment and reads port numbers from it. A variable that is set but empty
 * yields an empty string, not nullopt.
 */
#include "Environment.h"

#include "NumText.h"

#include <cstdlib>

namespace zh::platform {

std::optional<std::string> getEnv(const char* name)
{
    const char* v = std::getenv(name);
    if (!v)
        return std::nullopt;
    return std::string(v);
}

void setEnv(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

void unsetEnv(const char* name) { ::unsetenv(name); }

int portFromEnv(const char* name, int fallback, bool allowZero)
{
    const auto text = getEnv(name);
    if (!text)
        return fallback;
    const auto value = parseInt(*text);
    // "8080" gives 8080, while "70000" gives the fallback, and so does "0" unless allowZero is
    // set.
    return value && *value >= (allowZero ? 0 : 1) && *value <= 65535 ? int(*value) : fallback;
}

} // namespace zh::platform
