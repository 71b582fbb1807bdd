#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "ondrel/gui/context.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// The records the kit's menus and menu bars keep between passes, in the
// context's temporary memory, and their accessors. Each accessor is one read
// or one read-modify-write under the context's memory lock.

// One row or bar button: its widget id and whether it is enabled.
struct MenuNavEntry {
    gui::Id id;
    bool enabled = false;
    bool operator==(const MenuNavEntry&) const = default;
};

// Focus requests of a menu: the first enabled row, the last, none.
inline constexpr std::uint8_t kMenuFocusFirst = 0;
inline constexpr std::uint8_t kMenuFocusLast = 1;
inline constexpr std::uint8_t kMenuFocusNone = 2;

// Width a dropdown is at least laid out with.
inline constexpr float kMenuMinWidth = 232.0F;

// One per open menu, under `menu_navigation_id` of its popup.
struct MenuNavState {
    std::vector<MenuNavEntry> items;  // rows in drawing order, renewed each pass
    std::uint64_t pass = 0;           // rows and widths are taken only in this pass
    gui::Id bar;                      // the bar the menu chain belongs to; none = 0
    float measured_width = 0.0F;      // widest row asked for in this pass
    float menu_width = 0.0F;          // settled popup width, changed by store_menu_width only
    bool keyboard_active = false;
    bool dismissed = false;  // closed from the keyboard
    std::uint8_t pending_focus = kMenuFocusNone;
    bool operator==(const MenuNavState&) const = default;
};

// One per menu bar, under `menu_bar_navigation_id` of the bar.
struct MenuBarNavState {
    std::vector<MenuNavEntry> buttons;
    gui::Id hover_target;
    std::uint8_t hover_switch = 2;  // 2 = no hover target
    std::uint64_t last_pass = 0;
    gui::Id pending_open;
    gui::Id restore_menu;
    gui::Id restore_focus;
    bool pointer_known = false;
    gui::Vec2 pointer_pos;
    bool operator==(const MenuBarNavState&) const = default;
};

[[nodiscard]] gui::Id menu_navigation_id(gui::Id popup);
[[nodiscard]] gui::Id menu_bar_navigation_id(gui::Id bar);

// Menus. `nav` is a navigation id the caller already derived; `popup` is the
// menu's popup id, from which it is derived here.
[[nodiscard]] std::optional<MenuNavState> load_menu_nav_state(const gui::Context& ctx, gui::Id nav);
[[nodiscard]] std::optional<MenuNavState> load_menu_nav_state_kit(const gui::Context& ctx,
                                                                  gui::Id popup);
[[nodiscard]] std::optional<MenuNavState> load_menu_nav_state_at(const gui::Context& ctx,
                                                                 gui::Id popup);
// The state of the menu that a Ui stack entry belongs to.
[[nodiscard]] std::optional<MenuNavState> load_popup_menu_nav_state(const gui::Context& ctx,
                                                                    const gui::UiStackEntry& entry);
// Replaces the record whole; nothing is read first.
void store_menu_nav_state(gui::Context& ctx, gui::Id nav, MenuNavState state);
// A row of the current pass: its flag updated in place, or appended. Nothing
// without a record of this pass.
void update_menu_items(gui::Context& ctx, gui::Id nav, std::uint64_t pass,
                       const gui::Response& row);
// Raises `measured_width` to `width` in a record of this pass.
void grow_menu_width(gui::Context& ctx, gui::Id nav, std::uint64_t pass, float width);
// Settles the popup width; creates the record when absent.
void store_menu_width(gui::Context& ctx, gui::Id nav, float width);
// Keyboard-driven with a focus request; clears `dismissed`.
void set_menu_pending_focus_kit(gui::Context& ctx, gui::Id popup, std::uint8_t request);
// Closed from the keyboard: `keyboard_active` off, `dismissed` on.
void update_menu_nav_state_kit(gui::Context& ctx, gui::Id popup);
void mark_menu_keyboard_active(gui::Context& ctx, gui::Id nav);
void set_menu_pending_focus(gui::Context& ctx, gui::Id nav, std::uint8_t request);

// The root heading (bar button at the top of a menu chain), under the
// navigation id with "root-heading".
void store_menu_root_heading(gui::Context& ctx, gui::Id nav, gui::Id heading);
[[nodiscard]] std::optional<gui::Id> load_menu_root_heading(const gui::Context& ctx, gui::Id popup);
[[nodiscard]] std::optional<gui::Id> load_menu_root_heading_kit(const gui::Context& ctx,
                                                                gui::Id popup);

// A bar's complete button list of a pass, under its navigation id with
// "complete".
[[nodiscard]] std::optional<std::vector<MenuNavEntry>> load_menu_complete(const gui::Context& ctx,
                                                                          gui::Id bar_nav);
// Keeps a copy; the bar record is left alone.
void store_menu_complete(gui::Context& ctx, gui::Id bar_nav, std::span<const MenuNavEntry> rows);
// Takes the list over and sets the bar record's `hover_switch` back to 2.
void reset_menu_complete(gui::Context& ctx, gui::Id bar_nav, std::vector<MenuNavEntry> rows);

// Menu bars. `bar` is the bar's id; `bar_nav` its navigation id.
[[nodiscard]] std::optional<MenuBarNavState> load_menu_bar_nav_state(const gui::Context& ctx,
                                                                     gui::Id bar);
[[nodiscard]] std::optional<MenuBarNavState> load_menu_bar_nav_state_kit(const gui::Context& ctx,
                                                                         gui::Id bar_nav);
struct MenuBarHover {
    gui::Id target;
    std::uint8_t switch_state = 2;
    bool operator==(const MenuBarHover&) const = default;
};
// (`hover_target`, `hover_switch`), from a default record when none is stored.
[[nodiscard]] MenuBarHover read_menu_bar_nav_entry(const gui::Context& ctx, gui::Id bar);
// Clears `pending_open` when it names `button` and `keep` is false; true then.
bool clear_menu_bar_nav_owner(gui::Context& ctx, gui::Id bar, bool keep, gui::Id button);
// Appends a bar button of this pass.
void update_menu_bar_nav_state(gui::Context& ctx, gui::Id bar, const gui::Response& button);
// Sets `pending_open`.
void update_menu_bar_nav_state_kit(gui::Context& ctx, gui::Id bar_nav, gui::Id button);
// Replaces the bar record whole.
void store_menu_bar_nav_state(gui::Context& ctx, gui::Id bar_nav, MenuBarNavState state);
// Load or default, change, store.
void merge_menu_bar_nav_state(gui::Context& ctx, gui::Id bar_nav,
                              gui::FunctionRef<void(MenuBarNavState&)> change);

}  // namespace ondrel::ecomp
