#pragma once

// The built-in example trace grown to the bounds of a capture: 25000 RTP
// packet records, 360 access units, 601 telemetry points and 16 MiB of
// Annex B, with the example's handshake, transcript, findings and
// dual-transport summary.

#include <cstddef>
#include <cstdint>

#include <fmt/format.h>

#include <ondrel/diagnosis/example_trace.hpp>
#include <ondrel/model/session.hpp>

namespace ondrel::bench {

inline model::StreamSession session_at_bounds() {
    model::StreamSession s = diagnosis::build_example_session();
    const auto packets = s.rtp_packets;
    s.rtp_packets.clear();
    for (std::uint64_t i = 0; i < 25000; ++i) {
        auto p = packets[i % packets.size()];
        p.seq_index = i + 1;
        p.id = fmt::format("rtp-{}", i + 1);
        p.sequence = static_cast<std::uint16_t>(4101 + i);
        p.offset_ms = 89.0 + static_cast<double>(i) * 2.4;
        s.rtp_packets.push_back(std::move(p));
    }
    const auto frames = s.access_units;
    s.access_units.clear();
    for (std::uint64_t i = 0; i < 360; ++i) {
        auto f = frames[i % frames.size()];
        f.index = i;
        f.offset_ms = 142.0 + static_cast<double>(i) * 40.0;
        s.access_units.push_back(std::move(f));
    }
    const auto point = s.telemetry.front();
    s.telemetry.assign(601, point);
    for (std::size_t k = 0; k < s.telemetry.size(); ++k) s.telemetry[k].offset_ms = 100.0 * k;
    s.annex_b.resize(std::size_t{16} << 20);
    for (std::size_t i = 0; i < s.annex_b.size(); ++i) {
        s.annex_b[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    }
    return s;
}

}  // namespace ondrel::bench
