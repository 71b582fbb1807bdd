#pragma once

// An 86 s capture of one 25 fps video stream over UDP whose jitter peaks in
// a burst at 84 s, past the minute of 100 ms windows a session keeps: the
// peak lives in the stream's running peak alone.

#include <cstdint>

#include <ondrel/test_support/capture_writer.hpp>
#include <ondrel/test_support/rtp_packets.hpp>

namespace ondrel::test_support::late_burst {

inline constexpr std::int64_t kFrameMs = 40;
inline constexpr std::uint32_t kFrameTicks = 3600;  // 40 ms at 90 kHz
inline constexpr std::int64_t kPackets = 86000 / kFrameMs;

// How late packet `i` arrives, in whole milliseconds: a wobble of 6 ms
// through the first minute, a burst of 40 ms at 84 s, and a 2 ms wobble after
// it, long enough for the estimate to fall back well below the burst.
inline std::int64_t lateness_ms(std::int64_t i) {
    const std::int64_t at_ms = i * kFrameMs;
    const std::int64_t swing = at_ms >= 84000 && at_ms < 85000 ? 40 : at_ms >= 60000 ? 2 : 6;
    return i % 2 == 0 ? 0 : swing;
}

inline Bytes capture() {
    CaptureWriter w;
    const Endpoint camera{{192, 168, 1, 20}, 6000};
    const Endpoint viewer{{192, 168, 1, 50}, 5000};
    for (std::int64_t i = 0; i < kPackets; ++i) {
        const Bytes packet =
            rtp_packet({.sequence = static_cast<std::uint16_t>(i),
                        .rtp_timestamp = static_cast<std::uint32_t>(i) * kFrameTicks,
                        .ssrc = 0x5eed,
                        .payload = {0x41, 0x9a, 0x00}});
        w.udp(camera, viewer, packet, static_cast<double>(i * kFrameMs + lateness_ms(i)));
    }
    return w.bytes();
}

}  // namespace ondrel::test_support::late_burst
