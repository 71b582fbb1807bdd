#pragma once

#include <chrono>
#include <cstdint>

#include <asio/awaitable.hpp>

#include "ondrel/probe/probe_client.hpp"
#include "ondrel/probe/progress.hpp"

namespace ondrel::probe {

// Longest capture window, in seconds; 0 is taken as 1.
inline constexpr std::uint16_t kMaxCaptureSeconds = 30;
// Per-turn limits that keep a fast stream from starving the deadline, cancel
// and progress checks.
inline constexpr int kRtpDatagramsPerPass = 64;
inline constexpr int kRtcpDatagramsPerPass = 16;
inline constexpr auto kTcpFrameWait = std::chrono::milliseconds(120);
inline constexpr auto kUdpIdleWait = std::chrono::milliseconds(5);
inline constexpr auto kProgressInterval = std::chrono::milliseconds(250);

// The capture window a configured duration gives.
[[nodiscard]] constexpr std::uint16_t capture_window_seconds(std::uint16_t duration_secs) {
    if (duration_secs == 0) return 1;
    return duration_secs > kMaxCaptureSeconds ? kMaxCaptureSeconds : duration_secs;
}

// The progress bar's place with `remaining` of a `window` left: 0.30 at the
// start, 0.95 once the deadline has passed.
[[nodiscard]] float capture_fraction(std::chrono::steady_clock::duration remaining,
                                     std::chrono::steady_clock::duration window);

// Receives RTP and RTCP after PLAY until the window ends, the job is
// cancelled or (over TCP) the stream breaks, recording everything in the
// client's draft. Never fails; nothing is sent meanwhile.
asio::awaitable<void> capture_media(ProbeClient& client, std::uint16_t duration_secs,
                                    ProbeProgress progress, bool udp);

// Writes one TEARDOWN when SETUP granted a session; no answer is awaited and
// nothing of it is recorded.
asio::awaitable<void> send_teardown(ProbeClient& client);

}  // namespace ondrel::probe
