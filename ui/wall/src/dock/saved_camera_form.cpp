/*
 * Decides whether two stream URLs lead to the same host and port, and uses that when a saved
 * camera replaces the probe form's contents.
 */
#include "saved_camera_form.hpp"

#include <cstdint>
#include <optional>
#include <string>

#include "ondrel/text/ascii.hpp"
#include "ondrel/text/white_space.hpp"
#include "ondrel/url/url.hpp"

namespace ondrel::wall {
namespace {

struct Peer {
    std::string host;
    std::uint16_t port = 0;
    bool operator==(const Peer&) const = default;
};

std::optional<Peer> peer_of(std::string_view text) {
    const auto parsed = url::parse(text::trim(text));
    if (!parsed || !parsed->host || parsed->host->text.empty()) return std::nullopt;
    // Stays 0 when neither the URL nor its scheme gives a port.
    std::uint16_t port = 0;
    if (parsed->port) {
        port = *parsed->port;
    } else if (parsed->scheme == "rtsp") {
        port = 554;
    } else if (parsed->scheme == "rtsps") {
        port = 322;
    } else {
        port = url::default_port(parsed->scheme).value_or(0);
    }
    return Peer{text::to_ascii_lower(parsed->host->text), port};
}

}  // namespace

bool same_stream_peer(std::string_view a, std::string_view b) {
    const std::optional<Peer> left = peer_of(a);
    // The first test is needed because two empty optionals compare equal: without it, two
    // unreadable URLs would count as one peer.
    return left && left == peer_of(b);
}

void load_saved_camera_into_form(application::ViewState& form,
                                 const settings::SavedCamera& camera) {
    // Must come before probe_url is overwritten; afterwards the camera would be compared with
    // itself and the old password would stay.
    if (!same_stream_peer(form.probe_url, camera.sanitized_url)) form.probe_password.clear();
    form.selected_camera = camera.id;
    form.probe_url = camera.sanitized_url;
    form.probe_username = camera.username;
    form.probe_transport = camera.transport;
}

}  // namespace ondrel::wall
