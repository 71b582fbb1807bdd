#pragma once

#include <cmath>
#include <concepts>
#include <limits>

namespace ondrel::ecomp {

// A float made into an unsigned integer without the undefined behaviour of a
// plain cast: NaN and negatives give 0, anything past the type's range its
// maximum, the rest is truncated toward zero.
template <std::unsigned_integral T>
[[nodiscard]] constexpr T saturating_cast(double v) {
    if (!(v > 0.0)) return 0;  // NaN too
    // The maximum as a double may round up past it, so compare with >=.
    constexpr double limit = static_cast<double>(std::numeric_limits<T>::max());
    if (v >= limit) return std::numeric_limits<T>::max();
    return static_cast<T>(v);
}

}  // namespace ondrel::ecomp
