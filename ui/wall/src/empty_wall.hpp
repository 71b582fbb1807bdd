#pragma once

#include <string_view>
#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::wall {

// While no camera is saved: a panel that offers a LAN scan, opening a
// capture, and watching the probe form's URL once one is typed.
void show_empty_wall(gui::Ui& ui, const application::AppSnapshot& snapshot,
                     const application::ViewState& draft,
                     std::vector<application::Action>& actions);

// The width of a kit button of size Auto with a leading icon and this label.
[[nodiscard]] float measure_auto_button_width(const gui::Ui& ui, bool comfortable,
                                              std::string_view label);

}  // namespace ondrel::wall
