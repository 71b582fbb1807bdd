#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <asio/awaitable.hpp>
#include <ondrel/rtsp/auth.hpp>
#include <ondrel/rtsp/message.hpp>
#include <tl/expected.hpp>

#include "ondrel/probe/exchange.hpp"
#include "ondrel/probe/probe_client.hpp"

namespace ondrel::probe {

// One request of the handshake, answering an authentication challenge once:
// on a 401 with a user name known, the strongest offered challenge is kept in
// the client (so later requests carry Authorization from the start) and the
// request is sent again. The second answer goes back whatever it is.
[[nodiscard]] asio::awaitable<tl::expected<RtspReply, std::string>> send_with_auth(
    ProbeClient& client, std::string method, std::string url, rtsp::RtspHeaders extra_headers);

// The strongest of the WWW-Authenticate values, in message order: Basic below
// Digest below Digest with SHA-256; on equal strength the earlier one. Absent
// when none is Basic or Digest.
[[nodiscard]] std::optional<rtsp::AuthChallenge> pick_auth_challenge(
    std::span<const std::string_view> values);

}  // namespace ondrel::probe
