/*
 * Checks the form of a host and then has the shared process runner start the system's ping
 * program, reducing the outcome to answered, not answered or refused.
 */
#include "Ping.h"

#include "ProcessRunner.h"

namespace zh::platform {

bool isValidHostAddress(const std::string& host)
{
    // A DNS name has at most 253 characters when written out.
    if (host.empty() || host.size() > 253 || host.front() == '-')
        return false;
    for (char c : host) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')
            || c == '.' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}

PingResult pingHost(const std::string& host)
{
    if (!isValidHostAddress(host))
        return PingResult::InvalidHost;
    ProcessRequest request;
    request.program = "ping";
    request.arguments = {"-c 1", "-w 1", host};
    request.timeoutMs = 10000;
    return runProcess(request).succeeded() ? PingResult::Answered : PingResult::NoAnswer;
}

} // namespace zh::platform
