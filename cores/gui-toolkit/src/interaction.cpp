/*
 * Turns pointer actions, focus and activation keys into a Response while each widget is declared.
 * interact records the widget for hit testing, then settles hovering, the frame's actions, a
 * continuing drag, focus and keys, in that order. The press in progress and the last click live in
 * `now`, shared by all widgets, so only one widget is pressed at a time. What lies on top comes
 * from `hover_top` and the areas of the previous frame.
 */
#include <algorithm>

#include "context_state.hpp"
#include "ondrel/gui/context.hpp"

// Focus, and pointer presses, clicks, drags and hovering as widgets see them.

namespace ondrel::gui {

namespace {

// A drag needs more than this distance, so a movement of exactly 6 is still a click.
constexpr float drag_threshold = 6.0F;
constexpr double double_click_seconds = 0.3;
constexpr float double_click_distance = 6.0F;

}  // namespace

// ---------------------------------------------------------------------------
// Focus

Id Context::focused() const {
    return state_->now.focused;
}
bool Context::has_focus(Id id) const {
    return !id.is_none() && state_->now.focused == id;
}
void Context::request_focus(Id id) {
    state_->now.focused = id;
}
void Context::surrender_focus(Id id) {
    // Does nothing when another widget has taken the focus meanwhile, so a late call cannot steal
    // it.
    if (state_->now.focused == id) state_->now.focused = Id();
}
void Context::set_focus_lock(Id id, FocusLock lock) {
    state_->focus_lock_id = id;
    state_->focus_lock = lock;
}
std::span<const Id> Context::focus_order() const {
    return state_->prev_focus_order;
}

// ---------------------------------------------------------------------------
// Interaction

Response Context::interact(LayerId layer, Rect clip, bool enabled, Id id, Rect rect, Sense sense) {
    auto& s = *state_;
    Response r;
    r.id = id;
    r.rect = rect;
    r.sense = sense;
    r.enabled = enabled;
    // Only the visible part of the widget reacts; parts outside the clip take neither hovering nor
    // presses.
    const Rect hit = rect.intersect(clip);
    const bool clickable = sense.click || sense.drag;
    s.note_layer(layer);
    if (enabled && (clickable || sense.focusable) && !id.is_none()) {
        s.widgets.push_back({id, hit, layer, sense, 0});
        if (sense.focusable) s.focus_order.push_back(id);
    }
    // A disabled widget has noted its layer by now but was not recorded as a target, and its
    // response carries no interaction.
    if (!enabled) return r;

    auto& now = s.now;
    const auto& pos = s.input.pointer_pos_;
    if (pos && hit.contains(*pos)) {
        bool on_top = false;
        if (clickable || sense.focusable) {
            // Interactive widgets compare with the topmost widget, passive ones only with the
            // topmost layer, so a label under a button's layer can tell it is covered without
            // being a target itself.
            on_top = s.hover_top.is_none() || s.hover_top == id;
        } else {
            const auto top_layer = layer_at(*pos);
            on_top = !top_layer || *top_layer == layer;
        }
        // A press that has not become a drag leaves the hovering of other widgets alone.
        const bool other_drag = !now.pressed_id.is_none() && now.pressed_id != id && now.is_drag;
        r.hovered = on_top && !other_drag;
    }

    for (auto& action : s.actions) {
        if (action.button == PointerButton::Primary && clickable) {
            if (action.pressed) {
                // The press belongs to the widget found on top of it. If none was found, the first
                // widget declared that contains the position claims it, and `claimed` shuts out
                // those after it.
                const bool mine =
                    action.top == id || (action.top.is_none() && action.claimed.is_none());
                if (mine && hit.contains(action.pos)) {
                    action.claimed = id;
                    now.pressed_id = id;
                    now.press_origin = action.pos;
                    now.press_time = s.input.time_;
                    // A widget that only drags starts at the press; one that also clicks must wait
                    // for the threshold to tell the two apart.
                    now.is_drag = sense.drag && !sense.click;
                    if (now.is_drag) r.drag_started = true;
                    if (sense.focusable) now.focused = id;
                }
            } else if (now.pressed_id == id) {
                // A move and a release within one frame still make a drag.
                if (sense.drag && !now.is_drag &&
                    (action.pos - now.press_origin).length() > drag_threshold) {
                    now.is_drag = true;
                    r.drag_started = true;
                    r.dragged = true;
                    r.drag_delta = s.input.pointer_delta_;
                }
                // A click needs the release inside the visible part and no drag. Pressed at x = 10
                // and released at x = 20, a widget sensing both reports a drag, since 10 exceeds
                // 6.
                if (sense.click && !now.is_drag && hit.contains(action.pos)) {
                    r.clicked = true;
                    r.press_pos = now.press_origin;
                    const bool near =
                        (action.pos - now.last_click_pos).length() <= double_click_distance;
                    if (now.last_click_id == id &&
                        s.input.time_ - now.last_click_time <= double_click_seconds && near) {
                        r.double_clicked = true;
                        // Forgetting the click makes a third one start over: clicks at 0.0, 0.2
                        // and 0.4 seconds report single, double, single.
                        now.last_click_id = Id();
                    } else {
                        now.last_click_id = id;
                        now.last_click_time = s.input.time_;
                        now.last_click_pos = action.pos;
                    }
                }
                if (now.is_drag) r.drag_stopped = true;
                // Cleared only after the response flags were derived from them, and before the
                // held-button test below, which therefore no longer applies to a released widget.
                now.pressed_id = Id();
                now.is_drag = false;
            }
        } else if (action.button == PointerButton::Secondary && sense.click && !action.pressed) {
            if (hit.contains(action.pos) && (action.top == id || action.top.is_none()))
                r.secondary_clicked = true;
        }
    }

    // Runs after the actions, so a press from this very frame already counts as held.
    if (now.pressed_id == id) {
        r.is_pointer_button_down_on = true;
        if (sense.drag && !now.is_drag && pos &&
            (*pos - now.press_origin).length() > drag_threshold) {
            now.is_drag = true;
            r.drag_started = true;
        }
        if (sense.drag && now.is_drag) {
            r.dragged = true;
            r.drag_delta = s.input.pointer_delta_;
        }
    }

    r.has_focus = now.focused == id && !id.is_none();
    // Compared with the focus seen in the previous frame, so a change shows up as gained on one
    // widget and lost on the other.
    r.gained_focus = r.has_focus && s.seen_focus_prev != id;
    r.lost_focus = !r.has_focus && s.seen_focus_prev == id && !id.is_none();
    if (sense.click && sense.activates_on_keys && r.has_focus) {
        // Enter is tried first and Space only if it fails, so one call takes at most one key
        // press, and only one without modifiers.
        if (s.input.consume_key(Modifiers::none(), Key::Enter) ||
            s.input.consume_key(Modifiers::none(), Key::Space)) {
            r.clicked = true;
            r.keyboard_activated = true;
        }
    }
    return r;
}

Id Context::dragged_id() const {
    const auto& now = state_->now;
    return now.is_drag ? now.pressed_id : Id();
}

void Context::stop_dragging() {
    auto& now = state_->now;
    // With the press forgotten, the release that follows yields neither a click nor drag_stopped
    // for the widget.
    now.pressed_id = Id();
    now.is_drag = false;
}

bool Context::is_being_dragged(Id id) const {
    return !id.is_none() && dragged_id() == id;
}

Id Context::hovered_widget() const {
    return state_->hover_top;
}

std::optional<LayerId> Context::layer_at(Vec2 pos) const {
    const auto& s = *state_;
    const AreaRecord* best = nullptr;
    for (const auto& area : s.prev_areas) {
        if (!area.rect.contains(pos)) continue;
        // At equal rank the later record wins.
        if (best == nullptr || area.rank >= best->rank) best = &area;
    }
    if (best == nullptr) return std::nullopt;
    return best->layer;
}

}  // namespace ondrel::gui
