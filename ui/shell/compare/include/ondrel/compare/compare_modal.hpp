#pragma once

#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::compare {

// The A/B dialog: the pinned Baseline A beside the active session B, or a
// short guide while nothing is pinned. Drawn every pass while the draft's
// active modal is Compare; it closes itself by setting the modal to None.
void show_compare_modal(gui::Ui& root, const application::AppSnapshot& snapshot,
                        application::ViewState& draft, std::vector<application::Action>& actions);

}  // namespace ondrel::compare
