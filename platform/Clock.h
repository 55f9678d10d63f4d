#pragma once
#include <cstdint>

namespace zh::platform {

// Milliseconds of a steady clock; only differences mean anything.
int64_t monotonicMs();
// Microseconds of the same steady clock.
int64_t monotonicUs();
// Wall clock in 100-nanosecond units counted from 1 January 1970 (UTC).
int64_t systemTime100ns();
void sleepMs(int64_t ms);

// Seam for tests: replaces the wall clock (null restores the real one).
using WallClockFn = int64_t (*)();
void setWallClockForTest(WallClockFn fn);

} // namespace zh::platform
