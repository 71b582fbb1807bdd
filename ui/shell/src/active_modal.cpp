#include "active_modal.hpp"

#include "dialogs.hpp"
#include "ondrel/ecomp/dialog.hpp"

namespace ondrel::shell {

using application::Action;
using application::ActiveModal;
using application::AppSnapshot;
using application::ViewState;

void show_compare_stand_in(gui::Ui& root, const AppSnapshot&, ViewState& draft,
                           std::vector<Action>&) {
    ecomp::DialogOptions o;
    o.id_salt = gui::Id::from_text("ondrel-compare");
    o.title = "A/B Baseline Compare";
    o.close_label = "Close";
    o.width = 820.0F;
    const auto body = [](gui::Ui&) {};
    if (ecomp::show_dialog(root.ctx(), o, body).dismissed) draft.active_modal = ActiveModal::None;
}

void show_active_modal(gui::Ui& root, const AppSnapshot& snapshot, ViewState& draft,
                       std::vector<Action>& actions) {
    switch (draft.active_modal) {
        case ActiveModal::Settings:
            return show_preferences_dialog(root, snapshot, draft, actions);
        case ActiveModal::About:
            return show_about_dialog(root, snapshot, draft, actions);
        case ActiveModal::None:
            if (draft.show_startup) show_startup_dialog(root, snapshot, draft, actions);
            return;
        case ActiveModal::Compare:
            break;
    }
    // Compare, and any value from outside the enumeration.
    show_compare_stand_in(root, snapshot, draft, actions);
}

}  // namespace ondrel::shell
