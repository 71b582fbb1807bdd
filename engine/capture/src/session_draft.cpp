/*
 * Builds up one capture session in memory from decoded RTSP exchanges, SDP tracks, RTP and RTCP
 * packets and NAL events. Each kind of input enters through its own SessionDraft method, which
 * adds to shared lists, counters and first-seen marks. Video packets and NAL events meet through
 * frame_clock: both unwrap their RTP timestamp with it, so byte totals and NAL groups share one
 * key per frame. Records, frame totals and telemetry windows are bounded, while the packet count
 * and latest offsets go on past those bounds. JitterPeak keeps the highest jitter over many
 * streams without rescanning them for each packet.
 */
#include "ondrel/capture/session_draft.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>
#include <ondrel/base64/base64.hpp>
#include <ondrel/rtsp/redaction.hpp>
#include <ondrel/text/ascii.hpp>
#include <ondrel/text/white_space.hpp>

#include "saturating.hpp"
#include "whole_block.hpp"

namespace ondrel::capture {
namespace {

using model::Boundary;
using model::DiagnosticFinding;
using model::Severity;

bool contains(std::string_view text, std::string_view needle) {
    return text.find(needle) != std::string_view::npos;
}

// First white-space separated word read as a u16 status code.
std::optional<std::uint16_t> leading_status(std::string_view method_or_status) {
    // The same field holds a method for requests and a status for responses. "401 Unauthorized"
    // gives 401, while a first word that is no number, such as DESCRIBE, gives nullopt, as does
    // blank text.
    const auto words = text::split_white_space(method_or_status);
    if (words.empty()) return std::nullopt;
    return text::parse_u16(words.front());
}

// Maps a status to at most one finding. The specific codes 401 and 461 must be tested before the
// general 400 and above, which would otherwise swallow them; anything below 400 yields nothing.
// The record id is part of each finding id, so push_finding drops repeats for one record but keeps
// the same status seen on another.
std::optional<DiagnosticFinding> response_finding(const rtsp::RtspExchangeRecord& record,
                                                  std::uint16_t status) {
    const std::string method = record.related_method.value_or("RTSP");
    DiagnosticFinding finding;
    finding.evidence_refs = {record.id};
    if (status == 401) {
        finding.id = fmt::format("rtsp-401-{}", record.id);
        finding.severity = Severity::Info;
        finding.boundary = Boundary::Auth;
        finding.confidence = 100;
        finding.title = "RTSP 401 authentication challenge";
        finding.detail = fmt::format("Server challenged {} with 401 Unauthorized.", method);
        finding.root_cause = "Camera requires Basic or Digest authentication.";
        finding.fix_action =
            "Supply valid username and password (redacted automatically from reports).";
        return finding;
    }
    if (status == 461) {
        finding.id = fmt::format("rtsp-461-{}", record.id);
        finding.severity = Severity::Error;
        finding.boundary = Boundary::Transport;
        finding.confidence = 97;
        finding.title = "461 Unsupported Transport";
        finding.detail = record.transport.value_or("Server rejected requested Transport mode.");
        finding.root_cause =
            "Camera or server does not support the offered RTP transport (TCP vs UDP).";
        finding.fix_action = "Switch transport mode (e.g. Auto TCP+UDP or force TCP interleaved).";
        return finding;
    }
    if (status >= 400) {
        finding.id = fmt::format("rtsp-err-{}-{}", status, record.id);
        finding.severity = Severity::Error;
        // 403 shares this general branch but is filed as an authentication problem: 403 gives
        // Auth, 404 or 454 gives Control.
        finding.boundary = status == 403 ? Boundary::Auth : Boundary::Control;
        finding.confidence = 95;
        finding.title = fmt::format("{} rejected ({})", method, status);
        finding.detail = fmt::format("Control command {} failed with {}.", method, status);
        finding.root_cause =
            "Invalid stream path, bad credentials, session timeout, or unsupported RTSP method.";
        finding.fix_action = "Verify the camera stream URL path, profile ID, and credentials.";
        return finding;
    }
    return std::nullopt;
}

// Base64 of an sprop parameter: canonical padded first, then unpadded.
std::optional<std::vector<std::uint8_t>> decode_sprop(std::string_view value) {
    const std::string_view trimmed = text::trim(value);
    if (auto bytes = base64::decode(trimmed, base64::Padding::required)) return std::move(*bytes);
    // Senders differ in how they pad. Stripping every trailing '=' lets a wrongly padded value
    // have a second try: "AQ=" fails the strict decode and is then offered as "AQ".
    std::string_view unpadded = trimmed;
    while (!unpadded.empty() && unpadded.back() == '=') unpadded.remove_suffix(1);
    if (auto bytes = base64::decode(unpadded, base64::Padding::optional)) return std::move(*bytes);
    return std::nullopt;
}

// Keeps an absent URL absent instead of turning it into an empty one.
std::optional<std::string> sanitized(const std::optional<std::string>& url) {
    if (!url) return std::nullopt;
    return rtsp::sanitize_url(*url);
}

}  // namespace

bool is_keyframe_text(std::string_view kind) {
    return classify_nal_kind(kind).keyframe;
}

// Walks the ';' separated pieces and returns the trimmed value of the first whose name matches
// without regard to case. Pieces without '=' are skipped. A matching name with nothing after '='
// returns an empty string, which callers can tell from nullopt for a missing parameter.
std::optional<std::string> fmtp_parameter(const std::optional<std::string>& fmtp,
                                          std::string_view name) {
    if (!fmtp) return std::nullopt;
    std::string_view rest = *fmtp;
    while (true) {
        const std::size_t semicolon = rest.find(';');
        const std::string_view piece = text::trim(rest.substr(0, semicolon));
        // Splitting at the first '=' keeps base64 padding in the value: "sprop-pps=RAE=" splits
        // into "sprop-pps" and "RAE=".
        const std::size_t equals = piece.find('=');
        if (equals != std::string_view::npos &&
            text::equals_ignore_ascii_case(text::trim(piece.substr(0, equals)), name)) {
            return std::string(text::trim(piece.substr(equals + 1)));
        }
        if (semicolon == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(semicolon + 1);
    }
}

// Estimates lost packets from the wording of a warning, so a change to that wording changes the
// telemetry loss counts. "missing 3 packets" gives 3 and "missing 0" is raised to 1. Without a
// readable number, a mention of "gap" or "lost" counts as 1, and other text as 0.
std::uint32_t warning_loss_count(const std::optional<std::string>& warning) {
    if (!warning) return 0;
    const std::string_view text = *warning;
    constexpr std::string_view kMissing = "missing ";
    if (const std::size_t at = text.find(kMissing); at != std::string_view::npos) {
        std::string_view after = text.substr(at + kMissing.size());
        // The number must stand between the first "missing " and the next one, so a count
        // belonging to a later mention is not taken for the first.
        after = after.substr(0, after.find(kMissing));
        const auto words = text::split_white_space(after);
        if (!words.empty()) {
            if (const auto count = text::parse_u32(words.front())) return std::max(*count, 1u);
        }
    }
    return contains(text, "gap") || contains(text, "lost") ? 1 : 0;
}

// Sets one stream's jitter in a binary tree of maxima. The root is at 1, the children of node n
// are at 2n and 2n + 1, and stream i has its leaf at leaves_ + i. One update therefore touches a
// single path to the root, not every stream.
void JitterPeak::update(std::size_t index, double jitter_ms) {
    if (index >= leaves_) {
        // The leaf count doubles until the index fits, so it stays a power of two. With 4 leaves,
        // index 5 grows the tree to 8, and the old leaves move from slots 4 to 7 into slots 8 to
        // 11.
        std::size_t leaves = std::max<std::size_t>(leaves_, 1);
        while (leaves <= index) leaves *= 2;
        std::vector<double> grown(2 * leaves, 0.0);
        std::copy_n(tree_.begin() + static_cast<std::ptrdiff_t>(leaves_), leaves_,
                    grown.begin() + static_cast<std::ptrdiff_t>(leaves));
        // Inner nodes are rebuilt from the highest slot down, because a parent can be computed
        // only after both of its children.
        for (std::size_t at = leaves - 1; at >= 1; --at)
            grown[at] = std::max(grown[2 * at], grown[2 * at + 1]);
        tree_ = std::move(grown);
        leaves_ = leaves;
    }
    // Only a positive value can raise the peak above its 0.0 floor; NaN fails
    // the test too.
    std::size_t at = leaves_ + index;
    tree_[at] = jitter_ms > 0.0 ? jitter_ms : 0.0;
    // Each parent is recomputed from both children, not just raised, so the peak also falls when
    // the stream that held it calms down. With a single leaf the leaf is the root and the loop
    // does not run.
    for (at /= 2; at >= 1; at /= 2) tree_[at] = std::max(tree_[2 * at], tree_[2 * at + 1]);
}

// Queues a stream whose jitter has changed without reading the value yet. An index already marked
// is not queued again, so a burst of packets on one stream costs one entry.
void JitterPeak::mark(std::size_t index) {
    if (index >= marked_.size()) marked_.resize(index + 1, false);
    if (marked_[index]) return;
    marked_[index] = true;
    pending_.push_back(index);
}

double JitterPeak::value() const {
    return leaves_ == 0 ? 0.0 : tree_[1];
}

// Allows two output bytes for each capture byte, up to the cap. The saturating sum keeps a huge
// size from wrapping round to a tiny reservation.
std::size_t annex_b_bytes_for_capture(std::uint64_t capture_bytes) {
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(saturating_add(capture_bytes, capture_bytes), kMaxAnnexBBytes));
}

// Allows one record for every 16 capture bytes, up to the cap: 1600 bytes reserve 100 records.
std::size_t rtp_records_for_capture(std::uint64_t capture_bytes) {
    return static_cast<std::size_t>(
        std::min<std::uint64_t>(capture_bytes / 16, kMaxRtpPacketRecords));
}

void SessionDraft::reserve_for_capture(std::uint64_t capture_bytes) {
    reserve_whole_block(annex_b, annex_b_bytes_for_capture(capture_bytes));
    reserve_whole_block(rtp_packets, rtp_records_for_capture(capture_bytes));
}

// NaN stands for "no offset yet". It needs its own test because every comparison with NaN is
// false, so the first offset would otherwise never be stored.
void SessionDraft::raise_latest_offset(double offset_ms) {
    if (std::isnan(latest_offset_ms) || offset_ms > latest_offset_ms) latest_offset_ms = offset_ms;
}

// The first finding with a given id wins; a later one is dropped even if its text differs.
void SessionDraft::push_finding(DiagnosticFinding finding) {
    const bool present =
        std::any_of(findings.begin(), findings.end(),
                    [&](const DiagnosticFinding& f) { return f.id == finding.id; });
    if (!present) findings.push_back(std::move(finding));
}

void SessionDraft::record_exchange(const rtsp::RtspExchangeRecord& record, double offset_ms) {
    raise_latest_offset(offset_ms);
    // This looks at the text alone, whatever the direction, whereas the transport and the findings
    // below are taken from server messages only.
    if (record.method_or_status.starts_with("401")) auth_challenged = true;
    const bool from_server = record.direction == model::kServerToClient;
    // The latest server answer that names a transport replaces the earlier one, so a repeated
    // SETUP leaves the newest mode here.
    if (from_server && record.transport) transport_used = *record.transport;
    if (from_server) {
        if (const auto status = leading_status(record.method_or_status)) {
            if (auto finding = response_finding(record, *status)) push_finding(std::move(*finding));
        }
    }
    messages.push_back(record);
    messages.back().offset_ms = offset_ms;
}

// Takes the parameter sets out of each track, both from the ready-made SPS and PPS fields and from
// the sprop parameters of H.265. They are written in the order VPS, SPS, PPS because an SPS refers
// to a VPS and a PPS to an SPS, and a decoder needs the referenced set first.
void SessionDraft::ingest_sdp_tracks(const std::vector<rtsp::SdpMediaTrack>& tracks) {
    for (const rtsp::SdpMediaTrack& track : tracks) {
        const auto vps = fmtp_parameter(track.fmtp, "sprop-vps");
        if (vps) {
            note_parameter_set("VPS");
            if (const auto bytes = decode_sprop(*vps)) write_nal_unit(*bytes);
        }
        if (track.sps_b64) {
            // The flag and the name record that the SDP offered an SPS, so they are set before
            // decoding and stay set when the base64 turns out to be unreadable.
            sps_in_sdp = true;
            note_parameter_set("SPS");
            if (const auto bytes = decode_sprop(*track.sps_b64)) {
                apply_sps(track.codec, *bytes);
                write_nal_unit(*bytes);
            }
        }
        if (track.pps_b64) {
            note_parameter_set("PPS");
            if (const auto bytes = decode_sprop(*track.pps_b64)) write_nal_unit(*bytes);
        }
        if (const auto sps = fmtp_parameter(track.fmtp, "sprop-sps")) {
            sps_in_sdp = true;
            note_parameter_set("SPS");
            if (const auto bytes = decode_sprop(*sps)) {
                // The codec is fixed here because sprop-sps is an H.265 parameter, whatever name
                // the track itself carries.
                apply_sps("H265", *bytes);
                write_nal_unit(*bytes);
            }
        }
        if (const auto pps = fmtp_parameter(track.fmtp, "sprop-pps")) {
            note_parameter_set("PPS");
            if (const auto bytes = decode_sprop(*pps)) write_nal_unit(*bytes);
        }
        model::SdpTrackSummary summary = model::to_track_summary(
            track, vps ? std::optional<std::string>(text::trim(*vps)) : std::nullopt);
        // A client may have written credentials or a token into its URLs; the
        // session only ever holds the sanitised form.
        summary.control = sanitized(track.control);
        summary.resolved_control = sanitized(track.resolved_control);
        sdp_tracks.push_back(std::move(summary));
    }
}

void SessionDraft::push_rtcp_packet(const media::RtcpPacketObservation& observation,
                                    double offset_ms) {
    raise_latest_offset(offset_ms);
    rtcp_packets.push_back(model::RtcpPacketRecord{
        .id = observation.id,
        .offset_ms = offset_ms,
        .channel = observation.channel,
        .packet_type = observation.packet_type,
        .packet_type_name = observation.packet_type_name,
        .ssrc = observation.ssrc,
        .length_words = observation.length_words,
        .warning = observation.warning,
    });
}

namespace {

// The entry under `key`, made when missing. Keys mostly arrive in ascending
// order (frames, 100 ms windows), so the last entry is tried before a search.
template <class Map, class Make>
typename Map::mapped_type& entry_at(Map& map, const typename Map::key_type& key, Make make) {
    if (!map.empty()) {
        const auto last = std::prev(map.end());
        if (last->first == key) return last->second;
        // The hint at the end makes an ascending insert constant time on average instead of a
        // search down the tree.
        if (last->first < key) return map.emplace_hint(map.end(), key, make())->second;
    }
    // make() runs before the lookup, so its result is discarded when the key already exists; it
    // should stay cheap and free of side effects.
    return map.try_emplace(key, make()).first->second;
}

// The bucket of a 100 ms window, or null when the session can never show it:
// the session shows kMaxTelemetrySpan windows after the earliest, and the
// earliest only moves back, so a long capture keeps no more than those.
TelemetryBucket* shown_telemetry_bucket(std::map<std::uint64_t, TelemetryBucket>& buckets,
                                        std::uint64_t window) {
    if (!buckets.empty()) {
        const std::uint64_t earliest = buckets.begin()->first;
        // The bound is inclusive. If the span were 100 and the earliest window 50, window 150
        // would be kept and 151 refused. A new earliest window of 20 would then erase from 121 on,
        // since upper_bound leaves 120 in place.
        if (window > earliest && window - earliest > kMaxTelemetrySpan) return nullptr;
        if (window < earliest)
            buckets.erase(buckets.upper_bound(saturating_add(window, kMaxTelemetrySpan)),
                          buckets.end());
    }
    return &entry_at(buckets, window, [] { return TelemetryBucket{}; });
}

// Largest jitter, folding from 0.0; a NaN accumulator takes the next value.
template <class Range, class Jitter>
double fold_max_jitter(const Range& items, Jitter jitter_of) {
    double max = 0.0;
    for (const auto& item : items) {
        const double jitter = jitter_of(item);
        if (std::isnan(max) || jitter > max) max = jitter;
    }
    return max;
}

}  // namespace

void SessionDraft::record_rtp_observation(const media::RtpPacketObservation& observation,
                                          std::vector<media::RtpStreamSnapshot> snapshots,
                                          bool is_video, double offset_ms) {
    if (!snapshots.empty()) {
        // The maximum is taken before the snapshots are moved away. An empty list leaves both the
        // previous snapshots and the previous jitter in force.
        current_max_jitter_ms = fold_max_jitter(
            snapshots, [](const media::RtpStreamSnapshot& s) { return s.jitter_ms; });
        stream_snapshots = std::move(snapshots);
    }
    // The null analyzer tells the common path to keep the jitter just computed here instead of
    // replacing it with the value of jitter_peak.
    record_rtp_common(observation, is_video, offset_ms, nullptr);
}

void SessionDraft::record_analyzed_rtp(const media::RtpPacketObservation& observation,
                                       const media::RtpAnalyzer& analyzer, bool is_video,
                                       double offset_ms) {
    // Only the stream of this packet changed; the peak reads it when asked.
    if (const std::size_t index = analyzer.last_stream; index < analyzer.streams.size())
        jitter_peak.mark(index);
    record_rtp_common(observation, is_video, offset_ms, &analyzer);
}

// Shared by both ways of recording a packet. A packet refused by one bounded store still reaches
// the others, so the frame totals, telemetry and packet list can cover different sets of packets.
void SessionDraft::record_rtp_common(const media::RtpPacketObservation& observation, bool is_video,
                                     double offset_ms, const media::RtpAnalyzer* analyzer) {
    raise_latest_offset(offset_ms);
    if (!first_rtp_offset_ms) {
        first_rtp_offset_ms = offset_ms;
        push_media_step(
            "hs-rtp-{}", "First RTP",
            fmt::format("SSRC {:#010x} \u00b7 PT {} \u00b7 seq {}", observation.ssrc,
                        observation.payload_type, observation.sequence),
            fmt::format("First RTP packet received ({} bytes)", observation.payload_size),
            offset_ms);
    }
    // Counted before the record is made, so seq_index starts at 1. The count also includes packets
    // that no longer get a record.
    rtp_packet_count = saturating_add(rtp_packet_count, std::uint64_t{1});

    if (is_video) {
        // The unwrapped key keeps frames in order when the 32-bit RTP timestamp wraps. Packets
        // with the same timestamp fall under one key and add up to one frame.
        const std::int64_t key = unwrap_rtp_timestamp(frame_clock, observation.rtp_timestamp);
        if (nal_groups.may_keep(key)) {
            FrameAccumulator& frame = entry_at(frame_accumulators, key, [&] {
                return FrameAccumulator{0, 0, observation.rtp_timestamp, offset_ms};
            });
            frame.total_bytes = saturating_add(frame.total_bytes, observation.payload_size);
            frame.packet_count = saturating_add(frame.packet_count, std::uint64_t{1});
            // Past the cap the frame with the highest key goes, which may be the one just added.
            // The eviction therefore comes last, after the final use of the reference to it.
            if (frame_accumulators.size() > kMaxFrameAccumulators) {
                frame_accumulators.erase(std::prev(frame_accumulators.end()));
            }
        }
    }

    // Windows are 100 ms wide, so an offset of 200 ms belongs to window 2. The latest window
    // advances even when the bucket for it is refused.
    const std::uint64_t window = saturating_to_u64(offset_ms / 100.0);
    latest_telemetry_window = std::max(latest_telemetry_window, window);
    if (TelemetryBucket* bucket = shown_telemetry_bucket(telemetry_buckets, window)) {
        bucket->bytes = saturating_add(bucket->bytes, observation.payload_size);
        bucket->packet_count = saturating_add(bucket->packet_count, std::uint32_t{1});
        bucket->lost_packets =
            saturating_add(bucket->lost_packets, warning_loss_count(observation.warning));
        if (analyzer) {
            // Marked streams are read only when there is a bucket to receive the result. Marks
            // made by packets without one wait for a later packet.
            jitter_peak.settle(
                [&](std::size_t index) { return media::jitter_ms_of(analyzer->streams[index]); });
            current_max_jitter_ms = jitter_peak.value();
        }
        // The bucket keeps the highest peak seen during its window, even if the current peak has
        // fallen since.
        bucket->jitter_ms = std::max(bucket->jitter_ms, current_max_jitter_ms);
    }

    // The list keeps the first packets of the session up to the cap; later ones still count in the
    // totals above.
    if (rtp_packets.size() < kMaxRtpPacketRecords) {
        reserve_growing_block(rtp_packets, rtp_packets.size() + 1, kMaxRtpPacketRecords);
        rtp_packets.push_back(model::RtpPacketRecord{
            .seq_index = rtp_packet_count,
            .id = std::string(observation.id),
            .offset_ms = offset_ms,
            .channel = observation.channel,
            .track_id = observation.track_id ? std::optional<std::string>(*observation.track_id)
                                             : std::nullopt,
            .ssrc = observation.ssrc,
            .payload_type = observation.payload_type,
            .sequence = observation.sequence,
            .rtp_timestamp = observation.rtp_timestamp,
            .marker = observation.marker,
            .payload_size = observation.payload_size,
            .warning = observation.warning,
        });
    }
}

// Adds a server-side step that has no RTSP message behind it, hence no status, round trip or
// message id. The id takes its number from the position in the handshake: with 4 steps present,
// "hs-rtp-{}" becomes "hs-rtp-5". The form is known only at run time, so fmt checks it then and
// throws if it is malformed.
void SessionDraft::push_media_step(std::string_view id_form, std::string_view stage_label,
                                   std::string summary, std::string detail, double offset_ms) {
    handshake.push_back(model::HandshakeStep{
        .id = fmt::format(fmt::runtime(id_form), handshake.size() + 1),
        .stage_label = std::string(stage_label),
        .direction = std::string(model::kServerToClient),
        .summary = std::move(summary),
        .status_code = std::nullopt,
        .offset_ms = offset_ms,
        .rtt_ms = std::nullopt,
        .severity = Severity::Ok,
        .detail = std::move(detail),
        .message_id = std::nullopt,
    });
}

void SessionDraft::record_nal_event(const media::NalEvent& event, double offset_ms) {
    record_nal_note(media::note_of(event), offset_ms);
}

void SessionDraft::record_nal_note(const media::NalNote& note, double offset_ms) {
    const NalKindFlags kind = nal_kinds.classify(note.kind);
    record_nal_effects(note, kind, offset_ms);
    if (note.rtp_timestamp) {
        // The clock of the frame totals: a packet before the first NAL event
        // (a hole punch, a fragment joined mid-frame) must not shift the keys.
        const std::int64_t key = unwrap_rtp_timestamp(frame_clock, *note.rtp_timestamp);
        nal_groups.add(note, key, kind);
        // Totals of frames that can no longer become access units are dropped.
        if (!frame_accumulators.empty() && !nal_groups.groups().empty()) {
            // Totals go only when the groups refuse even the key right after their last one. With
            // a last key of 9000 and totals at 9000 and 12000, a refusal of 9001 drops 12000 and
            // keeps 9000.
            const auto last_kept = nal_groups.last_key();
            // Checked at the end first: nearly always nothing lies past it,
            // and the search would walk the whole tree for every event.
            if (frame_accumulators.rbegin()->first > last_kept &&
                !nal_groups.may_keep(last_kept + 1)) {
                frame_accumulators.erase(frame_accumulators.upper_bound(last_kept),
                                         frame_accumulators.end());
            }
        }
    } else if (unstamped_nal_events.size() < kMaxUnstampedNalEvents) {
        // Without a timestamp an event has no frame key and cannot join a group, so it is kept in
        // a separate bounded list.
        unstamped_nal_events.push_back(media::to_event(note));
    }
}

// The parameter set tests are independent, so one event may set several flags. The step for the
// first keyframe is added once, guarded by first_idr_offset_ms.
void SessionDraft::record_nal_effects(const media::NalNote& note, const NalKindFlags& kind,
                                      double offset_ms) {
    if (kind.vps) note_parameter_set("VPS");
    if (kind.sps) {
        sps_in_band = true;
        note_parameter_set("SPS");
    }
    if (kind.pps) note_parameter_set("PPS");
    if (!first_idr_offset_ms && kind.keyframe) {
        first_idr_offset_ms = offset_ms;
        push_media_step("hs-idr-{}", "First IDR",
                        fmt::format("{} keyframe received", text::to_ascii_upper(note.codec)),
                        std::string(note.summary), offset_ms);
    }
    if (!first_nal_codec) first_nal_codec = std::string(note.codec);
}

void SessionDraft::apply_sps(std::string_view codec, std::span<const std::uint8_t> sps) {
    // The first SPS that parses wins. A parse that yields nothing leaves sps_info empty, so the
    // next SPS gets its chance.
    if (sps_info) return;
    const bool h265 = codec.size() == 4 && (text::equals_ignore_ascii_case(codec, "h265") ||
                                            text::equals_ignore_ascii_case(codec, "hevc"));
    sps_info = h265 ? media::parse_h265_sps(sps) : media::parse_h264_sps(sps);
}

// Keeps each name once, in the order first met, whether it came from the SDP or from the stream.
void SessionDraft::note_parameter_set(std::string_view name) {
    if (std::find(parameter_sets.begin(), parameter_sets.end(), name) == parameter_sets.end()) {
        parameter_sets.emplace_back(name);
    }
}

}  // namespace ondrel::capture
