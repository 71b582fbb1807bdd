#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "ondrel/ecomp/icon.hpp"
#include "ondrel/ecomp/menu_state.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/input.hpp"
#include "ondrel/gui/popup.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// Narrowest a dropdown's content region (and so each of its rows) ever is.
inline constexpr float MENU_MIN_WIDTH = kMenuMinWidth;

// The reasons a menu throws a pass away; the frame runs it again.
inline constexpr std::string_view kAlignMenuReason = "align menu row widths";
inline constexpr std::string_view kMeasureHoveredMenuReason = "measure the newly hovered menu";
inline constexpr std::string_view kHoverTargetDisabledReason =
    "menu hover target became disabled this pass";

// One row of a dropdown, built by the caller for one pass.
struct MenuItemOptions {
    std::string label;
    std::optional<gui::KeyboardShortcut> shortcut;  // shown only; the owner handles the keys
    bool enabled = true;
    bool checked = false;      // the check mark takes the icon's place
    std::uint8_t variant = 0;  // 1: destructive
    bool attention = false;
    IconId icon = ICON_NONE;
};

// A style change the toolkit applies through a shared callable.
using StyleChange = std::function<void(gui::Style&)>;
// The dropdown look: the whole kit style first, then the popup's table.
[[nodiscard]] StyleChange menu_popup_style(const ThemeTokens& tokens);
// The bar look, laid over the style in force.
[[nodiscard]] StyleChange menu_bar_style(const ThemeTokens& tokens);
// The popup table alone, for a region that already has the kit style.
void apply_menu_popup_table(const ThemeTokens& tokens, gui::Style& style);

// A row's hover fill at transition value `t`.
[[nodiscard]] gui::Color32 menu_item_hover_fill(const ThemeTokens& tokens, bool attention, float t);
// A row's label colour; `region_enabled` is the region's state, not the row's.
[[nodiscard]] gui::Color32 menu_item_label_colour(const ThemeTokens& tokens,
                                                  const MenuItemOptions& options,
                                                  bool region_enabled);

// What a dropdown's item list needs to find its menu, its opener and its bar.
struct MenuNavLink {
    gui::Id opener_id;
    gui::Id popup_id;
    gui::Id parent_id;  // none at top level
    gui::Id bar_id;     // none outside a bar
};

// Focus modes of pick_menu_focus_target.
inline constexpr std::uint8_t kMenuFocusStep = 2;

// The enabled entry to focus: the first (mode 0), the last (mode 1), or the
// one after (before, with `reverse`) `current`, wrapping; from outside the
// list the first (the last with `reverse`).
[[nodiscard]] std::optional<gui::Id> pick_menu_focus_target(std::span<const MenuNavEntry> entries,
                                                            std::optional<gui::Id> current,
                                                            std::uint8_t mode, bool reverse);
// Takes every press of `key` made without Ctrl or Command out of the pass.
bool consume_plain_key(gui::Context& ctx, gui::Key key);
void focus_menu_item(gui::Context& ctx, gui::Id id);

// The popup id of the kit dropdown `ui` sits in; none outside one.
[[nodiscard]] std::optional<gui::Id> enclosing_menu(const gui::Ui& ui);
// Lists a row in its dropdown's record of this pass.
void register_menu_item(const gui::Ui& ui, const gui::Response& row);
// Raises the dropdown's widest row of this pass; ignored outside a dropdown
// and for a width that is no number.
void record_menu_item_width(const gui::Ui& ui, float width);
// The dropdown's settled width, at least MENU_MIN_WIDTH.
[[nodiscard]] float menu_popup_width(const gui::Context& ctx, gui::Id popup);

[[nodiscard]] gui::Response show_menu_item(gui::Ui& ui, const MenuItemOptions& options);
[[nodiscard]] gui::Response paint_menu_item(gui::Ui& ui, const MenuItemOptions& options);

// The first and the last step of every dropdown's item list.
void begin_menu_list(gui::Ui& ui, const MenuNavLink& link);
void finish_menu_list(gui::Ui& ui, const MenuNavLink& link);
// Closes one menu level and hands focus back to its opener.
void close_menu_level(gui::Ui& ui, const MenuNavLink& link);

// Opening keys on a focused, enabled menu button: sets `open_request` and
// gives the focus mode of the opening.
[[nodiscard]] std::uint8_t handle_menu_button_keys(gui::Ui& ui, const gui::Response& button,
                                                   bool is_submenu, bool& open_request);
void request_menu_focus_on_open(gui::Context& ctx, gui::Id popup, std::uint8_t mode);
void apply_menu_open_request(gui::Ui& ui, const gui::Response& button, bool is_submenu,
                             gui::Id popup, bool request);
// A submenu driven by the keyboard stays open wherever the pointer rests.
void keep_keyboard_submenu_open(gui::Ui& ui, gui::Id popup, bool keyboard_activated, bool was_open);
// The ring of a focused bar button whose dropdown is closed.
void paint_menu_focus_ring(gui::Ui& ui, const gui::Response& button, const ThemeTokens& tokens,
                           bool was_open);
// Keeps the menu and every submenu open below it shown and on top in this
// pass; a cycle in the chain ends it.
void keep_menu_chain_shown(gui::Context& ctx, gui::Id popup);

// The dropdown's contents: the kit popup look, at least menu_popup_width wide,
// then the caller's rows between the list's first and last step.
void show_menu_dropdown(gui::Ui& ui, const ThemeTokens& tokens, const MenuNavLink& link,
                        gui::FunctionRef<void(gui::Ui&)> rows);

// How a top-level dropdown is drawn: its style, and whether it is shown in
// this pass although closed (to be measured).
struct MenuPopupLook {
    std::shared_ptr<const gui::Style> style;
    bool force_show = false;
};
// The dropdown of a top-level menu button, toggled by the button's
// activation; clicks are ignored in the pass that opened it.
bool menu_popup_for_button(gui::Ui& ui, const gui::Response& button, gui::PopupCloseBehavior close,
                           const MenuPopupLook& look, gui::FunctionRef<void(gui::Ui&)> contents);

// Steps to the previous (`reverse`) or next enabled bar menu and opens it
// with its first row focused.
void move_to_adjacent_bar_menu(gui::Ui& ui, const MenuNavLink& link, bool reverse);
// The id of the menu bar `ui` sits in; none outside one.
[[nodiscard]] std::optional<gui::Id> enclosing_menu_bar(const gui::Ui& ui);

// The menu bar scope: a row with the kit bar look whose menu buttons share
// keyboard navigation along the bar.
void with_menu_bar_style(gui::Ui& ui, gui::FunctionRef<void(gui::Ui&)> contents);

struct MenuButtonResponse {
    gui::Response button;
    bool shown = false;
};
// A menu button and its dropdown: in a bar or alone at top level, or a
// submenu inside another dropdown.
[[nodiscard]] MenuButtonResponse show_menu_button(gui::Ui& ui, std::string_view title,
                                                  gui::FunctionRef<void(gui::Ui&)> rows);

}  // namespace ondrel::ecomp
