#pragma once

// The wall's sizes, worked out without a window.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "ondrel/gui/geometry.hpp"
#include "ondrel/settings/settings.hpp"

namespace ondrel::wall {

// Between cells, rows and the empty wall's buttons.
inline constexpr float kWallGap = 10.0F;

// Cameras side by side in the layout (the grid is as tall as it is wide).
[[nodiscard]] std::size_t layout_columns(settings::WallLayout layout);
[[nodiscard]] std::size_t layout_slots(settings::WallLayout layout);
// "1×1" … "4×4".
[[nodiscard]] std::string_view layout_label(settings::WallLayout layout);

struct CellSize {
    float width = 0.0F;
    float height = 0.0F;
    bool operator==(const CellSize&) const = default;
};
// The layout's share of the space, never below 220 × 196 nor narrower than
// `min_width`: a small pane scrolls instead of squeezing its tiles.
[[nodiscard]] CellSize wall_cell_size(settings::WallLayout layout, gui::Vec2 available,
                                      float min_width = 0.0F);

struct WallGrid {
    CellSize cell;
    gui::Vec2 content;  // all cells and the gaps between them
    bool operator==(const WallGrid&) const = default;
};
// The cells in a pane `available` large whose scroll bars, where the cells
// overflow it, take `gutter` from its right or bottom edge. Content that fits
// is exactly as large as the space left to it, so no bar shows for a rounding.
[[nodiscard]] WallGrid wall_grid(settings::WallLayout layout, gui::Vec2 available,
                                 float min_cell_width, float gutter);

// Where a 16:9 picture sits in a tile's video area: inside a 1-point inset,
// as large as fits, centred.
[[nodiscard]] gui::Rect letterbox_rect(gui::Rect video_area);

// A kit button of size Auto with a leading icon around a label this wide.
[[nodiscard]] float auto_button_width(float text_width, bool comfortable);

// The empty wall's content width in a panel this wide.
[[nodiscard]] float empty_wall_content_width(float panel_width);
// The common width of the empty wall's `count` buttons (two, or three with
// Watch), the widest label's button width given.
[[nodiscard]] float empty_wall_button_width(float content_width, std::size_t count, float widest);

// At most max(⌊(width − 32) / 6.6⌋, 16) characters of `text` for a video
// area `width` wide; a longer text ends in "…" within that count.
[[nodiscard]] std::string shorten_detail(std::string_view text, float width);

struct MarkSegment {
    gui::Vec2 a;
    gui::Vec2 b;
    float width = 0.0F;
    bool operator==(const MarkSegment&) const = default;
};
// Four corner brackets of two 16-point arms inset 16 points, and four
// 9-point ticks pointing at the centre from the middle of each side.
[[nodiscard]] std::array<MarkSegment, 12> viewfinder_marks(gui::Rect rect);

}  // namespace ondrel::wall
