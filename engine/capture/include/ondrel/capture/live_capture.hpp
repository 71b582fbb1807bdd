#pragma once

#include <chrono>
#include <cstdint>
#include <span>

#include <ondrel/media/h264_depacketizer.hpp>
#include <ondrel/media/h265_depacketizer.hpp>
#include <ondrel/media/rtp_analyzer.hpp>

#include "ondrel/capture/session_draft.hpp"

namespace ondrel::capture {

// The draft of one live probe attempt with the media processors it needs. The
// probe configures analyzer and depacketisers from the SDP; this code only
// reads them.
struct LiveCaptureState {
    SessionDraft draft;
    media::H264Depacketizer h264;
    media::H265Depacketizer h265;
    media::RtpAnalyzer analyzer;
    std::chrono::steady_clock::time_point started_at = std::chrono::steady_clock::now();
};

// Milliseconds elapsed on the monotonic clock since the attempt started.
double elapsed_offset_ms(const LiveCaptureState& state);

// Analyses and records one RTP packet received on `channel`.
void ingest_live_rtp_packet(LiveCaptureState& state, std::uint64_t packet_number,
                            std::uint8_t channel, std::span<const std::uint8_t> packet);

// Flushes the depacketisers and adds the no-media finding when no RTP arrived.
void finish_live_capture(LiveCaptureState& state, bool is_udp);

}  // namespace ondrel::capture
