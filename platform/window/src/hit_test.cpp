/*
 * Works out what a point in a window stands for: a resize edge or corner, a place to drag by, or
 * plain content. The zones of the gui layer translate one to one into hit results, and the caller
 * passes the drag areas and window state in.
 */
#include "ondrel/window/hit_test.hpp"

#include "ondrel/gui/window_zone.hpp"

namespace ondrel::window {

namespace {

HitResult hit_of(gui::ResizeZone zone) {
    switch (zone) {
        case gui::ResizeZone::North:
            return HitResult::ResizeTop;
        case gui::ResizeZone::South:
            return HitResult::ResizeBottom;
        case gui::ResizeZone::East:
            return HitResult::ResizeRight;
        case gui::ResizeZone::West:
            return HitResult::ResizeLeft;
        case gui::ResizeZone::NorthEast:
            return HitResult::ResizeTopRight;
        case gui::ResizeZone::SouthEast:
            return HitResult::ResizeBottomRight;
        case gui::ResizeZone::NorthWest:
            return HitResult::ResizeTopLeft;
        case gui::ResizeZone::SouthWest:
            return HitResult::ResizeBottomLeft;
    }
    return HitResult::Normal;
}

}  // namespace

HitResult hit_test(gui::Vec2 p, gui::Vec2 size, const HitRegions& regions) {
    if (regions.resizable) {
        const auto zone =
            gui::resize_zone_at(p, gui::Rect::from_min_size({0.0F, 0.0F}, size), regions.maximized);
        // Edges are asked first, so where a drag area reaches into a resize zone, the resize wins.
        if (zone) return hit_of(*zone);
    }
    for (const auto& area : regions.drag_areas) {
        if (area.contains(p)) return HitResult::Draggable;
    }
    return HitResult::Normal;
}

}  // namespace ondrel::window
