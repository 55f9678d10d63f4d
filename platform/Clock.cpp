/*
 * Supplies steady time for measuring intervals, wall time for timestamps, and a sleep. Only the
 * wall time can be replaced, through one atomic function pointer.
 */
#include "Clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace zh::platform {

namespace {
std::atomic<WallClockFn> g_wallClock{nullptr};
}

int64_t monotonicMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t monotonicUs()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t systemTime100ns()
{
    // The pointer is loaded once, so a reset to null on another thread cannot fall between the
    // test and the call.
    if (WallClockFn fn = g_wallClock.load())
        return fn();
    using namespace std::chrono;
    return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
}

void sleepMs(int64_t ms)
{
    // Zero and negative times return at once.
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void setWallClockForTest(WallClockFn fn) { g_wallClock.store(fn); }

} // namespace zh::platform
