#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace ondrel::gop {

// Windows offered below the count of access units, then always "All".
inline constexpr std::uint64_t kZoomChoices[] = {24, 48, 96, 128};
// The zoom row shows from this many access units on.
inline constexpr std::uint64_t kZoomRowMinFrames = 25;

// What the chart is given: the stored window, at least 16 and at most the
// count of access units (or 16 when there are fewer).
[[nodiscard]] std::uint64_t effective_window(std::uint64_t n, std::uint64_t window);

// 0.21 of the height the workspace has (at least 480), kept within
// 112..170 and rounded half away from zero.
[[nodiscard]] float gop_chart_height(float available_height);

struct ZoomChip {
    std::uint64_t value = 0;
    bool all = false;  // the "All ({count}f)" chip, whose value is the count
    bool selected = false;
    bool operator==(const ZoomChip&) const = default;
};

// One click of the zoom row, at its place in the row.
namespace zoom_click {
struct Chip {
    std::uint64_t value = 0;
};
struct Prev {};
struct Next {};
}  // namespace zoom_click
using ZoomClick =
    std::variant<std::monostate, zoom_click::Chip, zoom_click::Prev, zoom_click::Next>;

// Everything the zoom row shows and does in one frame. The row is drawn left
// to right, so a click changes only what comes after it: a chip decides
// whether the navigation shows, Prev moves the range text, while the
// buttons' enabled states keep the start from before the row.
struct ZoomRow {
    std::vector<ZoomChip> chips;
    bool navigation = false;
    bool prev_enabled = false;
    bool next_enabled = false;
    std::uint64_t range_first = 0;  // the range text's numbers
    std::uint64_t range_last = 0;
    std::uint64_t window = 0;  // the draft's values after the click
    std::uint64_t window_start = 0;
};

// `n` access units, the draft's `gop_window` and `gop_window_start`.
[[nodiscard]] ZoomRow zoom_row(std::uint64_t n, std::uint64_t window, std::uint64_t window_start,
                               const ZoomClick& click = {});

// "#{}–#{} / {}".
[[nodiscard]] std::string zoom_range_text(const ZoomRow& row, std::uint64_t n);

}  // namespace ondrel::gop
