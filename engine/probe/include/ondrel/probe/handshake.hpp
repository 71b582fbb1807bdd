#pragma once

#include <string>
#include <variant>

#include <asio/awaitable.hpp>
#include <asio/ip/address.hpp>
#include <ondrel/model/severity.hpp>
#include <ondrel/rtsp/sdp_track.hpp>

#include "ondrel/probe/probe_client.hpp"

namespace ondrel::probe {

// PLAY was accepted; the client holds what the capture needs.
struct HandshakePlaying {
    friend bool operator==(const HandshakePlaying&, const HandshakePlaying&) = default;
};

// OPTIONS or DESCRIBE was answered 301/302 with a Location, kept as received.
struct HandshakeRedirect {
    std::string target;
    friend bool operator==(const HandshakeRedirect&, const HandshakeRedirect&) = default;
};

// The handshake stopped at `boundary` (Auth, Control or Transport).
struct HandshakeFailed {
    model::Boundary boundary = model::Boundary::Control;
    std::string message;
    friend bool operator==(const HandshakeFailed&, const HandshakeFailed&) = default;
};

using HandshakeOutcome = std::variant<HandshakePlaying, HandshakeRedirect, HandshakeFailed>;

// Video tracks go first; a stable sort keeps the SDP order within each group.
[[nodiscard]] bool compare_tracks_video_first(const rtsp::SdpMediaTrack& a,
                                              const rtsp::SdpMediaTrack& b);

// OPTIONS, DESCRIBE, SETUP of every usable track and PLAY on the client's
// connection. What it put into the client stays there whatever the outcome.
[[nodiscard]] asio::awaitable<HandshakeOutcome> probe_handshake(ProbeClient& client,
                                                                asio::ip::address local_ip,
                                                                bool udp);

}  // namespace ondrel::probe
