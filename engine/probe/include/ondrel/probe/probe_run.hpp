#pragma once

#include <string>

#include <asio/awaitable.hpp>
#include <ondrel/model/session.hpp>
#include <tl/expected.hpp>

#include "ondrel/probe/cancel_token.hpp"
#include "ondrel/probe/probe_config.hpp"
#include "ondrel/probe/progress.hpp"
#include "ondrel/probe/stun_check.hpp"

namespace ondrel::probe {

// Connection attempts of one run: the URL given and at most two redirects.
inline constexpr int kMaxConnectAttempts = 3;
inline constexpr std::uint32_t kMinTimeoutMs = 1000;

// One live probe of the config's URL over TCP interleaved or UDP unicast. An
// error text only when the server could not be reached (the URL or the TCP
// connect); once connected, a session, in which a failed handshake or a
// redirect loop is a finding.
[[nodiscard]] asio::awaitable<tl::expected<model::StreamSession, std::string>> probe_run(
    ProbeConfig config, CancelToken cancel, ProbeProgress progress, bool udp, StunCheck stun);

}  // namespace ondrel::probe
