// What the simulator programs share: reading their number arguments, and
// serving until SIGINT or SIGTERM.
#pragma once
#include "NumText.h"

#include <csignal>
#include <string>

namespace zh::sim {

// A TCP port (0 takes a free one).
inline bool portArgument(const std::string& text, int* port)
{
    auto v = platform::parseInt(text);
    if (!v || *v < 0 || *v > 65535)
        return false;
    *port = static_cast<int>(*v);
    return true;
}

// A time scale: simulated seconds per real second, above 0.
inline bool timeScaleArgument(const std::string& text, double* scale)
{
    auto v = platform::parseDouble(text);
    if (!v || !(*v > 0))
        return false;
    *scale = *v;
    return true;
}

// Blocks SIGINT and SIGTERM before the serving threads start (they inherit
// the mask), so that only termination() receives them.
class TerminationSignals {
public:
    TerminationSignals()
    {
        sigemptyset(&m_signals);
        sigaddset(&m_signals, SIGINT);
        sigaddset(&m_signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
    }
    void wait() const
    {
        int sig = 0;
        sigwait(&m_signals, &sig);
    }

private:
    sigset_t m_signals;
};

} // namespace zh::sim
