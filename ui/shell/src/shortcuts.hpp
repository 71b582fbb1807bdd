#pragma once

#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/gui/context.hpp"

namespace ondrel::shell {

// The window's keyboard shortcuts; a matched key is consumed.
void handle_shortcuts(gui::Context& ctx, const application::AppSnapshot& snapshot,
                      const application::ViewState& draft,
                      std::vector<application::Action>& actions);

}  // namespace ondrel::shell
