#pragma once

#include <cstdint>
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

}  // namespace ondrel::transaction
