#include "probe_form_target.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "ondrel/text/ascii.hpp"
#include "ondrel/text/white_space.hpp"
#include "ondrel/url/url.hpp"

namespace ondrel::wall {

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

bool same_probe_target(std::string_view a, std::string_view b) {
    const auto first = endpoint(a);
    const auto second = endpoint(b);
    return first && second && *first == *second;
}

void load_camera_into_probe_form(application::ViewState& form, std::string_view sanitized_url,
                                 std::string_view username, model::Transport transport) {
    if (!same_probe_target(form.probe_url, sanitized_url)) form.probe_password.clear();
    form.probe_url = std::string(sanitized_url);
    form.probe_username = std::string(username);
    form.probe_transport = transport;
}

void load_saved_camera_into_form(application::ViewState& form,
                                 const settings::SavedCamera& camera) {
    form.selected_camera = camera.id;
    load_camera_into_probe_form(form, camera.sanitized_url, camera.username, camera.transport);
}

}  // namespace ondrel::wall
