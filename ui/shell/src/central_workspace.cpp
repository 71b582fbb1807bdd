#include "central_workspace.hpp"

#include <variant>

#include "ondrel/ecomp/theme.hpp"
#include "ondrel/empty_state/no_session_empty_state.hpp"
#include "ondrel/wall/live_wall.hpp"
#include "ondrel/wire/wire_workspace.hpp"

namespace ondrel::shell {

namespace act = application::actions;
using application::Action;
using application::ActiveModal;
using application::AppSnapshot;
using application::ViewState;
using application::WorkspaceTab;

namespace {

// Stands in for a workspace until it is built: its area, empty.
void show_workspace_stand_in(gui::Ui&, std::string_view) {}

}  // namespace

void show_central_workspace(gui::Ui& central, gui::Rect& overlay, const AppSnapshot& snapshot,
                            ViewState& draft, std::vector<Action>& actions) {
    overlay = central.max_rect();
    const bool empty = snapshot.session.source.is<model::ProbeSource::Empty>();
    switch (snapshot.active_tab) {
        case WorkspaceTab::Overview:
            if (empty)
                return empty_state::show_no_session_empty_state(central, snapshot, draft, actions);
            return show_workspace_stand_in(central, "Diagnosis");
        case WorkspaceTab::Gop:
            if (empty)
                return empty_state::show_no_session_empty_state(central, snapshot, draft, actions);
            return show_workspace_stand_in(central, "GOP & Codec");
        case WorkspaceTab::Wire:
            return wire::show_wire_workspace(central, snapshot, draft, actions);
        case WorkspaceTab::Wall:
            break;
    }
    wall::show_live_wall_split(central, snapshot, draft, actions);
}

}  // namespace ondrel::shell
