/*
 * Builds the Markdown prompt by appending to one string, section by section. The verdict, root
 * cause and findings come from a fresh diagnose_session call, while the figures, handshake steps
 * and SDP tracks are read from the session. The head of the prompt is present for any session; the
 * probe line and the findings, handshake and track sections appear only when there is something to
 * put in them. UTF-8 repair runs once, over the finished text.
 */
#include "ondrel/export/ai_prompt.hpp"

#include <cmath>
#include <cstdint>
#include <optional>

#include <fmt/format.h>

#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/model/summaries.hpp>
#include <ondrel/text/readable_number.hpp>

#include "valid_utf8.hpp"

namespace ondrel::exports {
namespace {

// These caps keep the prompt short. Entries past them are dropped from the end without a note in
// the text, so the order of the source list decides what survives.
constexpr std::size_t kMaxFindings = 6;
constexpr std::size_t kMaxSteps = 12;

// "{} ms" of the value rounded to a whole number, "n/a" when absent.
std::string whole_ms_or_na(std::optional<double> ms) {
    if (!ms) return "n/a";
    return text::format_fixed(*ms, 0) + " ms";
}

std::string gop_text(const model::VideoStreamSpec& spec) {
    // The duration decides alone: 2000 ms with 50 frames gives 2.00s (50f), and a missing frame
    // count shows as 0f, while a missing duration gives n/a even if frames are known.
    if (!spec.gop_ms) return "n/a";
    return fmt::format("{}s ({}f)", text::format_fixed(*spec.gop_ms / 1000.0, 2),
                       spec.gop_frames.value_or(0));
}

template <class T>
std::string optional_number(const std::optional<T>& value) {
    if (!value) return "None";
    // An absent value reads None and 90000 reads Some(90000). The cast lets one template print
    // both the payload type and the clock rate as plain numbers.
    return fmt::format("Some({})", static_cast<std::uint64_t>(*value));
}

}  // namespace

std::string build_ai_prompt(const model::StreamSession& session) {
    const diagnosis::DiagnosisSummary diagnosis = diagnosis::diagnose_session(session);
    const model::VideoStreamSpec& spec = session.video_spec;

    std::string out;
    out.reserve(2048);
    // fmt::runtime turns off compile-time checking, so a placeholder without an argument throws
    // only when that line runs. Count both when editing a format string.
    auto line = [&out](fmt::string_view format, auto&&... args) {
        fmt::format_to(std::back_inserter(out), fmt::runtime(format), args...);
    };

    out += "# RTSP Stream Diagnostic Context (Ondrel)\n\n";
    // Session text goes in as an argument and never as the format, so braces inside it are printed
    // and not interpreted.
    line("- **Target**: `{}` (credentials redacted)\n", model::target_url(session.source));
    line("- **Transport**: `{}`\n", session.transport_used);
    line("- **Verdict**: `{}` \u2014 {}\n", model::display_text(diagnosis.boundary),
         diagnosis.headline);
    line("- **Root Cause**: {}\n", diagnosis.root_cause);
    line("- **Recommended Fix**: {}\n", diagnosis.next_action);
    line("- **Video Spec**: `{}`\n", model::video_summary(session));
    line("- **Startup**: TTFF(RTP) {} \u00b7 First IDR {} \u00b7 GOP {}\n",
         whole_ms_or_na(spec.time_to_first_rtp_ms), whole_ms_or_na(spec.time_to_first_idr_ms),
         gop_text(spec));
    // The arguments are matched by position alone: packets, lost, loss percentage, jitter,
    // bitrate, corrupted and total frames.
    line(
        "- **RTP Telemetry**: {} pkts \u00b7 {} lost ({}%) \u00b7 peak jitter {} ms \u00b7 {} kbps "
        "\u00b7 corrupted frames {}/{}\n",
        model::total_rtp_packets(session), model::total_lost_packets(session),
        text::format_fixed(model::loss_ratio_pct(session), 2),
        text::format_fixed(model::max_jitter_ms(session), 1),
        text::format_fixed(model::total_bitrate_kbps(session), 0), spec.corrupted_frames,
        spec.total_frames);
    if (const auto& dual = session.dual_transport) {
        line(
            "- **TCP vs UDP Probe**: TCP={} ({} pkts) | UDP={} ({} pkts) | Winner: {} \u2014 "
            "{}\n",
            dual->tcp_status, dual->tcp_rtp_packets, dual->udp_status, dual->udp_rtp_packets,
            dual->winner, dual->recommendation);
    }

    if (!diagnosis.findings.empty()) {
        out += "\n## Detected Findings\n";
        // Takes the smaller of list length and cap: 4 findings print 4 lines, 9 print 6.
        const std::size_t count = std::min(diagnosis.findings.size(), kMaxFindings);
        for (std::size_t i = 0; i < count; ++i) {
            const model::DiagnosticFinding& f = diagnosis.findings[i];
            line("- [{}][{}] **{}** ({}%): {} -> Fix: {}\n", model::display_text(f.severity),
                 model::display_text(f.boundary), f.title, f.confidence, f.detail, f.fix_action);
        }
    }

    if (!session.handshake.empty()) {
        out += "\n## RTSP Handshake Sequence\n";
        const std::size_t count = std::min(session.handshake.size(), kMaxSteps);
        for (std::size_t i = 0; i < count; ++i) {
            const model::HandshakeStep& step = session.handshake[i];
            // The leading space and the parentheses belong to the optional part, so a step without
            // a round-trip time ends right after its summary.
            const std::string rtt =
                step.rtt_ms ? " (" + text::format_fixed(*step.rtt_ms, 0) + " ms)" : "";
            line("- `+{}ms` {} **{}**: {}{}\n", text::format_fixed(step.offset_ms, 0),
                 step.direction, step.stage_label, step.summary, rtt);
        }
    }

    if (!session.sdp_tracks.empty()) {
        out += "\n## SDP Tracks\n";
        // Unlike findings and steps, tracks are not capped.
        for (const model::SdpTrackSummary& track : session.sdp_tracks) {
            line("- `{}` {} `{}` PT={} clock={} control=`{}` fmtp=`{}`\n", track.id, track.media,
                 track.codec, optional_number(track.payload_type),
                 optional_number(track.clock_rate), track.control.value_or("-"),
                 track.fmtp.value_or("-"));
        }
    }

    out +=
        "\n## Ask\nBased on the exact protocol, RTP, and GOP evidence above, explain the root "
        "cause and provide the exact camera/VMS/pipeline fix.\n";
    // Has to stay after the last append, because texts taken from the session may carry invalid
    // bytes into any section.
    make_valid_utf8(out);
    return out;
}

}  // namespace ondrel::exports
