/*
 * Joins two responses into one that covers both rectangles and has a flag set when either side has
 * it.
 */
#include "ondrel/gui/response.hpp"

namespace ondrel::gui {

Response Response::merged(const Response& other) const {
    Response r = *this;
    r.rect = rect.union_with(other.rect);
    r.hovered |= other.hovered;
    r.clicked |= other.clicked;
    r.secondary_clicked |= other.secondary_clicked;
    r.double_clicked |= other.double_clicked;
    r.keyboard_activated |= other.keyboard_activated;
    r.is_pointer_button_down_on |= other.is_pointer_button_down_on;
    r.drag_started |= other.drag_started;
    r.dragged |= other.dragged;
    r.drag_stopped |= other.drag_stopped;
    // The deltas are not added up: this side's counts if it was dragged, otherwise the other's.
    // press_pos prefers this side too.
    r.drag_delta = dragged ? drag_delta : other.drag_delta;
    r.has_focus |= other.has_focus;
    r.gained_focus |= other.gained_focus;
    r.lost_focus |= other.lost_focus;
    r.changed |= other.changed;
    if (!r.press_pos) r.press_pos = other.press_pos;
    return r;
}

}  // namespace ondrel::gui
