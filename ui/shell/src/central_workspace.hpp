#pragma once

#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::shell {

// The active tab's workspace in the central area. `overlay` receives the
// area's rectangle, where the drop overlay is painted.
void show_central_workspace(gui::Ui& central, gui::Rect& overlay,
                            const application::AppSnapshot& snapshot, application::ViewState& draft,
                            std::vector<application::Action>& actions);

}  // namespace ondrel::shell
