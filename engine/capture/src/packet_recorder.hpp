#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ondrel/capture/packet_recorder.hpp"

namespace ondrel::capture {

// When and under which id one RTP packet is recorded: all a road decides.
// The texts are borrowed for the call and copied only where they are kept.
struct RtpArrival {
    std::string_view id;
    double offset_ms = 0.0;
    std::chrono::microseconds arrival{0};  // the analyzer's clock
    std::string_view received_at;
};

// Analyses and records one RTP packet received on `channel`: statistics,
// packet record, counters and, for video, the Annex B stream and the NAL
// events. A packet the analyzer refuses leaves no trace.
void record_rtp_packet(PacketRecorder& recorder, std::uint8_t channel,
                       std::span<const std::uint8_t> packet, const RtpArrival& arrival);

// Reads the first header of an RTCP packet and records it.
void record_rtcp_packet(PacketRecorder& recorder, std::string id, std::uint8_t channel,
                        std::span<const std::uint8_t> data, double offset_ms);

// Ends the recording at `offset_ms`: the streams' final statistics and the
// fragments that never ended, H.264 first, each in SSRC order.
void finish_recording(PacketRecorder& recorder, double offset_ms);

}  // namespace ondrel::capture
