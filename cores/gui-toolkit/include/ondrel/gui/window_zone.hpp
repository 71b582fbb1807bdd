#pragma once

#include <optional>

#include "ondrel/gui/context.hpp"
#include "ondrel/gui/geometry.hpp"

namespace ondrel::gui {

// Width of the resize bands of a borderless window, in points.
inline constexpr float kResizeCornerBand = 12.0F;
inline constexpr float kResizeEdgeBand = 7.0F;

// The one rule for which edge or corner of a borderless window a point
// resizes: the kit's cursor and press use it, and so does the window's own
// hit test, so the cursor shape and the window manager's resize agree.
// Corners win over edges, the left column over the right and the top row
// over the bottom; all bounds are inclusive. Nothing while maximized or
// fullscreen.
[[nodiscard]] std::optional<ResizeZone> resize_zone_at(Vec2 pointer, Rect window,
                                                       bool maximized_or_fullscreen);

// The cursor shape that shows a resize in that direction.
[[nodiscard]] CursorIcon resize_cursor(ResizeZone zone);

}  // namespace ondrel::gui
