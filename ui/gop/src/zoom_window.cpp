/*
 * Holds the arithmetic of the chart's size and zoom window, free of drawing and state. zoom_row
 * takes the frame count, the stored window and start and perhaps a click, and returns everything
 * the zoom bar shows plus the values to store. The helpers clamp or saturate so that unsigned
 * values never wrap.
 */
#include "zoom_window.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "ondrel/analysis/numbers.hpp"

namespace ondrel::gop {
namespace {

constexpr std::uint64_t kMinWindow = 16;

std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : 0;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

}  // namespace

std::uint64_t effective_window(std::uint64_t n, std::uint64_t window) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp
    // requires; a list of 5 frames gives 16.
    return std::clamp(window, kMinWindow, std::max(n, kMinWindow));
}

float gop_chart_height(float available_height) {
    const double h = analysis::clamp_number(static_cast<double>(available_height), 480.0,
                                            std::numeric_limits<double>::max());
    // A height of 700 gives 147; the limits hold below about 533 and above about 810.
    return static_cast<float>(analysis::round_half_away(std::clamp(0.21 * h, 112.0, 170.0)));
}

ZoomRow zoom_row(std::uint64_t n, std::uint64_t window, std::uint64_t window_start,
                 const ZoomClick& click) {
    ZoomRow row;
    for (const std::uint64_t v : kZoomChoices) {
        if (v < n) row.chips.push_back({v, false, window == v});
    }
    row.chips.push_back({n, true, window == n});

    row.window = window;
    row.window_start = window_start;
    if (const auto* chip = std::get_if<zoom_click::Chip>(&click)) {
        row.window = chip->value;
        // Moves the start back so the new window fits: with 100 frames and a start of 40, a chip
        // of 64 gives 36.
        row.window_start = std::min(row.window_start, saturating_sub(n, chip->value));
    }

    const std::uint64_t w = effective_window(n, row.window);
    row.navigation = n > w;
    if (!row.navigation) return row;
    const std::uint64_t step = std::max<std::uint64_t>(w / 2, 1);
    const std::uint64_t last_start = n - w;
    row.prev_enabled = window_start > 0;
    row.next_enabled = window_start < last_start;
    // A click on a disabled button does nothing.
    if (row.prev_enabled && std::holds_alternative<zoom_click::Prev>(click)) {
        row.window_start = saturating_sub(row.window_start, step);
    }
    // A start left from a longer session is shown as it is; the chart pulls
    // its bars back to the list.
    row.range_first = row.window_start;
    // Here n exceeds w, so the subtraction cannot wrap. The range is taken after Prev but before
    // Next, matching the label's place between the two buttons.
    row.range_last = std::min(saturating_add(row.window_start, w), n) - 1;
    if (row.next_enabled && std::holds_alternative<zoom_click::Next>(click)) {
        row.window_start = std::min(saturating_add(row.window_start, step), last_start);
    }
    return row;
}

std::string zoom_range_text(const ZoomRow& row, std::uint64_t n) {
    return fmt::format("#{}\u2013#{} / {}", row.range_first, row.range_last, n);
}

}  // namespace ondrel::gop
