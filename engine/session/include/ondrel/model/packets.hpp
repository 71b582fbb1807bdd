#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ondrel::model {

// One recorded RTP packet with its continuity verdict.
struct RtpPacketRecord {
    std::uint64_t seq_index = 0;  // ordinal among accepted packets, from 1
    std::string id;               // "rtp-{}"
    double offset_ms = 0.0;
    std::uint8_t channel = 0;
    std::optional<std::string> track_id;
    std::uint32_t ssrc = 0;
    std::uint8_t payload_type = 0;
    std::uint16_t sequence = 0;
    std::uint32_t rtp_timestamp = 0;
    bool marker = false;
    std::uint64_t payload_size = 0;
    std::optional<std::string> warning;

    friend bool operator==(const RtpPacketRecord&, const RtpPacketRecord&) = default;
};

// The first header of one RTCP datagram or interleaved frame.
struct RtcpPacketRecord {
    std::string id;  // "rtcp-{}"
    double offset_ms = 0.0;
    std::uint8_t channel = 0;
    std::uint8_t packet_type = 0;
    std::string packet_type_name;
    std::optional<std::uint32_t> ssrc;
    std::uint16_t length_words = 0;
    std::optional<std::string> warning;

    friend bool operator==(const RtcpPacketRecord&, const RtcpPacketRecord&) = default;
};

// Statistics of one RTP stream (one SSRC).
struct RtpStreamMetrics {
    std::string stream_id;  // "ssrc-" + 8 lower-case hex digits
    std::optional<std::string> track_id;
    std::optional<std::uint32_t> ssrc;
    std::optional<std::uint8_t> payload_type;
    std::uint64_t packet_count = 0;
    std::uint64_t lost_packets = 0;
    std::uint64_t duplicated_packets = 0;
    std::uint64_t reordered_packets = 0;
    double loss_ratio_pct = 0.0;
    double jitter_ms = 0.0;
    double bitrate_kbps = 0.0;
    double peak_bitrate_kbps = 0.0;
    // The largest jitter_ms the stream had at any of its packets; absent in
    // sessions saved before it was kept.
    std::optional<double> peak_jitter_ms;

    friend bool operator==(const RtpStreamMetrics&, const RtpStreamMetrics&) = default;
};

// One sample of bit rate, jitter and loss over time.
struct TelemetryPoint {
    double offset_ms = 0.0;
    double bitrate_kbps = 0.0;
    double jitter_ms = 0.0;
    std::uint32_t lost_packets = 0;
    std::uint32_t packet_count = 0;

    friend bool operator==(const TelemetryPoint&, const TelemetryPoint&) = default;
};

}  // namespace ondrel::model
