#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <asio/awaitable.hpp>
#include <asio/ip/address.hpp>
#include <ondrel/rtsp/sdp_track.hpp>
#include <tl/expected.hpp>

#include "ondrel/probe/handshake.hpp"
#include "ondrel/probe/probe_client.hpp"

namespace ondrel::probe {

// Attempts at finding two consecutive free local UDP ports.
inline constexpr int kUdpPortPairAttempts = 64;

using ChannelTrack = std::pair<std::uint8_t, rtsp::SdpMediaTrack>;

// One SETUP per track in the given order, over TCP interleaved or a UDP port
// pair. Yields the (channel, track) pairs of the tracks set up, never empty.
[[nodiscard]] asio::awaitable<tl::expected<std::vector<ChannelTrack>, HandshakeFailed>>
setup_tracks(ProbeClient& client, const std::vector<rtsp::SdpMediaTrack>& tracks, bool udp,
             asio::ip::address local_ip);

}  // namespace ondrel::probe
