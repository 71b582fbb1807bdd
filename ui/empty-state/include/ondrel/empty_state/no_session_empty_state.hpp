#pragma once

#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::empty_state {

// What the Diagnosis, GOP and Wire workspaces show before a session is
// loaded: one card centred in `ui`, inviting a probe, a capture or the
// example, or the running probe's progress with Stop.
void show_no_session_empty_state(gui::Ui& ui, const application::AppSnapshot& snapshot,
                                 application::ViewState& draft,
                                 std::vector<application::Action>& actions);

}  // namespace ondrel::empty_state
