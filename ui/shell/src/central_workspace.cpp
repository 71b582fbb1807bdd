/*
 * Fills the central area with the workspace of the snapshot's active tab, passing the draft and
 * the action list through to it. The tab is read from the snapshot, not from the draft.
 */
#include "central_workspace.hpp"

#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gop/gop_workspace.hpp"
#include "ondrel/overview/overview_workspace.hpp"
#include "ondrel/wall/live_wall.hpp"
#include "ondrel/wire/wire_workspace.hpp"

namespace ondrel::shell {

using application::Action;
using application::AppSnapshot;
using application::ViewState;
using application::WorkspaceTab;

void show_central_workspace(gui::Ui& central, gui::Rect& overlay, const AppSnapshot& snapshot,
                            ViewState& draft, std::vector<Action>& actions) {
    // Set before the switch because most branches return from inside it; the caller needs the
    // rectangle whichever tab is shown.
    overlay = central.max_rect();
    switch (snapshot.active_tab) {
        case WorkspaceTab::Overview:
            return overview::show_overview_workspace(central, snapshot, draft, actions);
        case WorkspaceTab::Gop:
            return gop::show_gop_workspace(central, snapshot, draft, actions);
        case WorkspaceTab::Wire:
            return wire::show_wire_workspace(central, snapshot, draft, actions);
        case WorkspaceTab::Wall:
            break;
    }
    // Reached by the Wall tab and by any value outside the enumeration.
    wall::show_live_wall_split(central, snapshot, draft, actions);
}

}  // namespace ondrel::shell
