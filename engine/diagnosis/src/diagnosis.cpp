/*
 * Turns a session into a ranked list of findings, error and warning counts and a single verdict.
 * diagnose_session derives the shared measures once, copies the findings already stored in the
 * session and lets each rule add at most one more. The no-media rule runs after the others because
 * it looks at what they reported. The list is then sorted, stripped of neighbouring repeats and
 * counted, and choose_verdict reads its first entry, so sorting must come before the verdict. The
 * session itself is not modified; a caller that wants the new findings stored has to assign them.
 */
#include "ondrel/diagnosis/diagnosis.hpp"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "ondrel/model/summaries.hpp"
#include "ondrel/text/ascii.hpp"
#include "ondrel/text/readable_number.hpp"

namespace ondrel::diagnosis {
namespace {

using model::Boundary;
using model::DiagnosticFinding;
using model::Severity;
using model::StreamSession;

// Quantities the rules share, derived once from the session.
struct Measures {
    // Any value above zero makes the loss rule fire.
    std::uint64_t lost = 0;
    double loss_pct = 0.0;
    double peak_jitter_ms = 0.0;
    std::uint64_t media_packets = 0;
    // Upper-case copy of the codec name. The parameter-set rule matches on it and also prints it
    // in its titles.
    std::string codec_key;
};

Measures measure(const StreamSession& session) {
    Measures m;
    m.lost = model::total_lost_packets(session);
    // Without stream metrics the percentage stays 0.0, so only corrupted frames can then raise a
    // loss finding to an error.
    if (!session.rtp_metrics.empty()) m.loss_pct = model::loss_ratio_pct(session);
    m.peak_jitter_ms = model::max_jitter_ms(session);
    m.media_packets = model::total_rtp_packets(session);
    m.codec_key = text::to_ascii_upper(session.video_spec.codec);
    return m;
}

bool has_id(const std::vector<DiagnosticFinding>& findings, std::string_view id) {
    return std::any_of(findings.begin(), findings.end(), [&](const auto& f) { return f.id == id; });
}

// Matches whole entries exactly, including case, so "sps" does not count as "SPS".
bool contains(const std::vector<std::string>& list, std::string_view entry) {
    return std::find(list.begin(), list.end(), entry) != list.end();
}

// A list of texts as a bracketed, quoted, comma-separated form: ["SPS", "PPS"].
std::string quoted_list(const std::vector<std::string>& entries) {
    std::string out = "[";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ", ";
        out += '"';
        for (const char c : entries[i]) {
            // Plain char may be signed, in which case bytes from 0x80 up would be negative and
            // pass the < 0x20 test below. The unsigned copy keeps UTF-8 text from being escaped as
            // control characters.
            const auto byte = static_cast<unsigned char>(c);
            switch (c) {
                case '"':
                    out += "\\\"";
                    break;
                case '\\':
                    out += "\\\\";
                    break;
                case '\n':
                    out += "\\n";
                    break;
                case '\r':
                    out += "\\r";
                    break;
                case '\t':
                    out += "\\t";
                    break;
                case '\0':
                    out += "\\0";
                    break;
                default:
                    if (byte < 0x20 || byte == 0x7f) {
                        out += fmt::format("\\u{{{:x}}}", byte);
                    } else {
                        out += c;
                    }
            }
        }
        out += '"';
    }
    out += ']';
    return out;
}

// Severity comes before boundary here, and the title, detail, root cause and fix are neighbouring
// strings. Swapping two of those strings still compiles, so check their order when adding a rule.
DiagnosticFinding make_finding(std::string id, Severity severity, Boundary boundary,
                               std::uint8_t confidence, std::string title, std::string detail,
                               std::string root_cause, std::string fix_action,
                               std::vector<std::string> evidence_refs) {
    DiagnosticFinding f;
    f.id = std::move(id);
    f.boundary = boundary;
    f.severity = severity;
    f.confidence = confidence;
    f.title = std::move(title);
    f.detail = std::move(detail);
    f.root_cause = std::move(root_cause);
    f.fix_action = std::move(fix_action);
    f.evidence_refs = std::move(evidence_refs);
    return f;
}

// Needs proof from both legs: each was probed, TCP worked and UDP did not. If both failed, the
// rule stays silent, since nothing then singles out UDP.
std::optional<DiagnosticFinding> udp_blocked_tcp_ok(const StreamSession& session) {
    const auto& dual = session.dual_transport;
    if (!dual || !dual->tcp_probed || !dual->udp_probed || !dual->tcp_ok || dual->udp_ok)
        return std::nullopt;
    return make_finding(
        kRuleUdpBlockedTcpOk, Severity::Error, Boundary::Transport, 98,
        "UDP media blocked \u2014 TCP interleaved succeeds",
        fmt::format(
            "TCP delivered {} RTP packets ({}); UDP negotiated but delivered {} packets ({}).",
            dual->tcp_rtp_packets, dual->tcp_status, dual->udp_rtp_packets, dual->udp_status),
        "Firewall, NAT, or VLAN ACL drops inbound UDP RTP ports while TCP port 554 remains open.",
        "Force RTP-over-TCP interleaved (-rtsp_transport tcp / rtsp_transport=tcp in VMS, OpenCV, "
        "FFmpeg, or "
        "go2rtc) or allow UDP server_port traffic.",
        {"dual-transport"});
}

// Fires on any lost packet. It is a warning only while the loss is below 1% and no frame is
// corrupted: 0.97% with 11 corrupted frames is an error, and so is exactly 1% with none.
std::optional<DiagnosticFinding> rtp_loss_cascade(const StreamSession& session, const Measures& m) {
    if (m.lost == 0) return std::nullopt;
    const auto& spec = session.video_spec;
    const Severity severity =
        (m.loss_pct < 1.0 && spec.corrupted_frames == 0) ? Severity::Warning : Severity::Error;
    std::string tail;
    // The sentence about damaged frames is added only when there are some. An unknown total of 0
    // is printed as 1, so the text does not show a fraction over zero.
    if (spec.corrupted_frames != 0) {
        tail = fmt::format(" Loss propagated across {}/{} frames until the next IDR keyframe.",
                           spec.corrupted_frames, spec.total_frames == 0 ? 1 : spec.total_frames);
    }
    // Cites the first four packets that carry a warning, in list order. The list may stay empty
    // when the loss is known from totals alone.
    std::vector<std::string> evidence;
    for (const auto& packet : session.rtp_packets) {
        if (evidence.size() == 4) break;
        if (packet.warning) evidence.push_back(packet.id);
    }
    return make_finding(
        kRuleRtpLossCascade, severity, Boundary::Network, 95,
        fmt::format("RTP packet loss ({} lost, {}%)", m.lost, text::format_fixed(m.loss_pct, 2)),
        fmt::format("Sequence gaps dropped {} RTP packets (max jitter {} ms).{}", m.lost,
                    text::format_fixed(m.peak_jitter_ms, 1), tail),
        "Wi-Fi interference, switch buffer drops, UDP socket buffer overflow, or camera bitrate "
        "bursts "
        "exceeding link headroom.",
        "Switch client to TCP interleaved, shorten camera GOP interval (e.g. 1\u20132 s) to limit "
        "visual "
        "smearing, or cap VBR peak bitrate.",
        std::move(evidence));
}

std::optional<DiagnosticFinding> long_gop_interval(const StreamSession& session) {
    const auto& spec = session.video_spec;
    // The limit is exclusive, so exactly 3500 ms passes. The negated form also rejects NaN, which
    // a plain <= test would let through to the finding.
    if (!spec.gop_ms || !(*spec.gop_ms > 3500.0)) return std::nullopt;
    const double seconds = *spec.gop_ms / 1000.0;
    return make_finding(kRuleLongGopInterval, Severity::Warning, Boundary::Codec, 90,
                        fmt::format("Long GOP interval ({} s) delays stream startup",
                                    text::format_fixed(seconds, 1)),
                        fmt::format("Keyframes arrive every ~{} s ({} frames). Clients joining "
                                    "mid-GOP stall with a black "
                                    "screen until the next IDR.",
                                    text::format_fixed(seconds, 1), spec.gop_frames.value_or(0)),
                        "Camera I-frame interval is tuned for storage compression rather than fast "
                        "live decode or AI inference "
                        "join latency.",
                        "Set camera I-frame / GOP interval to 1\u20132 seconds (e.g., 25\u201350 "
                        "frames at 25 fps) in encoder "
                        "settings.",
                        {"video-gop"});
}

// Rules 4 and 5 share one gate and exclude each other.
std::optional<DiagnosticFinding> parameter_set_rule(const StreamSession& session,
                                                    const Measures& m) {
    // Applies to H.264 and H.265 streams with at least one media packet. With no packets, absent
    // parameter sets say nothing about the camera.
    const auto& key = m.codec_key;
    if ((key != "H264" && key != "H265" && key != "HEVC") || m.media_packets == 0)
        return std::nullopt;
    const auto& spec = session.video_spec;
    const bool sps = contains(spec.parameter_sets, "SPS");
    const bool pps = contains(spec.parameter_sets, "PPS");
    // With both sets present, the one thing left to check is whether a keyframe arrived. This
    // branch returns in either case, so a session gets the keyframe finding or the parameter-set
    // finding, never both from this rule.
    if (sps && pps) {
        if (spec.idr_count != 0) return std::nullopt;
        return make_finding(
            kRuleNoIdrCaptured, Severity::Warning, Boundary::Codec, 86,
            fmt::format("{} keyframe (IDR/CRA) never arrived", key),
            "Parameter sets exist, but no IDR/CRA keyframe arrived within the capture window.",
            "GOP interval exceeds probe window, or camera requires an intra-refresh / longer wait "
            "before "
            "emitting an IDR.",
            "Increase probe duration to 6\u201310 s or reduce the camera's keyframe interval.",
            {"video-gop"});
    }
    // Reached when at least one of SPS and PPS is absent; the detail lists what was seen, which is
    // [] when there was nothing.
    return make_finding(
        kRuleMissingParamSets, Severity::Error, Boundary::Codec, 96,
        fmt::format("{} missing SPS/PPS parameter sets", key),
        fmt::format("Observed parameter sets: {}. Decoders cannot initialize without complete "
                    "sequence/picture "
                    "headers.",
                    quoted_list(spec.parameter_sets)),
        "Camera omits sprop-parameter-sets from SDP and fails to repeat SPS/PPS before IDR frames.",
        "Enable in-band SPS/PPS repetition on IDR in camera firmware, or pass out-of-band SDP "
        "extradata to the "
        "decoder.",
        {"sdp-video"});
}

std::optional<DiagnosticFinding> high_jitter(const Measures& m) {
    // The limit is inclusive, so 25.0 ms fires. As in the GOP rule, the negation makes NaN count
    // as no finding.
    if (!(m.peak_jitter_ms >= 25.0)) return std::nullopt;
    return make_finding(
        kRuleHighJitter, Severity::Warning, Boundary::Network, 88,
        fmt::format("Elevated RTP jitter ({} ms)", text::format_fixed(m.peak_jitter_ms, 1)),
        fmt::format("Inter-arrival jitter reached {} ms, risking decoder frame drops or "
                    "micro-stutters.",
                    text::format_fixed(m.peak_jitter_ms, 1)),
        "Wireless contention, congested uplink, or camera encoder frame pacing bursts.",
        "Increase client jitter buffer (e.g., 150\u2013300 ms) or move the camera to wired PoE "
        "Ethernet.",
        {"rtp-jitter"});
}

// Fires when there are RTSP messages but no media packets. Sessions with a dual-transport summary
// are left out, since that summary already records how each transport did.
std::optional<DiagnosticFinding> no_rtp_media(const StreamSession& session, const Measures& m,
                                              const std::vector<DiagnosticFinding>& working) {
    if (session.messages.empty() || session.dual_transport || m.media_packets != 0)
        return std::nullopt;
    // Looks through stored findings as well as those just added. Any one that blames the transport
    // silences this rule, so calling it before the other rules could change the result.
    const bool transport_blamed = std::any_of(working.begin(), working.end(), [](const auto& f) {
        return f.boundary == Boundary::Transport;
    });
    if (transport_blamed) return std::nullopt;
    std::vector<std::string> evidence;
    // The first two messages are enough evidence; a session with a single message cites just that
    // one.
    for (std::size_t i = 0; i < session.messages.size() && i < 2; ++i)
        evidence.push_back(session.messages[i].id);
    return make_finding(kRuleNoRtpMedia, Severity::Warning, Boundary::Transport, 85,
                        "RTSP control captured without matching RTP media packets",
                        fmt::format("Captured {} RTSP control message(s) ({}), but 0 RTP packets "
                                    "arrived on the negotiated media "
                                    "channel.",
                                    session.messages.size(), session.transport_used),
                        "Capture only includes RTSP signaling, or firewall/NAT dropped inbound UDP "
                        "RTP packets after "
                        "SETUP/PLAY.",
                        "Run a live Auto TCP+UDP probe against the camera, or capture both TCP 554 "
                        "and UDP RTP ports without a "
                        "narrow display filter.",
                        std::move(evidence));
}

// A finding already in the list wins over a new one with the same id, so stored text and
// confidence survive. Callers wanting fresh wording must clear the stored findings first.
void add_unless_present(std::vector<DiagnosticFinding>& working,
                        std::optional<DiagnosticFinding> finding) {
    if (finding && !has_id(working, finding->id)) working.push_back(std::move(*finding));
}

void choose_verdict(const StreamSession& session, const Measures& m, DiagnosisSummary& out) {
    if (!out.findings.empty()) {
        const auto& first = out.findings.front();
        // Only the first finding is examined, so this depends on sort_findings having put the
        // gravest one in front. If the front entry is neither an error nor a warning, the verdict
        // falls through to the cases below.
        if (first.severity == Severity::Error || first.severity == Severity::Warning) {
            out.headline = first.title;
            out.root_cause = first.root_cause;
            out.next_action = first.fix_action;
            out.verdict_finding_id = first.id;
            out.severity = first.severity;
            out.boundary = first.boundary;
            return;
        }
    }
    // A healthy verdict needs positive evidence: media packets and a recorded handshake, not
    // merely the absence of findings. No finding id is set in this case.
    if (m.media_packets > 0 && !session.handshake.empty()) {
        const std::string& codec = session.video_spec.codec;
        // Uses the codec name as the session spells it rather than the upper-case key, and the
        // word Video when it is empty.
        out.headline =
            fmt::format("{} stream verified healthy", codec.empty() ? std::string("Video") : codec);
        out.root_cause =
            "Handshake, SDP track control, RTP continuity, and decoder parameter sets all passed "
            "without blocking "
            "faults.";
        out.next_action =
            "Pin this capture as Baseline A or export a PDF/HTML proof report for handoff.";
        out.severity = Severity::Ok;
        out.boundary = Boundary::Healthy;
        return;
    }
    // Nothing was found wrong, yet media or the handshake is absent, so the session can be called
    // neither broken nor healthy.
    out.headline = "Insufficient stream evidence";
    out.root_cause = "No complete RTSP control + RTP media exchange was captured yet.";
    out.next_action =
        "Enter an authorized rtsp:// URL to run an Auto TCP+UDP probe, or drop a .pcap / .pcapng "
        "capture.";
    out.severity = Severity::Info;
    out.boundary = Boundary::Inconclusive;
}

}  // namespace

