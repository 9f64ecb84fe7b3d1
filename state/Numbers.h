#pragma once
// Number conversions shared by the record's writers.
#include <cmath>
#include <cstdint>
#include <limits>

// The integer part of a double (truncated toward zero), held within the range of a 32-bit int;
// NaN gives 0.
inline int32_t clampToInt32(double v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}
