#pragma once

#include <string_view>

#include "ondrel/application/view_state.hpp"
#include "ondrel/settings/settings.hpp"

namespace ondrel::wall {

// Whether two stream URLs reach the same peer: the same host (letter case
// aside) and the same port, a missing port counting as the scheme's. A URL
// that does not parse reaches no known peer.
[[nodiscard]] bool same_stream_peer(std::string_view a, std::string_view b);

// A click on a saved camera: selects it and loads its URL, user name and
// transport into the probe form. The typed password stays only when the
// camera is the peer the form already pointed at, so it is never sent to
// another host.
void load_saved_camera_into_form(application::ViewState& form, const settings::SavedCamera& camera);

}  // namespace ondrel::wall
