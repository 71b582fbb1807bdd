#pragma once

#include <cstdint>
#include <string>

#include <ondrel/model/source.hpp>

#include "ondrel/probe/user_agent.hpp"

namespace ondrel::probe {

// One probe request as the probe form and the settings describe it; never
// changed once built.
struct ProbeConfig {
    std::string url;                        // as entered; may carry user info and query parameters
    std::string username;                   // from the form; may be empty
    std::string password;                   // from the form, as typed; may be empty
    std::uint32_t connect_timeout_ms = 0;   // the connect and every response wait
    std::uint16_t probe_duration_secs = 0;  // media capture window
    model::Transport transport = model::Transport::AutoDual;
    UserAgentPreset user_agent = UserAgentPreset::Ondrel;

    friend bool operator==(const ProbeConfig&, const ProbeConfig&) = default;
};

}  // namespace ondrel::probe
