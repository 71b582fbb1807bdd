#pragma once

#include <string>

namespace ondrel::text {

// The shortest decimal text that reads back to the same double, in fixed
// notation without exponent: 12 -> "12", 0.1 -> "0.1", 1e21 -> "1000000000000000000000".
// NaN is "NaN", infinities "inf" and "-inf".
std::string format_shortest(double value);

// Fixed notation with the given number of decimals, rounding the exact binary
// value with ties to even: format_fixed(2.345, 2) -> "2.35" (2.345 is above the tie).
std::string format_fixed(double value, int decimals);

}  // namespace ondrel::text
