#pragma once

#include <cstdint>
#include <memory>

#include "ondrel/gui/context.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/style.hpp"

namespace ondrel::gui {

class Ui;

// What closes an open popup besides Escape.
enum class PopupCloseBehavior : std::uint8_t {
    CloseOnClick,         // a click anywhere, inside or outside
    CloseOnClickOutside,  // a press outside the popup and its anchor
    IgnoreClicks,
};

struct PopupOptions {
    Id id;
    Vec2 pos;
    float width = 0.0F;
    Rect anchor;  // a press here is never outside
    PopupCloseBehavior close = PopupCloseBehavior::CloseOnClickOutside;
    bool close_on_escape = true;
    // Shown in this pass although the popup memory holds it closed.
    bool force_show = false;
    // The first showing only measures: laid out, neither painted nor hit.
    bool hide_measuring_pass = false;
    std::shared_ptr<const Style> style;  // the Ui's own when none
};

// A framed popup area in the foreground, drawn with the Ui's menu look while
// the popup memory holds it open (or when forced). True when shown.
bool show_popup(Ui& ui, const PopupOptions& options, FunctionRef<void(Ui&)> body);
// The click of this pass does not close popups that close on any click (a
// click that opened a submenu inside one).
void keep_popup_through_click(Context& ctx);
// True in the first pass that lays the area out.
[[nodiscard]] bool is_measuring_pass(const Context& ctx, Id area);

// Menus: each menu (a popup or a submenu, by its id) remembers the submenu
// open in it and the pass it was last shown in. A menu that missed a pass
// starts again with no submenu open.
[[nodiscard]] Id submenu_id(Id button);
[[nodiscard]] Id menu_open_item(const Context& ctx, Id menu);
void set_menu_open_item(Context& ctx, Id menu, Id item);
void mark_menu_shown(Context& ctx, Id menu);
[[nodiscard]] bool menu_shown_this_pass(const Context& ctx, Id menu);

struct SubmenuOptions {
    Id parent_menu;
    float width = 0.0F;
    bool hover_opens = true;  // hovering the button opens the submenu
    bool hide_measuring_pass = true;
    std::shared_ptr<const Style> style;  // the Ui's own when none
};
// The submenu of `button` beside its parent menu: opened by hovering the
// button, closed when the pointer moves onto another part of the parent menu;
// shown while it is the parent's open item or marked shown in this pass.
bool show_submenu(Ui& ui, const Response& button, const SubmenuOptions& options,
                  FunctionRef<void(Ui&)> body);

}  // namespace ondrel::gui