// Orders by severity, then by higher confidence, then by id. The order is the same on each run
// whatever order the rules ran in; equal entries keep their insertion order.
void sort_findings(std::vector<DiagnosticFinding>& findings) {
    std::stable_sort(findings.begin(), findings.end(),
                     [](const DiagnosticFinding& a, const DiagnosticFinding& b) {
                         // Follows the declared order of the Severity enumerators, so rearranging
                         // that enum changes which finding becomes the verdict.
                         if (a.severity != b.severity) return a.severity < b.severity;
                         if (a.confidence != b.confidence) return a.confidence > b.confidence;
                         return a.id < b.id;  // std::string compares bytes as unsigned
                     });
}

// Compares each finding with the one kept just before it, so it expects sorted input. Of two
// neighbours with the same id the first stays, which after sorting is the graver or more confident
// one.
void remove_repeated_ids(std::vector<DiagnosticFinding>& findings) {
    auto last = std::unique(findings.begin(), findings.end(),
                            [](const DiagnosticFinding& kept, const DiagnosticFinding& next) {
                                return kept.id == next.id;
                            });
    findings.erase(last, findings.end());
}

DiagnosisSummary diagnose_session(const StreamSession& session) {
    const Measures m = measure(session);
    DiagnosisSummary out;
    std::vector<DiagnosticFinding> working = session.findings;
    add_unless_present(working, udp_blocked_tcp_ok(session));
    add_unless_present(working, rtp_loss_cascade(session, m));
    add_unless_present(working, long_gop_interval(session));
    add_unless_present(working, parameter_set_rule(session, m));
    add_unless_present(working, high_jitter(m));
    // No id check is needed here: an earlier result of this same rule carries the Transport
    // boundary, which already makes the rule return nothing.
    if (auto finding = no_rtp_media(session, m, working)) working.push_back(std::move(*finding));

    sort_findings(working);
    remove_repeated_ids(working);
    // Counted after the repeats are removed, so the totals agree with the list that is returned.
    for (const auto& f : working) {
        if (f.severity == Severity::Error) ++out.error_count;
        if (f.severity == Severity::Warning) ++out.warning_count;
    }
    // The list has to be in place before choose_verdict, which reads it from the summary.
    out.findings = std::move(working);
    choose_verdict(session, m, out);
    return out;
}

}  // namespace ondrel::diagnosis
