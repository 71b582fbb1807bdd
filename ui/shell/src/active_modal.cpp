#include "active_modal.hpp"

#include "ondrel/compare/compare_modal.hpp"

namespace ondrel::shell {

using application::Action;
using application::ActiveModal;
using application::AppSnapshot;
using application::ViewState;
using application::WorkspaceTab;

// The other dialogs come later.
void show_active_modal(gui::Ui& root, const AppSnapshot& snapshot, ViewState& draft,
                       std::vector<Action>& actions) {
    if (draft.active_modal == ActiveModal::Compare) {
        compare::show_compare_modal(root, snapshot, draft, actions);
    }
}

}  // namespace ondrel::shell
