#pragma once
// The one saturating conversion of a double to a 32-bit int, for every layer.
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

// The integer part of a double (truncated toward zero), held within the range of a 32-bit int
// (a balance of billions does not wrap); NaN gives 0.
inline int32_t clampToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace engine
