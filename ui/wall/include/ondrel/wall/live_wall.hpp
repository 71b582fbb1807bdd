#pragma once

#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::wall {

// The Live Wall tab: the camera dock beside the monitor wall.
void show_live_wall_split(gui::Ui& ui, const application::AppSnapshot& snapshot,
                          application::ViewState& draft, std::vector<application::Action>& actions);

}  // namespace ondrel::wall
