/*
 * Keeps the navigation records of menus and menu bars in the context's temporary memory. Some
 * functions take the id of a popup or bar and derive the record's key from it, while others expect
 * the derived key; mixing the two addresses a different record without any error. Changes to
 * single fields go through the helpers at the top, which load, change and store under one access.
 * Rows and widths are accepted just for a record of the current pass, so that record must exist
 * before the rows are drawn.
 */
#include <algorithm>
#include <cmath>

#include "ondrel/ecomp/menu_state.hpp"

namespace ondrel::ecomp {

namespace {

// A key of its own, because the heading is stored beside the menu's record and not inside it.
gui::Id root_heading_id(gui::Id nav) {
    return nav.with("root-heading");
}

gui::Id complete_id(gui::Id bar_nav) {
    return bar_nav.with("complete");
}

// Load or default, change, store: under one exclusive access.
template <class F>
void change_menu(gui::Context& ctx, gui::Id nav, F&& change) {
    ctx.write_memory(
        [&](gui::Memory& m) { m.update_temp<MenuNavState>(nav, std::forward<F>(change)); });
}

// Change only a record of the current pass.
template <class F>
void change_menu_in_pass(gui::Context& ctx, gui::Id nav, std::uint64_t pass, F&& change) {
    // The pass test and the update share one write access, so the record cannot change between
    // them. A late call from an older pass is dropped silently.
    ctx.write_memory([&](gui::Memory& m) {
        // A const peek first, so a missing record is not created.
        if (const MenuNavState* s = m.peek_temp<MenuNavState>(nav); s == nullptr || s->pass != pass)
            return;
        m.update_temp<MenuNavState>(nav, std::forward<F>(change));
    });
}

template <class F>
void change_bar(gui::Context& ctx, gui::Id bar_nav, F&& change) {
    ctx.write_memory(
        [&](gui::Memory& m) { m.update_temp<MenuBarNavState>(bar_nav, std::forward<F>(change)); });
}

}  // namespace

gui::Id menu_navigation_id(gui::Id popup) {
    return popup.with("ecomp-menu-navigation");
}

gui::Id menu_bar_navigation_id(gui::Id bar) {
    return bar.with("ecomp-menu-bar-navigation");
}

// Returns a copy or nothing; changing the copy has no effect until it is stored again.
std::optional<MenuNavState> load_menu_nav_state(const gui::Context& ctx, gui::Id nav) {
    return ctx.get_temp<MenuNavState>(nav);
}

std::optional<MenuNavState> load_menu_nav_state_kit(const gui::Context& ctx, gui::Id popup) {
    return load_menu_nav_state(ctx, menu_navigation_id(popup));
}

std::optional<MenuNavState> load_menu_nav_state_at(const gui::Context& ctx, gui::Id popup) {
    return load_menu_nav_state_kit(ctx, popup);
}

std::optional<MenuNavState> load_popup_menu_nav_state(const gui::Context& ctx,
                                                      const gui::UiStackEntry& entry) {
    // Takes the entry's own id as the popup id and ignores its tags, unlike enclosing_menu.
    return load_menu_nav_state(ctx, menu_navigation_id(entry.id));
}

// Replaces the whole record, including the items and widths gathered so far; the update functions
// below touch single fields.
void store_menu_nav_state(gui::Context& ctx, gui::Id nav, MenuNavState state) {
    ctx.insert_temp(nav, std::move(state));
}

// Items keep the order in which they were first registered. A row that registers twice in a pass
// keeps its place and just has its enabled flag refreshed.
void update_menu_items(gui::Context& ctx, gui::Id nav, std::uint64_t pass,
                       const gui::Response& row) {
    change_menu_in_pass(ctx, nav, pass, [&](MenuNavState& s) {
        const auto it = std::find_if(s.items.begin(), s.items.end(),
                                     [&](const MenuNavEntry& e) { return e.id == row.id; });
        if (it != s.items.end()) {
            it->enabled = row.enabled;
        } else {
            s.items.push_back({row.id, row.enabled});
        }
    });
}

void grow_menu_width(gui::Context& ctx, gui::Id nav, std::uint64_t pass, float width) {
    change_menu_in_pass(ctx, nav, pass, [&](MenuNavState& s) {
        // NaN stands for not measured yet and needs its own test, since a comparison with NaN is
        // false. Widths of 210, 240 and 200 leave 240.
        if (std::isnan(s.measured_width) || width > s.measured_width) s.measured_width = width;
    });
}

void store_menu_width(gui::Context& ctx, gui::Id nav, float width) {
    // Kept apart from measured_width: menu_popup_width reads this value, so a measurement in
    // progress does not resize the popup.
    change_menu(ctx, nav, [&](MenuNavState& s) { s.menu_width = width; });
}

// Hands the menu to the keyboard. Clearing dismissed matters as much as the request, because a
// submenu with that flag is held back while the pointer rests.
void set_menu_pending_focus_kit(gui::Context& ctx, gui::Id popup, std::uint8_t request) {
    change_menu(ctx, menu_navigation_id(popup), [&](MenuNavState& s) {
        s.keyboard_active = true;
        s.dismissed = false;
        s.pending_focus = request;
    });
}

// Records that the menu was dismissed, which show_menu_button reads to keep a resting pointer from
// reopening a submenu. A pending focus request is left as it is.
void update_menu_nav_state_kit(gui::Context& ctx, gui::Id popup) {
    change_menu(ctx, menu_navigation_id(popup), [](MenuNavState& s) {
        s.keyboard_active = false;
        s.dismissed = true;
    });
}

void mark_menu_keyboard_active(gui::Context& ctx, gui::Id nav) {
    change_menu(ctx, nav, [](MenuNavState& s) { s.keyboard_active = true; });
}

void set_menu_pending_focus(gui::Context& ctx, gui::Id nav, std::uint8_t request) {
    // Changes the request alone; keyboard_active and dismissed keep their values, unlike in
    // set_menu_pending_focus_kit.
    change_menu(ctx, nav, [&](MenuNavState& s) { s.pending_focus = request; });
}

void store_menu_root_heading(gui::Context& ctx, gui::Id nav, gui::Id heading) {
    ctx.insert_temp(root_heading_id(nav), heading);
}

std::optional<gui::Id> load_menu_root_heading(const gui::Context& ctx, gui::Id popup) {
    // Takes the popup id, whereas store_menu_root_heading takes the derived key; they meet when
    // that key came from menu_navigation_id.
    return ctx.get_temp<gui::Id>(root_heading_id(menu_navigation_id(popup)));
}

std::optional<gui::Id> load_menu_root_heading_kit(const gui::Context& ctx, gui::Id popup) {
    return load_menu_root_heading(ctx, popup);
}

std::optional<std::vector<MenuNavEntry>> load_menu_complete(const gui::Context& ctx,
                                                            gui::Id bar_nav) {
    return ctx.get_temp<std::vector<MenuNavEntry>>(complete_id(bar_nav));
}

void store_menu_complete(gui::Context& ctx, gui::Id bar_nav, std::span<const MenuNavEntry> rows) {
    // Copies the rows, so the caller's span may end after the call.
    ctx.insert_temp(complete_id(bar_nav), std::vector<MenuNavEntry>(rows.begin(), rows.end()));
}

// Stores the rows and moves the hover switch to 2 under one access, so a reader cannot see one
// without the other. A missing bar record is created.
void reset_menu_complete(gui::Context& ctx, gui::Id bar_nav, std::vector<MenuNavEntry> rows) {
    ctx.write_memory([&](gui::Memory& m) {
        m.insert_temp(complete_id(bar_nav), std::move(rows));
        m.update_temp<MenuBarNavState>(bar_nav, [](MenuBarNavState& s) { s.hover_switch = 2; });
    });
}

std::optional<MenuBarNavState> load_menu_bar_nav_state_kit(const gui::Context& ctx,
                                                           gui::Id bar_nav) {
    return ctx.get_temp<MenuBarNavState>(bar_nav);
}

std::optional<MenuBarNavState> load_menu_bar_nav_state(const gui::Context& ctx, gui::Id bar) {
    return load_menu_bar_nav_state_kit(ctx, menu_bar_navigation_id(bar));
}

MenuBarHover read_menu_bar_nav_entry(const gui::Context& ctx, gui::Id bar) {
    // Reads two fields in place instead of copying the record with its button list. Without a
    // record the result is the default.
    return ctx.read_memory([&](const gui::Memory& m) {
        const MenuBarNavState* s = m.peek_temp<MenuBarNavState>(menu_bar_navigation_id(bar));
        return s == nullptr ? MenuBarHover{} : MenuBarHover{s->hover_target, s->hover_switch};
    });
}

// Takes the pending open request if it belongs to this button. The first matching call returns
// true and empties the slot, so a second one returns false; with keep set, nothing is read or
// changed.
bool clear_menu_bar_nav_owner(gui::Context& ctx, gui::Id bar, bool keep, gui::Id button) {
    if (keep) return false;
    const gui::Id nav = menu_bar_navigation_id(bar);
    return ctx.write_memory([&](gui::Memory& m) {
        // A default record has no owner; it is stored only when it changes.
        const MenuBarNavState* s = m.peek_temp<MenuBarNavState>(nav);
        // A missing record counts as an empty id, so the call returns false for a real button and
        // creates no record.
        if ((s == nullptr ? gui::Id() : s->pending_open) != button) return false;
        m.update_temp<MenuBarNavState>(nav, [](MenuBarNavState& r) { r.pending_open = gui::Id(); });
        return true;
    });
}

void update_menu_bar_nav_state(gui::Context& ctx, gui::Id bar, const gui::Response& button) {
    change_bar(ctx, menu_bar_navigation_id(bar), [&](MenuBarNavState& s) {
        // Appends without looking for an earlier entry, unlike update_menu_items, so a button
        // should register once per pass. The list follows the order of the calls.
        s.buttons.push_back({button.id, button.enabled});
    });
}

void update_menu_bar_nav_state_kit(gui::Context& ctx, gui::Id bar_nav, gui::Id button) {
    // There is one slot per bar, so a later request replaces an earlier one that has not been
    // taken.
    change_bar(ctx, bar_nav, [&](MenuBarNavState& s) { s.pending_open = button; });
}

void store_menu_bar_nav_state(gui::Context& ctx, gui::Id bar_nav, MenuBarNavState state) {
    ctx.insert_temp(bar_nav, std::move(state));
}

void merge_menu_bar_nav_state(gui::Context& ctx, gui::Id bar_nav,
                              gui::FunctionRef<void(MenuBarNavState&)> change) {
    // The callback runs while the memory is held for writing, so it should work on the record
    // alone and not call back into the context.
    change_bar(ctx, bar_nav, [&](MenuBarNavState& s) { change(s); });
}

}  // namespace ondrel::ecomp
