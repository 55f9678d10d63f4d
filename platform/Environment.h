#pragma once
#include <optional>
#include <string>

namespace zh::platform {

// Value of an environment variable; nullopt when it is not set.
std::optional<std::string> getEnv(const char* name);
void setEnv(const char* name, const std::string& value);
void unsetEnv(const char* name);

} // namespace zh::platform
