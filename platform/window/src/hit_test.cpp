#include "ondrel/window/hit_test.hpp"

namespace ondrel::window {

HitResult hit_test(gui::Vec2 p, gui::Vec2 size, const HitRegions& regions) {
    const float b = regions.resize_border;
    if (b > 0.0F && !regions.maximized) {
        const float corner = 2.0F * b;
        const bool left = p.x < b;
        const bool right = p.x >= size.x - b;
        const bool top = p.y < b;
        const bool bottom = p.y >= size.y - b;
        const bool near_left = p.x < corner;
        const bool near_right = p.x >= size.x - corner;
        const bool near_top = p.y < corner;
        const bool near_bottom = p.y >= size.y - corner;
        if ((top && near_left) || (left && near_top)) return HitResult::ResizeTopLeft;
        if ((top && near_right) || (right && near_top)) return HitResult::ResizeTopRight;
        if ((bottom && near_left) || (left && near_bottom)) return HitResult::ResizeBottomLeft;
        if ((bottom && near_right) || (right && near_bottom)) return HitResult::ResizeBottomRight;
        if (top) return HitResult::ResizeTop;
        if (bottom) return HitResult::ResizeBottom;
        if (left) return HitResult::ResizeLeft;
        if (right) return HitResult::ResizeRight;
    }
    for (const auto& area : regions.drag_areas) {
        if (area.contains(p)) return HitResult::Draggable;
    }
    return HitResult::Normal;
}

}  // namespace ondrel::window
