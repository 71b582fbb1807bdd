/*
 * Picks the one dialog drawn in a pass from the draft's active modal and passes the same arguments
 * on to it. At most one dialog function is called per pass.
 */
#include "active_modal.hpp"

#include "dialogs.hpp"
#include "ondrel/compare/compare_modal.hpp"

namespace ondrel::shell {

using application::Action;
using application::ActiveModal;
using application::AppSnapshot;
using application::ViewState;

void show_active_modal(gui::Ui& root, const AppSnapshot& snapshot, ViewState& draft,
                       std::vector<Action>& actions) {
    switch (draft.active_modal) {
        case ActiveModal::Settings:
            return show_preferences_dialog(root, snapshot, draft, actions);
        case ActiveModal::About:
            return show_about_dialog(root, snapshot, draft, actions);
        case ActiveModal::None:
            // The startup dialog has no modal value of its own: any open modal hides it, and it
            // comes back after that closes while show_startup stays set.
            if (draft.show_startup) show_startup_dialog(root, snapshot, draft, actions);
            return;
        case ActiveModal::Compare:
            break;
    }
    // Compare, and any value from outside the enumeration.
    compare::show_compare_modal(root, snapshot, draft, actions);
}

}  // namespace ondrel::shell
