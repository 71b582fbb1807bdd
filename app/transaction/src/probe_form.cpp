/*
 * Turns the raw texts of a probe form into a probe configuration, and tells whether two URLs lead
 * to the same host and port. The comparison reduces each URL to an Endpoint, so path and login
 * play no part.
 */
#include "ondrel/transaction/probe_form.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "ondrel/text/ascii.hpp"
#include "ondrel/text/white_space.hpp"
#include "ondrel/url/url.hpp"

namespace ondrel::transaction {

namespace {

struct Endpoint {
    std::string host;
    std::optional<std::uint16_t> port;
    bool operator==(const Endpoint&) const = default;
};

std::optional<std::uint16_t> usual_port(std::string_view scheme) {
    if (scheme == "rtsp") return 554;
    if (scheme == "rtsps") return 322;
    return url::default_port(scheme);
}

std::optional<Endpoint> endpoint(std::string_view text) {
    const auto parsed = url::parse(text::trim(text));
    if (!parsed || !parsed->host || parsed->host->text.empty()) return std::nullopt;
    return Endpoint{text::to_ascii_lower(parsed->host->text),
                    parsed->port ? parsed->port : usual_port(parsed->scheme)};
}

}  // namespace

probe::ProbeConfig build_probe_config(const ProbeForm& form) {
    probe::ProbeConfig config;
    config.url = std::string(text::trim(form.url));
    config.username = std::string(text::trim(form.username));
    // Not trimmed like the URL and the user name: blanks can belong to a password.
    config.password = std::string(form.password);
    config.connect_timeout_ms = std::clamp<std::uint32_t>(form.timeout_ms, 1000, 15000);
    config.probe_duration_secs = std::clamp<std::uint16_t>(form.duration_secs, 1, 30);
    config.transport = form.transport;
    config.user_agent = form.user_agent;
    return config;
}

bool same_probe_target(std::string_view a, std::string_view b) {
    const auto first = endpoint(a);
    const auto second = endpoint(b);
    // Both must be present: two empty optionals would compare equal, and two unreadable URLs would
    // pass as one target.
    return first && second && *first == *second;
}

}  // namespace ondrel::transaction
