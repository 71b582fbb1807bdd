#include "ondrel/analysis/numbers.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "ondrel/text/number_format.hpp"

namespace ondrel::analysis {

std::string plain_number(double value) {
    return text::format_shortest(value);
}

std::string plain_number(float value) {
    if (!std::isfinite(value)) return text::format_shortest(static_cast<double>(value));
    // Fixed notation of FLT_MAX needs 39 digits.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed);
    return std::string(buffer.data(), result.ptr);
}

std::string fixed_number(double value, int decimals) {
    return text::format_fixed(value, decimals);
}

double round_half_away(double value) {
    return std::round(value);
}

}  // namespace ondrel::analysis
