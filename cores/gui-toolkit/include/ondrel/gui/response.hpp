#pragma once

#include <optional>

#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/id.hpp"

namespace ondrel::gui {

struct Sense {
    bool click = false;
    bool drag = false;
    bool focusable = false;
    // Enter and Space on the focused widget count as a click; a text editor
    // turns this off, since for it they are typing.
    bool activates_on_keys = true;

    [[nodiscard]] static constexpr Sense hover() { return {}; }
    [[nodiscard]] static constexpr Sense clickable() { return {true, false, true}; }
    [[nodiscard]] static constexpr Sense draggable() { return {false, true, true}; }
    [[nodiscard]] static constexpr Sense click_and_drag() { return {true, true, true}; }
    [[nodiscard]] static constexpr Sense focus_only() { return {false, false, true}; }
    [[nodiscard]] constexpr bool interactive() const { return click || drag; }
};

// What happened to one widget in this frame.
struct Response {
    Id id;
    Rect rect;
    Sense sense;
    bool enabled = true;
    bool hovered = false;
    bool clicked = false;  // primary press and release inside, or keyboard activation
    bool secondary_clicked = false;
    bool double_clicked = false;
    bool keyboard_activated = false;
    bool is_pointer_button_down_on = false;  // held
    bool drag_started = false;
    bool dragged = false;
    bool drag_stopped = false;
    Vec2 drag_delta;
    bool has_focus = false;
    bool gained_focus = false;
    bool lost_focus = false;
    bool changed = false;  // the widget changed the caller's data
    // Where the press of this frame's pointer click happened; none for a
    // keyboard activation.
    std::optional<Vec2> press_pos;

    void mark_changed() { changed = true; }
    // Union of two responses, as for a widget made of two interactive parts.
    [[nodiscard]] Response merged(const Response& other) const;
};

}  // namespace ondrel::gui
