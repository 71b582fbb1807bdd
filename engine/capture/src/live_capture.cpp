/*
 * Stamps RTP packets with their arrival times as they come in, hands them to the recorder, and
 * closes the recording with an error finding if no RTP packet was counted. One LiveCaptureState
 * runs through it all: its start time must be set before the first packet, since offsets are
 * measured from it, and it also caches the text of the last second written. The shorter overloads
 * read the clocks themselves and forward to the ones that take times.
 */
#include "ondrel/capture/live_capture.hpp"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <ondrel/text/time_format.hpp>

#include "packet_recorder.hpp"

namespace ondrel::capture {
namespace {

// The RFC 3339 text with milliseconds of `wall`; the date and time are
// formatted once per second rather than for every packet.
std::string received_at_text(LiveCaptureState& state, std::chrono::system_clock::time_point wall) {
    // Floor rounds towards the earlier time even before the epoch, so the remainder below stays
    // within 0 to 999 and fits three digits.
    const auto millis = std::chrono::floor<std::chrono::milliseconds>(wall);
    const auto second = std::chrono::floor<std::chrono::seconds>(millis);
    // Compared for inequality, not order, so a wall clock that steps back also rebuilds the text.
    if (state.written_second != second) {
        std::string text = text::format_rfc3339_millis_z(second);
        text.resize(text.size() - 5);  // ".000Z"
        state.written_second = second;
        state.written_second_text = std::move(text);
    }
    // For 12:00:05.042 the cached text ends in "12:00:05" and the remainder 42 is padded to
    // ".042Z".
    return fmt::format(FMT_COMPILE("{}.{:03}Z"), state.written_second_text,
                       (millis - second).count());
}

}  // namespace

LiveArrival live_arrival_now() {
    return {std::chrono::steady_clock::now(), std::chrono::system_clock::now()};
}

// Whole seconds and the remainder are converted apart, then joined: 2.5 s gives 2 and 500000000
// ns, so 2500.0 ms. A time before the start gives a negative offset.
double elapsed_offset_ms(const LiveCaptureState& state, std::chrono::steady_clock::time_point at) {
    const auto elapsed = at - state.started_at;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - seconds);
    return (static_cast<double>(seconds.count()) + static_cast<double>(nanos.count()) / 1e9) *
           1000.0;
}

double elapsed_offset_ms(const LiveCaptureState& state) {
    return elapsed_offset_ms(state, std::chrono::steady_clock::now());
}

void ingest_live_rtp_packet(LiveCaptureState& state, std::uint64_t packet_number,
                            std::uint8_t channel, std::span<const std::uint8_t> packet,
                            const LiveArrival& arrival) {
    const std::string id = fmt::format(FMT_COMPILE("rtp-{}"), packet_number);
    const std::string received_at = received_at_text(state, arrival.wall);
    // The offset comes from the monotonic clock, so a wall clock adjustment during capture shifts
    // the arrival and its text but not the offset.
    record_rtp_packet(state, channel, packet,
                      RtpArrival{
                          .id = id,
                          .offset_ms = elapsed_offset_ms(state, arrival.monotonic),
                          .arrival = std::chrono::duration_cast<std::chrono::microseconds>(
                              arrival.wall.time_since_epoch()),
                          .received_at = received_at,
                      });
}

// The clocks are read at this call, so a delay between receiving the packet and calling counts
// towards its offset.
void ingest_live_rtp_packet(LiveCaptureState& state, std::uint64_t packet_number,
                            std::uint8_t channel, std::span<const std::uint8_t> packet) {
    ingest_live_rtp_packet(state, packet_number, channel, packet, live_arrival_now());
}

void finish_live_capture(LiveCaptureState& state, bool is_udp,
                         std::chrono::steady_clock::time_point finished_at) {
    // Runs whether or not packets came; the finding below is added after it.
    finish_recording(state, elapsed_offset_ms(state, finished_at));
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

void finish_live_capture(LiveCaptureState& state, bool is_udp) {
    finish_live_capture(state, is_udp, std::chrono::steady_clock::now());
}

}  // namespace ondrel::capture
