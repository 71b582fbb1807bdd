#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ondrel/model/source.hpp"
#include "ondrel/probe/probe_config.hpp"
#include "ondrel/probe/user_agent.hpp"

namespace ondrel::transaction {

// The probe form's fields as the views edit them.
struct ProbeForm {
    std::string_view url;
    std::string_view username;
    std::string_view password;
    std::uint32_t timeout_ms = 0;
    std::uint16_t duration_secs = 0;
    model::Transport transport = model::Transport::AutoDual;
    probe::UserAgentPreset user_agent = probe::UserAgentPreset::Ondrel;
};

// The one way a probe form becomes a probe: URL and user name trimmed of
// white space, the password as typed, the timeout held to 1000..15000 ms and
// the duration to 1..30 s. Anything else is left to the probe to judge.
[[nodiscard]] probe::ProbeConfig build_probe_config(const ProbeForm& form);

// The same for any view state carrying the probe form's fields.
template <class View>
[[nodiscard]] probe::ProbeConfig build_probe_config(const View& view) {
    return build_probe_config(ProbeForm{view.probe_url, view.probe_username, view.probe_password,
                                        view.probe_timeout_ms, view.probe_duration_secs,
                                        view.probe_transport, view.probe_user_agent});
}

// Whether two URLs reach the same server: the same host (letter case aside)
// and the same port, a missing port counting as the scheme's usual one.
// Credentials and paths do not matter; a text that is no URL reaches nothing,
// so it matches nothing.
[[nodiscard]] bool same_probe_target(std::string_view a, std::string_view b);

// Points the form at `url`. The typed password stays only while the URL still
// reaches the same server: a password typed for one camera is never sent to
// another by the next probe. Every way of loading a camera into the form
// comes through here.
template <class View>
void point_probe_form_at(View& form, std::string_view url) {
    if (!same_probe_target(form.probe_url, url)) form.probe_password.clear();
    form.probe_url = std::string(url);
}

// The same with the camera's user name and transport.
template <class View>
void load_camera_into_probe_form(View& form, std::string_view url, std::string_view username,
                                 model::Transport transport) {
    point_probe_form_at(form, url);
    form.probe_username = std::string(username);
    form.probe_transport = transport;
}

}  // namespace ondrel::transaction
