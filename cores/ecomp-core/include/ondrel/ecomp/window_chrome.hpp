#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/gui/color.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/gui/window_zone.hpp"

namespace ondrel::ecomp {

using gui::ResizeZone;

// Also the salt of the button's widget id.
enum class WindowControlKind : std::uint8_t { Close = 0, Minimize = 1, Maximize = 2 };

struct WindowControlLabels {
    std::string_view close;
    std::string_view minimize;
    std::string_view maximize;
    std::string_view restore;
    bool operator==(const WindowControlLabels&) const = default;
};

// The colours the menu bar and title bar paint with, from the current style.
struct MenuBarColors {
    gui::Color32 background;
    gui::Color32 text;
    gui::Color32 text_muted;
    gui::Color32 accent;
    gui::Color32 border;
    bool operator==(const MenuBarColors&) const = default;
};

// The window's corner radius while it is neither maximized nor fullscreen:
// what the title bar rounds and the window is cut to.
inline constexpr std::uint8_t kWindowCornerRadius = 10;

// Size of the three-button cluster.
inline constexpr float kWindowControlsWidth = 55.0F;
inline constexpr float kWindowControlsHeight = 26.0F;

// 10, or 0 while the window is maximized or fullscreen.
[[nodiscard]] std::uint8_t window_corner_radius(const gui::Context& ctx);
// The faint outline around a window with round corners; call it last.
void paint_root_hairline(gui::Context& ctx);
// The resize cursor near the window's edges and, on a primary press there,
// a resize: through `hook` when one is given, else a request to the window.
void handle_window_resize_edges(gui::Context& ctx,
                                const std::function<void(ResizeZone)>& hook = {});
// Minimize, maximize/restore and close; minimize and maximize send their
// request themselves, a click on close returns true.
bool show_window_controls(gui::Ui& ui, const MenuBarColors& colors, bool maximized, bool focused,
                          const WindowControlLabels& labels);
[[nodiscard]] WindowControlLabels window_control_labels(LanguageId language);
[[nodiscard]] MenuBarColors read_menu_bar_colors(const gui::Context& ctx);
void start_window_drag(gui::Context& ctx);
// The empty part of a title bar ("vardle-titlebar-drag"): a primary drag that
// starts on it moves the window, a double click maximizes or restores it.
// Widgets drawn later over it (menus, buttons) take their own presses first.
// While the pointer rests on it, it is also published as a drag area, for a
// window that can only move through its hit test (that window swallows the
// press, so there the double click is lost).
gui::Response show_title_bar_drag_area(gui::Ui& ui, gui::Rect rect);

}  // namespace ondrel::ecomp
