#pragma once

// The dock's cards and rows. Each reads the snapshot, edits the draft and
// appends actions; none keeps state of its own.

#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/discovery/discovered_camera.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/live/watch_status.hpp"
#include "ondrel/settings/settings.hpp"

namespace ondrel::wall {

using application::Action;
using application::AppSnapshot;
using application::ViewState;

// Rows drawn at most for the cameras a scan found; the badge counts all.
inline constexpr std::size_t kDiscoveredRowLimit = 8;

void show_lan_discovery_panel(gui::Ui& ui, const AppSnapshot& snapshot, ViewState& draft,
                              std::vector<Action>& actions);
void show_discovered_camera_row(gui::Ui& ui, const discovery::DiscoveredCamera& camera,
                                ViewState& draft, std::vector<Action>& actions);

void show_add_camera_form(gui::Ui& ui, const AppSnapshot& snapshot, ViewState& draft,
                          std::vector<Action>& actions);
void show_camera_credentials_row(gui::Ui& ui, ViewState& draft, float w, float col_w);
// True when either button was clicked, the chosen one again included: a
// click writes the template URL anew.
bool show_stream_choice_row(gui::Ui& ui, ViewState& draft, float w, float col_w);
struct AddCameraClicks {
    bool add = false;
    bool probe = false;
};
[[nodiscard]] AddCameraClicks show_add_camera_buttons(gui::Ui& ui, bool url_ready,
                                                      bool probe_running, float w);

void show_saved_cameras(gui::Ui& ui, const AppSnapshot& snapshot, ViewState& draft,
                        std::vector<Action>& actions);
void show_saved_camera_row(gui::Ui& ui, const settings::SavedCamera& camera,
                           live::WatchStatus status, ViewState& draft,
                           std::vector<Action>& actions);
void show_saved_camera_actions(gui::Ui& ui, const settings::SavedCamera& camera,
                               live::WatchStatus status, std::vector<Action>& actions);

}  // namespace ondrel::wall
