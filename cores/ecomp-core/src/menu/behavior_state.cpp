/*
 * Works out where menu code is and what the keyboard should do next. The ui stack is searched
 * outwards for the tags that menus and bars leave on it, and the id found there leads to the
 * navigation record. Rows use this to add themselves and their width to their menu under the
 * current pass number.
 */
#include <algorithm>
#include <any>
#include <cmath>
#include <variant>

#include "ondrel/ecomp/menu.hpp"

namespace ondrel::ecomp {

std::optional<gui::Id> pick_menu_focus_target(std::span<const MenuNavEntry> entries,
                                              std::optional<gui::Id> current, std::uint8_t mode,
                                              bool reverse) {
    std::vector<gui::Id> enabled;
    for (const auto& e : entries) {
        if (e.enabled) enabled.push_back(e.id);
    }
    if (enabled.empty()) return std::nullopt;
    if (mode == kMenuFocusFirst) return enabled.front();
    if (mode == kMenuFocusLast) return enabled.back();
    const auto it = current ? std::find(enabled.begin(), enabled.end(), *current) : enabled.end();
    // Without a usable current item, for example when it has just been disabled, moving starts
    // from the near end.
    if (it == enabled.end()) return reverse ? enabled.back() : enabled.front();
    const auto n = enabled.size();
    const auto i = static_cast<std::size_t>(it - enabled.begin());
    // Wraps at both ends. With three enabled items, forward from index 2 gives 3 % 3 = 0 and back
    // from 0 gives (0 + 3 - 1) % 3 = 2; adding n first keeps the unsigned value from dropping
    // below zero.
    return enabled[reverse ? (i + n - 1) % n : (i + 1) % n];
}

bool consume_plain_key(gui::Context& ctx, gui::Key key) {
    gui::InputFrame& in = ctx.input();
    bool any = false;
    const auto events = in.events();
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (in.is_consumed(i)) continue;
        const auto* k = std::get_if<gui::KeyEvent>(&events[i]);
        // Shift and Alt do not change what an arrow means in a menu.
        if (k == nullptr || !k->pressed || k->key != key || k->modifiers.ctrl ||
            k->modifiers.command) {
            continue;
        }
        // The loop goes on after a match, so several queued presses count as one move and none is
        // left for other widgets.
        in.consume_event(i);
        any = true;
    }
    return any;
}

void focus_menu_item(gui::Context& ctx, gui::Id id) {
    ctx.request_focus(id);
    ctx.request_repaint();
}

std::optional<gui::Id> enclosing_menu(const gui::Ui& ui) {
    for (const gui::UiStackEntry* e = &ui.stack(); e != nullptr; e = e->parent) {
        if (const std::any* tag = e->tag("ecomp-menu")) {
            // A tag holding another type gives null, and the search continues outwards.
            if (const auto* id = std::any_cast<gui::Id>(tag)) return *id;
        }
    }
    return std::nullopt;
}

std::optional<gui::Id> enclosing_menu_bar(const gui::Ui& ui) {
    for (const gui::UiStackEntry* e = &ui.stack(); e != nullptr; e = e->parent) {
        // A dropdown opened from the bar is not itself in the bar.
        if (e->tag("ecomp-menu") != nullptr) return std::nullopt;
        if (const std::any* tag = e->tag("ecomp-menu-bar")) {
            if (const auto* id = std::any_cast<gui::Id>(tag)) return *id;
        }
    }
    return std::nullopt;
}

void register_menu_item(const gui::Ui& ui, const gui::Response& row) {
    const auto popup = enclosing_menu(ui);
    if (!popup) return;
    gui::Context& ctx = ui.ctx();
    update_menu_items(ctx, menu_navigation_id(*popup), ctx.cumulative_pass_nr(), row);
}

void record_menu_item_width(const gui::Ui& ui, float width) {
    const auto popup = enclosing_menu(ui);
    // An infinite width would stick, because the record just grows.
    if (!popup || !std::isfinite(width)) return;
    gui::Context& ctx = ui.ctx();
    grow_menu_width(ctx, menu_navigation_id(*popup), ctx.cumulative_pass_nr(), width);
}

float menu_popup_width(const gui::Context& ctx, gui::Id popup) {
    const auto state = load_menu_nav_state_kit(ctx, popup);
    if (!state) return MENU_MIN_WIDTH;
    // The minimum also holds before a first measurement is stored.
    return std::max(state->menu_width, MENU_MIN_WIDTH);
}

}  // namespace ondrel::ecomp
