/*
 * Holds one process-wide code that beginCallErrors clears and noteError sets only while it is
 * still zero.
 */
#include "EngineLastError.h"

#include <atomic>

namespace zh::engine {

namespace {
std::atomic<int> g_lastError{0};
}

void beginCallErrors() { g_lastError.store(0); }

void noteError(int code)
{
    if (code == 0)
        return;
    int expected = 0;
    // With 3 stored, a later 5 does not match the expected 0 and is dropped.
    g_lastError.compare_exchange_strong(expected, code);
}

int lastCallError() { return g_lastError.load(); }

} // namespace zh::engine
