#pragma once

#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::wall {

// The wall's left pane: LAN discovery, the add-camera form and the saved
// cameras.
void show_wall_dock(gui::Ui& ui, const application::AppSnapshot& snapshot,
                    application::ViewState& draft, std::vector<application::Action>& actions);

}  // namespace ondrel::wall
