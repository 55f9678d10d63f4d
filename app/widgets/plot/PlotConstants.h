#pragma once
// Numbers shared by the traces, the range markers and the plot.

#include <limits>

namespace plot {
// x units 1 is the reciprocal scale c / x.
constexpr double kReciprocalScale = 299792.458;
// The value of a point that lies outside a trace.
constexpr double kNoValue = std::numeric_limits<double>::lowest();
}
