#pragma once

#include <cstdint>
#include <span>

#include "ondrel/gui/geometry.hpp"

namespace ondrel::window {

// What a point of a borderless window does when pressed.
enum class HitResult : std::uint8_t {
    Normal,
    Draggable,
    ResizeTopLeft,
    ResizeTop,
    ResizeTopRight,
    ResizeRight,
    ResizeBottomRight,
    ResizeBottom,
    ResizeBottomLeft,
    ResizeLeft
};

struct HitRegions {
    bool resizable = true;   // false: not resizable from the edges
    bool maximized = false;  // a maximized or fullscreen window does not resize from its edges
    std::span<const gui::Rect> drag_areas;
};

// Edges and corners resize by the toolkit's zone rule (the same one that picks
// the kit's resize cursor), then the drag areas move the window, everything
// else is the application's.
[[nodiscard]] HitResult hit_test(gui::Vec2 point, gui::Vec2 window_size, const HitRegions& regions);

}  // namespace ondrel::window
