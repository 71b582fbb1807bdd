/*
 * Tells which resize border of a window a point lies on, and which cursor fits that border. Both
 * functions depend on their arguments alone.
 */
#include "ondrel/gui/window_zone.hpp"

namespace ondrel::gui {

// There is no test that p is inside r, so a point beyond an edge counts as on it.
std::optional<ResizeZone> resize_zone_at(Vec2 p, Rect r, bool maximized_or_fullscreen) {
    if (maximized_or_fullscreen) return std::nullopt;
    const float c = kResizeCornerBand;
    // Corners come before edges, or a point in both would be reported as an edge. A point in the
    // corner band on x but not on y falls through to the edge tests.
    if (p.x <= r.min.x + c) {
        if (p.y <= r.min.y + c) return ResizeZone::NorthWest;
        if (p.y >= r.max.y - c) return ResizeZone::SouthWest;
    } else if (p.x >= r.max.x - c) {
        if (p.y <= r.min.y + c) return ResizeZone::NorthEast;
        if (p.y >= r.max.y - c) return ResizeZone::SouthEast;
    }
    const float e = kResizeEdgeBand;
    if (p.x <= r.min.x + e) return ResizeZone::West;
    if (p.x >= r.max.x - e) return ResizeZone::East;
    if (p.y <= r.min.y + e) return ResizeZone::North;
    if (p.y >= r.max.y - e) return ResizeZone::South;
    return std::nullopt;
}

CursorIcon resize_cursor(ResizeZone zone) {
    switch (zone) {
        case ResizeZone::NorthWest:
        case ResizeZone::SouthEast:
            return CursorIcon::ResizeNwSe;
        case ResizeZone::NorthEast:
        case ResizeZone::SouthWest:
            return CursorIcon::ResizeNeSw;
        case ResizeZone::West:
        case ResizeZone::East:
            return CursorIcon::ResizeHorizontal;
        case ResizeZone::North:
        case ResizeZone::South:
            return CursorIcon::ResizeVertical;
    }
    // Reached only by a value outside the listed zones.
    return CursorIcon::Default;
}

}  // namespace ondrel::gui
