#pragma once

// Loading a saved camera into the probe form, from a tile or the dock.

#include <string_view>

#include "ondrel/application/view_state.hpp"
#include "ondrel/model/source.hpp"
#include "ondrel/settings/settings.hpp"

namespace ondrel::wall {

// Whether two URLs reach the same server: the same host (letter case aside)
// and the same port, a missing port counting as the scheme's usual one.
// Credentials and paths do not matter; a text that is no URL reaches nothing,
// so it matches nothing.
[[nodiscard]] bool same_probe_target(std::string_view a, std::string_view b);

// Puts the camera's URL, user name and transport into the form. The form's
// password stays only while the URL still reaches the same server: a
// password typed for one camera is never sent to another by the next probe.
void load_camera_into_probe_form(application::ViewState& form, std::string_view sanitized_url,
                                 std::string_view username, model::Transport transport);

// A click on a saved camera, on its tile or in the dock: selects it and loads
// it into the form as above.
void load_saved_camera_into_form(application::ViewState& form, const settings::SavedCamera& camera);

}  // namespace ondrel::wall
