#pragma once

#include <string>
#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::shell {

inline constexpr float kToolbarHeight = 46.0F;
inline constexpr float kAuthStripHeight = 36.0F;

// The toolbar from `top` down and, while it is open, the credentials strip
// under it. Returns the bottom edge of what it drew.
float show_toolbar(gui::Ui& root, float top, const application::AppSnapshot& snapshot,
                   application::ViewState& draft, std::vector<application::Action>& actions);

// The toolbar's row: the workspace tabs at the left, the controls from the
// right edge in the width that remains.
void show_workspace_tabs(gui::Ui& row, const application::AppSnapshot& snapshot,
                         const ecomp::CatalogRef& catalog,
                         std::vector<application::Action>& actions, application::ViewState& draft);

// Preferences, Open PCAP, Probe / Watch / Stop, the transport chip, the
// credentials toggle and the URL field, laid out from the right.
void show_toolbar_controls(gui::Ui& area, const ecomp::CatalogRef& catalog,
                           application::ViewState& draft, std::vector<application::Action>& actions,
                           const application::AppSnapshot& snapshot);

// The strip's label, user name and password, laid out from the right.
void show_credentials_fields(gui::Ui& area, std::string& username, std::string& password,
                             const ecomp::CatalogRef& catalog, gui::Color32 muted);

// The URL field's width for the room left beside the other controls.
[[nodiscard]] float toolbar_url_width(float available);

// The chip's next transport: AutoDual, Tcp, Udp and round again.
[[nodiscard]] model::Transport next_transport(model::Transport transport);

// What the Watch button and Enter on the Live Wall tab ask for: the form as
// typed, watched at once under a default name.
[[nodiscard]] application::AddCameraRequest watch_request(const application::ViewState& draft);

}  // namespace ondrel::shell
