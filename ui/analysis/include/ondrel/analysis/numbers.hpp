#pragma once

namespace ondrel::analysis {

// Rounding and clamping the views share; the texts of numbers come from
// ondrel/text/readable_number.hpp.

// The smallest round value (1, 2, 2.5 or 5 times a power of ten) at or above
// `value`, for the top of a chart's axis; 1 for a value that is not above 0.
[[nodiscard]] double round_axis_top(double value);
// Rounded to the nearest integer, halves away from zero (2.5 -> 3, -2.5 -> -3).
[[nodiscard]] double round_half_away(double value);

// std::clamp that sends NaN to `low`, so no NaN reaches a coordinate.
[[nodiscard]] constexpr double clamp_number(double value, double low, double high) {
    if (!(value >= low)) return low;  // NaN too
    return value > high ? high : value;
}
[[nodiscard]] constexpr float clamp_number(float value, float low, float high) {
    if (!(value >= low)) return low;
    return value > high ? high : value;
}

}  // namespace ondrel::analysis
