#include "Environment.h"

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

} // namespace zh::platform
