#pragma once

#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::shell {

inline constexpr float kToolbarHeight = 46.0F;

// The strip under the title bar: the probe controls and the workspace tabs.
void show_toolbar(gui::Ui& root, gui::Rect strip, const application::AppSnapshot& snapshot,
                  application::ViewState& draft, std::vector<application::Action>& actions);

}  // namespace ondrel::shell
