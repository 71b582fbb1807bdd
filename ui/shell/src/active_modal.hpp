#pragma once

#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::shell {

// The open dialog above the window, if any.
void show_active_modal(gui::Ui& root, const application::AppSnapshot& snapshot,
                       application::ViewState& draft, std::vector<application::Action>& actions);

}  // namespace ondrel::shell
