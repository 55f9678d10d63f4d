#pragma once
#include <optional>
#include <string>

namespace zh::platform {

// Value of an environment variable; nullopt when it is not set.
std::optional<std::string> getEnv(const char* name);
void setEnv(const char* name, const std::string& value);
void unsetEnv(const char* name);

// A TCP or UDP port named by an environment variable: the fallback when the
// variable is not set or holds no port (1 to 65535; 0 too, meaning a free
// port, where allowZero is true).
int portFromEnv(const char* name, int fallback, bool allowZero = false);

} // namespace zh::platform
