#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace ondrel::capture {

template <std::unsigned_integral T, std::unsigned_integral U>
constexpr T saturating_add(T a, U b) {
    constexpr T max = std::numeric_limits<T>::max();
    if (b > max || a > max - static_cast<T>(b)) return max;
    return static_cast<T>(a + static_cast<T>(b));
}

// Whole part of a double as u64: NaN and negative values give 0, values past
// the range give the largest u64.
inline std::uint64_t saturating_to_u64(double value) {
    if (!(value > 0.0)) return 0;
    if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

}  // namespace ondrel::capture
