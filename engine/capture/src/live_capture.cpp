#include "ondrel/capture/live_capture.hpp"

#include <fmt/format.h>

#include <ondrel/media/rtp_header.hpp>

#include "media_feed.hpp"

namespace ondrel::capture {

double elapsed_offset_ms(const LiveCaptureState& state) {
    const auto elapsed = std::chrono::steady_clock::now() - state.started_at;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - seconds);
    return (static_cast<double>(seconds.count()) + static_cast<double>(nanos.count()) / 1e9) *
           1000.0;
}

void ingest_live_rtp_packet(LiveCaptureState& state, std::uint64_t packet_number,
                            std::uint8_t channel, std::span<const std::uint8_t> packet) {
    const double offset_ms = elapsed_offset_ms(state);
    const ChannelMedia carried = channel_media(state.analyzer, channel);
    auto observation = media::analyze_packet_now(
        state.analyzer, fmt::format("rtp-{}", packet_number), channel, packet);
    if (!observation) return;
    state.draft.record_analyzed_rtp(*observation, state.analyzer, carried.is_video, offset_ms);
    const auto payload = media::peek_rtp_payload(packet);
    if (payload && carried.is_video) {
        feed_video_payload(state.draft, state.h264, state.h265, carried, *observation, *payload,
                           offset_ms);
    }
}

void finish_live_capture(LiveCaptureState& state, bool is_udp) {
    const double offset_ms = elapsed_offset_ms(state);
    // Statistics were read in place per packet; the session keeps their last state.
    state.draft.stream_snapshots = media::stream_snapshots(state.analyzer);
    flush_depacketizers(state.draft, state.h264, state.h265, offset_ms);
    if (state.draft.rtp_packet_count != 0) return;
    model::DiagnosticFinding finding{
        .id = "no-rtp-after-play",
        .boundary = is_udp ? model::Boundary::Transport : model::Boundary::Network,
        .severity = model::Severity::Error,
        .confidence = 94,
        .title = is_udp ? "PLAY succeeded but 0 UDP RTP packets arrived"
                        : "PLAY succeeded but 0 RTP packets arrived",
        .detail = "Media receive window elapsed without any incoming RTP frames.",
        .root_cause = is_udp
                          ? "Firewall/NAT blocked inbound UDP media ports or camera routed RTP "
                            "to an unreachable address."
                          : "Camera encoder did not begin sending interleaved RTP data after PLAY.",
        .fix_action = is_udp ? "Force RTP-over-TCP interleaved (-rtsp_transport tcp)."
                             : "Verify camera stream channel status, encoder profile, and RTSP "
                               "server logs.",
        .evidence_refs = {},
    };
    state.draft.push_finding(std::move(finding));
}

}  // namespace ondrel::capture
