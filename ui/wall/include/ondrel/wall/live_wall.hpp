#pragma once

#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::wall {

// The Live Wall tab: the camera dock beside the monitor wall, split by a
// handle the user drags (the dock's width is remembered).
void show_live_wall_split(gui::Ui& ui, const application::AppSnapshot& snapshot,
                          application::ViewState& draft, std::vector<application::Action>& actions);

// The monitor wall alone: its header, then the grid of the first saved
// cameras, or the empty wall while no camera is saved.
void show_live_wall_grid(gui::Ui& ui, const application::AppSnapshot& snapshot,
                         application::ViewState& draft, std::vector<application::Action>& actions);

}  // namespace ondrel::wall
