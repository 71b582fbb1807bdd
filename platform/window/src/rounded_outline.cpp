#include "rounded_outline.hpp"

#include <algorithm>
#include <cmath>

namespace ondrel::window {

namespace {

// How many pixels of row `row` (0 at the outer edge) lie outside a corner
// of radius r.
std::int32_t corner_inset(std::int32_t r, std::int32_t row) {
    const double dy = static_cast<double>(r) - (static_cast<double>(row) + 0.5);
    const double reach = std::sqrt(std::max(0.0, static_cast<double>(r) * r - dy * dy));
    // The first column whose centre x + 0.5 lies at least r - reach from the edge.
    return static_cast<std::int32_t>(std::ceil(static_cast<double>(r) - reach - 0.5));
}

}  // namespace

std::vector<PixelRect> rounded_outline(std::int32_t width, std::int32_t height,
                                       std::int32_t radius) {
    std::vector<PixelRect> out;
    if (width <= 0 || height <= 0) return out;
    const std::int32_t r = std::clamp(radius, 0, std::min(width, height) / 2);
    if (r == 0) {
        out.push_back({0, 0, width, height});
        return out;
    }
    out.reserve(static_cast<std::size_t>(2 * r + 1));
    for (std::int32_t row = 0; row < r; ++row) {
        const std::int32_t inset = std::max(corner_inset(r, row), 0);
        out.push_back({inset, row, width - 2 * inset, 1});
        out.push_back({inset, height - 1 - row, width - 2 * inset, 1});
    }
    if (height > 2 * r) out.push_back({0, r, width, height - 2 * r});
    return out;
}

}  // namespace ondrel::window
