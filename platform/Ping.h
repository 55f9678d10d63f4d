// One ping of a host through the process runner: the system's ping program
// with the three arguments "-c 1", "-w 1" and the host, each one argument.
#pragma once
#include <string>

namespace zh::platform {

enum class PingResult {
    Answered,    // ping ended with status 0
    NoAnswer,    // any other status, a time-out, or ping could not be started
    InvalidHost, // refused before anything was run
};

// A host is a dotted IPv4 address or a host name: 1 to 253 characters of
// A-Z, a-z, 0-9, "." and "-", not beginning with "-" (so it can never be
// read as an option of the ping program).
bool isValidHostAddress(const std::string& host);

// Pings the host once; the ping program gets at most 10 s (its own deadline
// is 1 s, the rest is for resolving the name).
PingResult pingHost(const std::string& host);

} // namespace zh::platform
