/*
 * Writes a double as the shortest fixed-notation text that reads back the same, with words for NaN
 * and the infinities.
 */
#include "ondrel/text/number_format.hpp"

#include <array>
#include <charconv>
#include <cmath>

namespace ondrel::text {

std::string format_shortest(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    // Fixed notation of DBL_MAX needs 309 digits.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed);
    // to_chars writes no terminating zero, so the end comes from result.ptr.
    return std::string(buffer.data(), result.ptr);
}

}  // namespace ondrel::text
