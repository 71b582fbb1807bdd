#pragma once

#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::gop {

// The GOP & Codec tab: the session's access units as a zoomable bar chart,
// the decoded sequence parameters and the selected frame's details. It edits
// the draft's frame selection and zoom window and appends the Annex B export;
// before a session is loaded it shows the shared empty state.
void show_gop_workspace(gui::Ui& ui, const application::AppSnapshot& snapshot,
                        application::ViewState& draft, std::vector<application::Action>& actions);

}  // namespace ondrel::gop
