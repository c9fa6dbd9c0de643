// Typed numbers turned into parameter values: what every conversion from a
// floating-point number to an integer value goes through, so that no number
// a user types (or a caller hands on) reaches an integer conversion outside
// the integer's range, which is undefined behaviour.
#pragma once

#include <cfloat>
#include <climits>
#include <cmath>
#include <optional>

namespace NSTypedNumbers {

// x truncated toward zero and limited to [lo, hi] (limited first, then
// converted); nothing when x is not finite.
inline std::optional<int> truncatedWithin(double x, double lo, double hi) {
    if (!std::isfinite(x))
        return std::nullopt;
    if (x < lo)
        x = lo;
    if (x > hi)
        x = hi;
    return int(x);
}

// x truncated toward zero, limited to the range of int; 0 when x is not
// finite.
inline int saturatedInt(double x) {
    return truncatedWithin(x, double(INT_MIN), double(INT_MAX)).value_or(0);
}

// x as the single-precision argument of the memory API's conversion:
// limited to the finite float range, so that a huge double stays a huge
// (and so limited) number instead of becoming infinite.
inline float asFloatArgument(double x) {
    if (x > double(FLT_MAX))
        return FLT_MAX;
    if (x < -double(FLT_MAX))
        return -FLT_MAX;
    return float(x);
}

} // namespace NSTypedNumbers
