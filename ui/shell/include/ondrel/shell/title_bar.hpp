#pragma once

// The program's own first row: brand, menus, the title of what is loaded and
// the window buttons, 44 points high.

#include <optional>
#include <string_view>
#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/ecomp/window_chrome.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::shell {

// The kit's menu bar colours are the title bar's: fill, text, weak text,
// accent and border, read from the style in force.
using TitleBarColors = ecomp::MenuBarColors;

inline constexpr float kTitleBarHeight = 44.0F;

// Where the pieces of the bar's row go, for a row starting at `x0` that is
// `width` wide, with item spacing `spacing`.
struct TitleRowInput {
    float x0 = 0.0F;
    float width = 0.0F;
    float spacing = 0.0F;
    float brand_width = 0.0F;  // what the brand area used
    float menu_titles = 0.0F;  // M: the five titles with their padding
    float title_text = 0.0F;   // the centre title's width at 12.5 points
    float window_center = 0.0F;
};
struct TitleRowLayout {
    float left_width = 0.0F;  // L: everything left of the window buttons
    float menu_x = 0.0F;      // where the menu area starts
    float menu_end = 0.0F;    // right end of the menu box
    // The centre title's box (left edge and width), when there is room.
    std::optional<float> title_x;
    float title_width = 0.0F;
};
[[nodiscard]] TitleRowLayout layout_title_row(const TitleRowInput& in);

// The title bar and its menus; true when the close button was pressed in this
// pass.
[[nodiscard]] bool show_menu_bar(gui::Ui& root, const application::AppSnapshot& snapshot,
                                 application::ViewState& draft,
                                 std::vector<application::Action>& actions);

// What the bar's menus are given.
struct MenuData {
    const application::AppSnapshot& snapshot;
    application::ViewState& draft;
    std::vector<application::Action>& actions;
};
[[nodiscard]] bool show_title_bar(gui::Ui& root, const TitleBarColors& colors, MenuData menus,
                                  const ecomp::WindowControlLabels& labels);

}  // namespace ondrel::shell
