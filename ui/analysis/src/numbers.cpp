#include "ondrel/analysis/numbers.hpp"

#include <array>
#include <cmath>

namespace ondrel::analysis {

double round_axis_top(double value) {
    if (!(value > 0.0) || !std::isfinite(value)) return 1.0;
    // Each candidate is a mantissa times or over an exact power of ten, so
    // 2.5 / 1000 is the double nearest 0.0025, the one its text reads back as.
    constexpr std::array<double, 4> kMantissas{1.0, 2.0, 2.5, 5.0};
    const int start = static_cast<int>(std::floor(std::log10(value))) - 1;
    for (int exponent = start; exponent <= start + 2; ++exponent) {
        const double scale = std::pow(10.0, std::abs(exponent));
        for (const double m : kMantissas) {
            const double candidate = exponent < 0 ? m / scale : m * scale;
            if (candidate >= value) return candidate;
        }
    }
    return value;  // past the largest power of ten a double holds
}

double round_half_away(double value) {
    return std::round(value);
}

}  // namespace ondrel::analysis
