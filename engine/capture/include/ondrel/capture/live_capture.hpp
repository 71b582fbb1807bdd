#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "ondrel/capture/packet_recorder.hpp"

namespace ondrel::capture {

// When a live packet was received, read once by the caller: the monotonic
// instant gives its offset in the attempt, the wall-clock one its arrival time
// and received-at text.
struct LiveArrival {
    std::chrono::steady_clock::time_point monotonic;
    std::chrono::system_clock::time_point wall;
};

// Both clocks, now.
[[nodiscard]] LiveArrival live_arrival_now();

// The recorder of one live probe attempt and the start of the attempt, the
// base of every offset. The probe configures analyzer and depacketisers from
// the SDP; recording only reads them.
struct LiveCaptureState : PacketRecorder {
    std::chrono::steady_clock::time_point started_at = std::chrono::steady_clock::now();
    // The date and time of the last wall-clock second written in a received-at
    // text, shared by the packets of that second.
    std::optional<std::chrono::sys_seconds> written_second;
    std::string written_second_text;
};

// Milliseconds from the start of the attempt to `at` on the monotonic clock.
[[nodiscard]] double elapsed_offset_ms(const LiveCaptureState& state,
                                       std::chrono::steady_clock::time_point at);
// The same up to now.
[[nodiscard]] double elapsed_offset_ms(const LiveCaptureState& state);

// Analyses and records one RTP packet received on `channel` at `arrival`.
void ingest_live_rtp_packet(LiveCaptureState& state, std::uint64_t packet_number,
                            std::uint8_t channel, std::span<const std::uint8_t> packet,
                            const LiveArrival& arrival);
// The same, received now.
void ingest_live_rtp_packet(LiveCaptureState& state, std::uint64_t packet_number,
                            std::uint8_t channel, std::span<const std::uint8_t> packet);

// Flushes the depacketisers at `finished_at` and adds the no-media finding
// when no RTP arrived.
void finish_live_capture(LiveCaptureState& state, bool is_udp,
                         std::chrono::steady_clock::time_point finished_at);
// The same, finished now.
void finish_live_capture(LiveCaptureState& state, bool is_udp);

}  // namespace ondrel::capture
