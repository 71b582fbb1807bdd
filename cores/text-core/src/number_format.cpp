#include "ondrel/text/number_format.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace ondrel::text {
namespace {

std::string non_finite(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-inf" : "inf";
}

}  // namespace

std::string format_shortest(double value) {
    if (!std::isfinite(value)) return non_finite(value);
    // Fixed notation of DBL_MAX needs 309 digits.
    std::array<char, 400> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed);
    return std::string(buffer.data(), result.ptr);
}

std::string format_fixed(double value, int decimals) {
    if (!std::isfinite(value)) return non_finite(value);
    return fmt::format("{:.{}f}", value, decimals < 0 ? 0 : decimals);
}

}  // namespace ondrel::text
