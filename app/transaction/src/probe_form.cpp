#include "ondrel/transaction/probe_form.hpp"

#include <algorithm>
#include <string>

#include "ondrel/text/white_space.hpp"

namespace ondrel::transaction {

probe::ProbeConfig build_probe_config(const ProbeForm& form) {
    probe::ProbeConfig config;
    config.url = std::string(text::trim(form.url));
    config.username = std::string(text::trim(form.username));
    config.password = std::string(form.password);
    config.connect_timeout_ms = std::clamp<std::uint32_t>(form.timeout_ms, 1000, 15000);
    config.probe_duration_secs = std::clamp<std::uint16_t>(form.duration_secs, 1, 30);
    config.transport = form.transport;
    config.user_agent = form.user_agent;
    return config;
}

}  // namespace ondrel::transaction
