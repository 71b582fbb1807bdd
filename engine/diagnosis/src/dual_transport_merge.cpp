/*
 * Joins the outcomes of a TCP and a UDP probe into one result. Each leg is reduced to a LegStatus,
 * and the two ok flags select the verdict texts. Everything needed from the legs is read before
 * their sessions are moved out. The summary is attached before the diagnosis runs, because the
 * rule for blocked UDP depends on it.
 */
#include <ondrel/diagnosis/dual_transport_merge.hpp>

#include <fmt/format.h>

#include <ondrel/diagnosis/diagnosis.hpp>

#include <ondrel/model/summaries.hpp>

namespace ondrel::diagnosis {
namespace {

struct LegStatus {
    bool ok = false;
    // Decides ok: a leg counts as working only if RTP packets arrived, even when its RTSP exchange
    // succeeded.
    std::uint64_t media_packets = 0;
    std::optional<double> handshake_ms;
    std::optional<double> ttff_ms;
    std::string status;
};

// The status text is the attempt's error for a failed leg, the packet count for a working one,
// otherwise the title of the first stored finding or the given fallback.
LegStatus leg_status(const TransportLeg& leg, std::string_view no_media_text) {
    LegStatus s;
    if (!leg) {
        s.status = leg.error();
        return s;
    }
    const model::StreamSession& session = *leg;
    s.media_packets = model::total_rtp_packets(session);
    s.ok = s.media_packets > 0;
    for (const auto& step : session.handshake) {
        // Takes the offset of the first step labelled exactly PLAY, which is the time from the
        // start and not that step's round trip. Without such a step the value stays unset.
        if (step.stage_label == "PLAY") {
            s.handshake_ms = step.offset_ms;
            break;
        }
    }
    s.ttff_ms = session.video_spec.time_to_first_rtp_ms;
    if (s.ok) {
        s.status = fmt::format("200 OK · {} RTP pkts", s.media_packets);
    } else if (!session.findings.empty()) {
        s.status = session.findings.front().title;
    } else {
        s.status = std::string(no_media_text);
    }
    return s;
}

struct Verdict {
    std::string_view winner;
    std::string_view recommendation;
};

Verdict transport_verdict(bool tcp_ok, bool udp_ok) {
    if (udp_ok && tcp_ok) {
        return {"TCP Interleaved (Both OK)",
                "Both TCP and UDP deliver media cleanly; prefer TCP across firewalls/NAT."};
    }
    if (udp_ok) {
        return {
            "UDP Unicast",
            "Server delivered UDP RTP while TCP failed; use UDP unicast or enable TCP on camera."};
    }
    if (tcp_ok) {
        return {"TCP Interleaved",
                "UDP media is blocked or dropped; force TCP interleaved (-rtsp_transport tcp)."};
    }
    return {"None (Both Failed)",
            "Inspect authentication, URL path, and camera RTSP service availability."};
}

// Absent for a failed leg as well as for an unknown key.
std::optional<std::string> metadata_value(const TransportLeg& leg, const std::string& key) {
    if (!leg) return std::nullopt;
    const auto it = leg->metadata.find(key);
    if (it == leg->metadata.end()) return std::nullopt;
    return it->second;
}

}  // namespace

tl::expected<DualTransportResult, std::string> merge_dual_transport(TransportLeg tcp,
                                                                    TransportLeg udp) {
    const LegStatus t = leg_status(tcp, "0 RTP packets received");
    const LegStatus u = leg_status(udp, "SETUP 200 · 0 UDP RTP packets (timeout)");

    model::DualTransportSummary summary;
    summary.tcp_probed = true;
    summary.tcp_ok = t.ok;
    summary.tcp_handshake_ms = t.handshake_ms;
    summary.tcp_rtp_packets = t.media_packets;
    summary.tcp_ttff_ms = t.ttff_ms;
    summary.tcp_status = t.status;
    summary.udp_probed = true;
    summary.udp_ok = u.ok;
    summary.udp_handshake_ms = u.handshake_ms;
    summary.udp_rtp_packets = u.media_packets;
    summary.udp_ttff_ms = u.ttff_ms;
    summary.udp_status = u.status;
    // An absent value never equals "true", so a failed UDP leg or a missing key gives false.
    summary.stun_nat_detected = metadata_value(udp, "udp.nat") == "true";
    summary.stun_detail = metadata_value(udp, "udp.stun");
    const Verdict verdict = transport_verdict(t.ok, u.ok);
    summary.winner = std::string(verdict.winner);
    summary.recommendation = std::string(verdict.recommendation);

    DualTransportResult result;
    // TCP becomes the primary session whenever it exists, even if it carried no media. A UDP
    // session takes that place only when the TCP attempt ended in an error.
    if (tcp) {
        result.primary = std::move(*tcp);
        if (udp) result.secondary = std::move(*udp);
    } else if (udp) {
        result.primary = std::move(*udp);
    } else {
        return tl::unexpected(std::move(tcp.error()));
    }
    result.primary.dual_transport = std::move(summary);
    // Findings already stored in the primary are carried over by diagnose_session and ranked
    // together with the new ones.
    result.primary.findings = diagnose_session(result.primary).findings;
    return result;
}

}  // namespace ondrel::diagnosis
