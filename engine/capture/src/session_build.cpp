/*
 * Turns a finished draft into the session that is handed out. Access units are built first from
 * the NAL groups, then telemetry, whose peak bitrate feeds the stream metrics, and then the video
 * summary, which reads the access units. These steps read the draft, so they must run before its
 * remaining parts are moved into the session. Diagnosis comes last, because it works on the
 * assembled session.
 */
#include "ondrel/capture/session_build.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string_view>
#include <unordered_set>

#include <ondrel/diagnosis/diagnosis.hpp>
#include <ondrel/text/ascii.hpp>
#include <ondrel/text/time_format.hpp>

namespace ondrel::capture {
namespace {

// Equal to the cap of the group store, so every group it can hold has room for a unit.
constexpr std::size_t kMaxAccessUnits = NalGroups::kMaxGroups;

bool contains(std::string_view text, std::string_view needle) {
    return text.find(needle) != std::string_view::npos;
}

// The set holds views of the packets' own ids, so it is valid only while the records stay in place
// and unchanged. The warning words are matched with their case.
std::unordered_set<std::string_view> lossy_packet_ids(
    const std::vector<model::RtpPacketRecord>& packets) {
    std::unordered_set<std::string_view> ids;
    for (const model::RtpPacketRecord& packet : packets) {
        if (!packet.warning) continue;
        const std::string_view warning = *packet.warning;
        if (contains(warning, "gap") || contains(warning, "lost") ||
            contains(warning, "sequence")) {
            ids.insert(packet.id);
        }
    }
    return ids;
}

// The groups' packet ids and details move into the units.
std::vector<model::AccessUnitFrame> build_access_units(SessionDraft& draft) {
    auto groups = draft.nal_groups.take_groups();
    const auto lossy = lossy_packet_ids(draft.rtp_packets);
    std::vector<model::AccessUnitFrame> units;
    units.reserve(std::min(groups.size(), kMaxAccessUnits));
    // Carried from unit to unit in key order: once a unit has loss, the following ones count as
    // corrupted until a keyframe arrives. Loss in the second of P, P, P, IDR gives false, true,
    // true, false.
    bool corrupted = false;
    for (auto& [key, group] : groups) {
        if (units.size() == kMaxAccessUnits) break;
        model::AccessUnitFrame unit;
        unit.index = units.size();
        unit.rtp_timestamp = group.rtp_timestamp;
        unit.packet_ids = std::move(group.packet_ids);
        // Must read the details before they are moved into the warnings below.
        unit.fragment_incomplete =
            std::any_of(group.details.begin(), group.details.end(),
                        [](const std::string& detail) { return contains(detail, "FU"); });
        unit.warnings = std::move(group.details);
        unit.has_parameter_set = group.parameter_set;
        // A keyframe wins even when parameter sets share its timestamp. Parameter sets beside a
        // non-IDR or trail unit count as a predicted frame, and so does a group with none of these
        // marks.
        if (group.keyframe) {
            unit.kind = model::FrameKind::KeyframeIdr;
        } else if (unit.has_parameter_set && !group.non_idr_or_trail) {
            unit.kind = model::FrameKind::ParameterSet;
        } else {
            unit.kind = model::FrameKind::PredictedP;
        }
        unit.local_loss = std::any_of(unit.packet_ids.begin(), unit.packet_ids.end(),
                                      [&](const std::string& id) { return lossy.contains(id); });
        // A keyframe needs no earlier frame, so it clears the state unless it has lost packets
        // itself. The flag still describes the earlier units at this point, so the first lossy
        // unit gets only the gap warning.
        if (group.keyframe) {
            corrupted = unit.local_loss;
        } else if (corrupted) {
            unit.warnings.emplace_back("Corrupted due to prior reference-frame packet loss");
        }
        if (unit.local_loss) {
            unit.warnings.emplace_back("RTP sequence gap on this frame");
            corrupted = true;
        }
        unit.gop_corrupted = corrupted;

        // Accumulators share the groups' unwrapped keys, so equal 32-bit timestamps from different
        // wraps stay apart.
        if (const auto found = draft.frame_accumulators.find(key);
            found != draft.frame_accumulators.end()) {
            unit.offset_ms = found->second.offset_ms;
            unit.total_bytes = found->second.total_bytes;
            unit.packet_count = found->second.packet_count;
        } else {
            // Without an accumulator the unit gets nominal figures: 40 ms per index puts unit 3 at
            // 120 ms, and the packet count is at least one.
            unit.offset_ms = static_cast<double>(unit.index) * 40.0;
            unit.total_bytes = 1200;
            unit.packet_count = std::max<std::uint64_t>(unit.packet_ids.size(), 1);
        }

        for (std::size_t i = 0; i < group.shown_kinds.size(); ++i) {
            if (i != 0) unit.nal_summary += " + ";
            unit.nal_summary += group.shown_kinds[i];
        }
        units.push_back(std::move(unit));
    }
    // A last access unit without a picture (a delimiter or parameter sets the
    // end of the capture cut from their picture) is no frame.
    if (!units.empty() && !groups.rbegin()->second.picture && groups.size() == units.size())
        units.pop_back();
    return units;
}

// Gives one point per 100 ms window from the first bucket on, with zeros for windows that have no
// bucket, so that pauses stay visible. An empty draft gives no points and a peak of 0.
std::vector<model::TelemetryPoint> build_telemetry(const SessionDraft& draft, double& peak_kbps) {
    std::vector<model::TelemetryPoint> points;
    peak_kbps = 0.0;
    if (draft.telemetry_buckets.empty()) return points;
    const std::uint64_t lo = draft.telemetry_buckets.begin()->first;
    // The latest window may lie past the last bucket; the series then runs on to it with empty
    // points.
    const std::uint64_t hi =
        std::max(draft.telemetry_buckets.rbegin()->first, draft.latest_telemetry_window);
    // Limits the series to kMaxTelemetrySpan + 1 points however far apart the offsets are; buckets
    // beyond that enter neither the points nor the peak.
    const std::uint64_t last = hi - lo > kMaxTelemetrySpan ? lo + kMaxTelemetrySpan : hi;
    points.reserve(static_cast<std::size_t>(last - lo + 1));
    auto bucket = draft.telemetry_buckets.begin();
    for (std::uint64_t w = lo;; ++w) {
        model::TelemetryPoint point;
        point.offset_ms = static_cast<double>(w) * 100.0;
        // The bucket iterator starts at window lo and moves on only when matched, so it never
        // falls behind w.
        if (bucket != draft.telemetry_buckets.end() && bucket->first == w) {
            // Bits per millisecond equal kilobits per second: 12500 bytes in a window of 100 ms
            // give 1000 kbps.
            point.bitrate_kbps = static_cast<double>(bucket->second.bytes) * 8.0 / 100.0;
            point.jitter_ms = bucket->second.jitter_ms;
            point.lost_packets = bucket->second.lost_packets;
            point.packet_count = bucket->second.packet_count;
            ++bucket;
        }
        peak_kbps = points.empty() ? point.bitrate_kbps : std::max(peak_kbps, point.bitrate_kbps);
        points.push_back(point);
        // Tested after the point is stored, so the last window is included and w is never stepped
        // past it.
        if (w == last) break;
    }
    return points;
}

std::vector<model::RtpStreamMetrics> build_metrics(
    const std::vector<media::RtpStreamSnapshot>& snapshots, double peak_kbps) {
    std::vector<model::RtpStreamMetrics> metrics;
    metrics.reserve(snapshots.size());
    for (const media::RtpStreamSnapshot& s : snapshots) {
        model::RtpStreamMetrics m;
        m.stream_id = s.stream_id;
        m.track_id = s.track_id;
        m.ssrc = s.ssrc;
        m.payload_type = s.payload_type;
        m.packet_count = s.packet_count;
        m.lost_packets = s.lost_packets;
        m.duplicated_packets = s.duplicated_packets;
        m.reordered_packets = s.reordered_packets;
        m.jitter_ms = s.jitter_ms;
        m.peak_jitter_ms = s.peak_jitter_ms;
        const double lost = static_cast<double>(s.lost_packets);
        const double total = lost + static_cast<double>(s.packet_count);
        // Lost packets are measured against all expected ones: 5 lost and 95 received give 5
        // percent, and a stream with neither gives 0 instead of dividing by zero.
        m.loss_ratio_pct = total == 0.0 ? 0.0 : lost * 100.0 / total;
        m.bitrate_kbps = s.bitrate_bps / 1000.0;
        // Every stream gets the same telemetry peak, raised to its own bitrate where that is
        // higher.
        m.peak_bitrate_kbps = std::max(m.bitrate_kbps, peak_kbps);
        metrics.push_back(std::move(m));
    }
    return metrics;
}

// The first video track of the SDP decides, then the SPS, then the first NAL unit seen.
std::string video_codec(const SessionDraft& draft) {
    for (const model::SdpTrackSummary& track : draft.sdp_tracks) {
        if (text::equals_ignore_ascii_case(track.media, "video"))
            return text::to_ascii_upper(track.codec);
    }
    if (draft.sps_info) return draft.sps_info->codec;
    if (draft.first_nal_codec) return text::to_ascii_upper(*draft.first_nal_codec);
    return "unknown";
}

std::optional<double> estimate_fps(const std::vector<model::AccessUnitFrame>& units) {
    if (units.size() <= 3) return std::nullopt;
    // Unsigned subtraction keeps the distance right when the timestamp wraps once between the
    // first and last unit.
    const std::uint32_t ticks = units.back().rtp_timestamp - units.front().rtp_timestamp;
    const double span = static_cast<double>(ticks) / 90000.0;
    if (!(span > 0.1)) return std::nullopt;
    // Units are counted by the gaps between them: 31 units over 90000 ticks, one second of the 90
    // kHz video clock, give 30 fps. The guard above keeps very short spans out of the division.
    const double fps = std::clamp(static_cast<double>(units.size() - 1) / span, 1.0, 240.0);
    return std::round(fps * 10.0) / 10.0;
}

model::VideoStreamSpec build_video_spec(const SessionDraft& draft,
                                        const std::vector<model::AccessUnitFrame>& units) {
    model::VideoStreamSpec spec;
    spec.codec = video_codec(draft);
    if (draft.sps_info) {
        const media::SpsInfo& sps = *draft.sps_info;
        spec.profile = sps.profile;
        spec.level = sps.level;
        spec.chroma_format = sps.chroma_format;
        spec.width = sps.width;
        spec.height = sps.height;
        spec.bit_depth = sps.bit_depth;
        spec.ref_frames = sps.ref_frames;
    }
    // A rate stated in the SPS takes precedence over the one measured from the timestamps.
    spec.fps_estimate = draft.sps_info && draft.sps_info->fps_estimate
                            ? draft.sps_info->fps_estimate
                            : estimate_fps(units);
    spec.parameter_sets = draft.parameter_sets;
    spec.sps_in_sdp = draft.sps_in_sdp;
    spec.sps_in_band = draft.sps_in_band;

    const model::AccessUnitFrame* first_idr = nullptr;
    const model::AccessUnitFrame* second_idr = nullptr;
    for (const model::AccessUnitFrame& unit : units) {
        if (unit.gop_corrupted || unit.local_loss) ++spec.corrupted_frames;
        if (unit.kind != model::FrameKind::KeyframeIdr) continue;
        ++spec.idr_count;
        if (!first_idr) {
            first_idr = &unit;
        } else if (!second_idr) {
            second_idr = &unit;
        }
    }
    // The GOP is measured between the first two keyframes only, so with fewer its fields stay
    // unset. Keyframes at index 0 and 50, 180000 ticks apart, give 50 frames and 2000 ms.
    if (second_idr) {
        spec.gop_frames = second_idr->index - first_idr->index;
        const std::uint32_t ticks = second_idr->rtp_timestamp - first_idr->rtp_timestamp;
        if (ticks != 0) spec.gop_ms = static_cast<double>(ticks) / 90.0;
    }
    spec.time_to_first_rtp_ms = draft.first_rtp_offset_ms;
    spec.time_to_first_idr_ms = draft.first_idr_offset_ms;
    spec.total_frames = units.size();
    return spec;
}

}  // namespace

model::StreamSession build_session(SessionDraft draft) {
    auto access_units = build_access_units(draft);
    double peak_kbps = 0.0;
    auto telemetry = build_telemetry(draft, peak_kbps);
    // Needs the peak that build_telemetry has just written.
    auto metrics = build_metrics(draft.stream_snapshots, peak_kbps);
    auto video_spec = build_video_spec(draft, access_units);

    model::StreamSession session;
    session.session_id = std::move(draft.session_id);
    // The time at which the session is built, not the start of the capture.
    session.created_at = text::format_rfc3339_offset(std::chrono::system_clock::now());
    session.duration_ms = draft.latest_offset_ms;
    session.source = std::move(draft.source);
    session.transport_used = std::move(draft.transport_used);
    session.auth_used = draft.auth_challenged;
    session.handshake = std::move(draft.handshake);
    session.messages = std::move(draft.messages);
    session.sdp_tracks = std::move(draft.sdp_tracks);
    session.rtp_packets = std::move(draft.rtp_packets);
    session.rtcp_packets = std::move(draft.rtcp_packets);
    session.rtp_metrics = std::move(metrics);
    session.telemetry = std::move(telemetry);
    session.access_units = std::move(access_units);
    session.video_spec = std::move(video_spec);
    session.findings = std::move(draft.findings);
    session.metadata = std::move(draft.metadata);
    session.annex_b = std::move(draft.annex_b);

    session.findings = diagnosis::diagnose_session(session).findings;
    return session;
}

}  // namespace ondrel::capture
