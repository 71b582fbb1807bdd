/*
 * Describes the session model to the JSON layer through compile-time tables rather than
 * hand-written conversion code. Enums are paired with texts, structs are listed as key and
 * member-pointer pairs, and the alternatives of ProbeSource get a tag text each. The tables nest:
 * StreamSession is the root, and its members lead to the tables of packets, tracks, findings and
 * the source. Writing and reading share the same entries, so a key or text changed here changes
 * both directions at once and no longer matches sessions already saved. The functions declared at
 * the end are the entry points for whole sessions and single sources.
 */
#pragma once

// The JSON form of every session record, declared once for writing and
// reading. Including this header makes json::write / json::read / to_json /
// from_json work on the records, so an envelope can hold a StreamSession as
// an ordinary member.

#include <array>
#include <string>
#include <string_view>
#include <tuple>

#include "ondrel/json/json.hpp"
#include "ondrel/model/session.hpp"

namespace ondrel::json {

// The specializations stand in ondrel::json because a template can only be specialized in a
// namespace that encloses it. They must also be seen before code first uses the JSON form of the
// type; a specialization that comes after such a use makes the program ill-formed.
template <>
struct EnumTexts<model::Severity> {
    static constexpr std::string_view name = "Severity";
    // Each text is tied to its enumerator by name, not by position, so reordering the enum cannot
    // shift the texts. The array takes its length from the entries, which means a new enumerator
    // needs its own entry here and its absence does not show in the array's type.
    static constexpr std::array values = {
        enum_text(model::Severity::Error, "error"), enum_text(model::Severity::Warning, "warning"),
        enum_text(model::Severity::Info, "info"), enum_text(model::Severity::Ok, "ok")};
};

// A finding stores its boundary as one of these seven texts. "inconclusive" is a normal value with
// its own entry, and also the default of DiagnosticFinding::boundary, so a finding that was never
// assigned a boundary still has a text to be written with.
template <>
struct EnumTexts<model::Boundary> {
    static constexpr std::string_view name = "Boundary";
    static constexpr std::array values = {enum_text(model::Boundary::Healthy, "healthy"),
                                          enum_text(model::Boundary::Auth, "auth"),
                                          enum_text(model::Boundary::Control, "control"),
                                          enum_text(model::Boundary::Transport, "transport"),
                                          enum_text(model::Boundary::Network, "network"),
                                          enum_text(model::Boundary::Codec, "codec"),
                                          enum_text(model::Boundary::Inconclusive, "inconclusive")};
};

// Used for the transport of a live source. The same three texts are documented for the settings,
// so a change here has to be weighed against those as well. StreamSession::transport_used is a
// plain string and is not held to this table.
template <>
struct EnumTexts<model::Transport> {
    static constexpr std::string_view name = "Transport";
    static constexpr std::array values = {enum_text(model::Transport::AutoDual, "auto-dual"),
                                          enum_text(model::Transport::Tcp, "tcp"),
                                          enum_text(model::Transport::Udp, "udp")};
};

// The texts are hyphenated forms of the enumerator names and live in saved sessions. An enumerator
// can be renamed freely as long as its text stays the same.
template <>
struct EnumTexts<model::FrameKind> {
    static constexpr std::string_view name = "FrameKind";
    static constexpr std::array values = {
        enum_text(model::FrameKind::KeyframeIdr, "keyframe-idr"),
        enum_text(model::FrameKind::ParameterSet, "parameter-set"),
        enum_text(model::FrameKind::PredictedP, "predicted-p"),
        enum_text(model::FrameKind::BidirectionalB, "bidirectional-b"),
        enum_text(model::FrameKind::AudioOrOther, "audio-or-other")};
};

// The key and the member pointer are independent: renaming a member breaks the build at the
// pointer, and the quoted key should then stay as it is so that saved sessions still match. A
// member added to the struct but not listed here compiles without complaint, yet it is missing
// from the JSON while operator== still compares it.
template <>
struct Record<model::HandshakeStep> {
    using T = model::HandshakeStep;
    static constexpr std::string_view name = "HandshakeStep";
    static constexpr auto fields = std::tuple{field("id", &T::id),
                                              field("stage_label", &T::stage_label),
                                              field("direction", &T::direction),
                                              field("summary", &T::summary),
                                              field("status_code", &T::status_code),
                                              field("offset_ms", &T::offset_ms),
                                              field("rtt_ms", &T::rtt_ms),
                                              field("severity", &T::severity),
                                              field("detail", &T::detail),
                                              field("message_id", &T::message_id)};
};

// The model name is an alias, so this specializes the template for rtsp::RtspExchangeRecord
// itself; a second specialization for the rtsp type would be a redefinition.
// HandshakeStep::message_id refers to the id listed here, so both must be kept unchanged for the
// link to survive saving. The table only points at raw_redacted and removes nothing itself:
// whatever fills the record must already have done the redaction.
template <>
struct Record<model::RtspExchangeRecord> {
    using T = model::RtspExchangeRecord;
    static constexpr std::string_view name = "RtspExchangeRecord";
    static constexpr auto fields = std::tuple{field("id", &T::id),
                                              field("offset_ms", &T::offset_ms),
                                              field("direction", &T::direction),
                                              field("method_or_status", &T::method_or_status),
                                              field("related_method", &T::related_method),
                                              field("cseq", &T::cseq),
                                              field("session", &T::session),
                                              field("transport", &T::transport),
                                              field("content_type", &T::content_type),
                                              field("body_length", &T::body_length),
                                              field("headers", &T::headers),
                                              field("raw_redacted", &T::raw_redacted),
                                              field("warnings", &T::warnings)};
};

// Describes the stored summary, not rtsp::SdpMediaTrack, which it is copied from. vps_b64 does not
// come from that track record but is passed separately to to_track_summary, and stays empty when
// the caller leaves it out.
template <>
struct Record<model::SdpTrackSummary> {
    using T = model::SdpTrackSummary;
    static constexpr std::string_view name = "SdpTrackSummary";
    static constexpr auto fields = std::tuple{field("id", &T::id),
                                              field("media", &T::media),
                                              field("codec", &T::codec),
                                              field("payload_type", &T::payload_type),
                                              field("clock_rate", &T::clock_rate),
                                              field("control", &T::control),
                                              field("resolved_control", &T::resolved_control),
                                              field("fmtp", &T::fmtp),
                                              field("sps_b64", &T::sps_b64),
                                              field("pps_b64", &T::pps_b64),
                                              field("vps_b64", &T::vps_b64),
                                              field("profile_level_id", &T::profile_level_id),
                                              field("packetization_mode", &T::packetization_mode),
                                              field("warnings", &T::warnings)};
};

// The severity and boundary members are enums, so their JSON values come from the tables above,
// whereas confidence is a number in percent. The id identifies a finding only within its session,
// so findings of two sessions may share one.
template <>
struct Record<model::DiagnosticFinding> {
    using T = model::DiagnosticFinding;
    static constexpr std::string_view name = "DiagnosticFinding";
    static constexpr auto fields = std::tuple{field("id", &T::id),
                                              field("boundary", &T::boundary),
                                              field("severity", &T::severity),
                                              field("confidence", &T::confidence),
                                              field("title", &T::title),
                                              field("detail", &T::detail),
                                              field("root_cause", &T::root_cause),
                                              field("fix_action", &T::fix_action),
                                              field("evidence_refs", &T::evidence_refs)};
};

// The tcp_ and udp_ keys mirror each other, six for each transport. Handshake time and time to
// first frame are optional, which keeps "not measured" apart from a measured 0.0, while the probed
// flags tell a transport that was not tried from one that was tried and failed.
template <>
struct Record<model::DualTransportSummary> {
    using T = model::DualTransportSummary;
    static constexpr std::string_view name = "DualTransportSummary";
    static constexpr auto fields = std::tuple{field("tcp_probed", &T::tcp_probed),
                                              field("tcp_ok", &T::tcp_ok),
                                              field("tcp_handshake_ms", &T::tcp_handshake_ms),
                                              field("tcp_rtp_packets", &T::tcp_rtp_packets),
                                              field("tcp_ttff_ms", &T::tcp_ttff_ms),
                                              field("tcp_status", &T::tcp_status),
                                              field("udp_probed", &T::udp_probed),
                                              field("udp_ok", &T::udp_ok),
                                              field("udp_handshake_ms", &T::udp_handshake_ms),
                                              field("udp_rtp_packets", &T::udp_rtp_packets),
                                              field("udp_ttff_ms", &T::udp_ttff_ms),
                                              field("udp_status", &T::udp_status),
                                              field("stun_nat_detected", &T::stun_nat_detected),
                                              field("stun_detail", &T::stun_detail),
                                              field("winner", &T::winner),
                                              field("recommendation", &T::recommendation)};
};

// Entries run left to right, then down, which gives the order of the struct's members. seq_index
// and sequence are not interchangeable: sequence is the 16-bit RTP number and goes from 65535 back
// to 0, while seq_index is a 64-bit ordinal that starts at 1 and keeps counting.
template <>
struct Record<model::RtpPacketRecord> {
    using T = model::RtpPacketRecord;
    static constexpr std::string_view name = "RtpPacketRecord";
    static constexpr auto fields =
        std::tuple{field("seq_index", &T::seq_index),         field("id", &T::id),
                   field("offset_ms", &T::offset_ms),         field("channel", &T::channel),
                   field("track_id", &T::track_id),           field("ssrc", &T::ssrc),
                   field("payload_type", &T::payload_type),   field("sequence", &T::sequence),
                   field("rtp_timestamp", &T::rtp_timestamp), field("marker", &T::marker),
                   field("payload_size", &T::payload_size),   field("warning", &T::warning)};
};

// The numeric packet_type and its name are stored side by side, and the table does not derive one
// from the other, so code that creates a record has to keep the two in step. Unlike in
// RtpPacketRecord, ssrc is optional here.
template <>
struct Record<model::RtcpPacketRecord> {
    using T = model::RtcpPacketRecord;
    static constexpr std::string_view name = "RtcpPacketRecord";
    static constexpr auto fields = std::tuple{field("id", &T::id),
                                              field("offset_ms", &T::offset_ms),
                                              field("channel", &T::channel),
                                              field("packet_type", &T::packet_type),
                                              field("packet_type_name", &T::packet_type_name),
                                              field("ssrc", &T::ssrc),
                                              field("length_words", &T::length_words),
                                              field("warning", &T::warning)};
};

// stream_id repeats the SSRC as text: 43981 is abcd in hexadecimal and gives "ssrc-0000abcd". The
// ssrc member is optional all the same, so readers of a session must not assume it is set.
// peak_jitter_ms is the one entry in this header made with omittable_field, because sessions saved
// before it was kept have no such key; a field added later needs the same treatment if older
// sessions are to stay readable.
template <>
struct Record<model::RtpStreamMetrics> {
    using T = model::RtpStreamMetrics;
    static constexpr std::string_view name = "RtpStreamMetrics";
    static constexpr auto fields =
        std::tuple{field("stream_id", &T::stream_id),
                   field("track_id", &T::track_id),
                   field("ssrc", &T::ssrc),
                   field("payload_type", &T::payload_type),
                   field("packet_count", &T::packet_count),
                   field("lost_packets", &T::lost_packets),
                   field("duplicated_packets", &T::duplicated_packets),
                   field("reordered_packets", &T::reordered_packets),
                   field("loss_ratio_pct", &T::loss_ratio_pct),
                   field("jitter_ms", &T::jitter_ms),
                   field("bitrate_kbps", &T::bitrate_kbps),
                   field("peak_bitrate_kbps", &T::peak_bitrate_kbps),
                   omittable_field("peak_jitter_ms", &T::peak_jitter_ms)};
};

// lost_packets and packet_count have the same keys as in RtpStreamMetrics but belong to a single
// sample and are 32 bits wide here, against 64 bits for the totals of a stream.
template <>
struct Record<model::TelemetryPoint> {
    using T = model::TelemetryPoint;
    static constexpr std::string_view name = "TelemetryPoint";
    static constexpr auto fields =
        std::tuple{field("offset_ms", &T::offset_ms), field("bitrate_kbps", &T::bitrate_kbps),
                   field("jitter_ms", &T::jitter_ms), field("lost_packets", &T::lost_packets),
                   field("packet_count", &T::packet_count)};
};

// The key "kind" here is an ordinary field of the frame and has nothing to do with the tag of the
// same name that selects a ProbeSource alternative.
template <>
struct Record<model::AccessUnitFrame> {
    using T = model::AccessUnitFrame;
    static constexpr std::string_view name = "AccessUnitFrame";
    static constexpr auto fields = std::tuple{field("index", &T::index),
                                              field("rtp_timestamp", &T::rtp_timestamp),
                                              field("offset_ms", &T::offset_ms),
                                              field("kind", &T::kind),
                                              field("total_bytes", &T::total_bytes),
                                              field("packet_count", &T::packet_count),
                                              field("nal_summary", &T::nal_summary),
                                              field("has_parameter_set", &T::has_parameter_set),
                                              field("local_loss", &T::local_loss),
                                              field("gop_corrupted", &T::gop_corrupted),
                                              field("fragment_incomplete", &T::fragment_incomplete),
                                              field("packet_ids", &T::packet_ids),
                                              field("warnings", &T::warnings)};
};

// StreamSession holds this record directly rather than in an optional, so a session without video
// still has a video_spec with its initial values.
template <>
struct Record<model::VideoStreamSpec> {
    using T = model::VideoStreamSpec;
    static constexpr std::string_view name = "VideoStreamSpec";
    static constexpr auto fields =
        std::tuple{field("codec", &T::codec),
                   field("profile", &T::profile),
                   field("level", &T::level),
                   field("width", &T::width),
                   field("height", &T::height),
                   field("chroma_format", &T::chroma_format),
                   field("bit_depth", &T::bit_depth),
                   field("fps_estimate", &T::fps_estimate),
                   field("ref_frames", &T::ref_frames),
                   field("parameter_sets", &T::parameter_sets),
                   field("sps_in_sdp", &T::sps_in_sdp),
                   field("sps_in_band", &T::sps_in_band),
                   field("idr_count", &T::idr_count),
                   field("gop_frames", &T::gop_frames),
                   field("gop_ms", &T::gop_ms),
                   field("time_to_first_rtp_ms", &T::time_to_first_rtp_ms),
                   field("time_to_first_idr_ms", &T::time_to_first_idr_ms),
                   field("corrupted_frames", &T::corrupted_frames),
                   field("total_frames", &T::total_frames)};
};

// An empty tuple is enough because the alternative has no members; the tag text alone says that
// there is no source. The five source tables carry no name constant, unlike the other Record
// tables.
template <>
struct Record<model::ProbeSource::Empty> {
    static constexpr auto fields = std::tuple{};
};

template <>
struct Record<model::ProbeSource::Sample> {
    using T = model::ProbeSource::Sample;
    static constexpr auto fields = std::tuple{field("scenario_name", &T::scenario_name)};
};

// The transport goes through EnumTexts<model::Transport>, and remote_addr may be absent. The URL
// must already be sanitized when it is put into the source, since this table only lists the
// member.
template <>
struct Record<model::ProbeSource::LiveRtsp> {
    using T = model::ProbeSource::LiveRtsp;
    static constexpr auto fields =
        std::tuple{field("sanitized_url", &T::sanitized_url), field("transport", &T::transport),
                   field("user_agent", &T::user_agent), field("remote_addr", &T::remote_addr)};
};

// format is a string, not an enum, so the table does not limit it to "pcap" and "pcapng"; the code
// that sets it has to.
template <>
struct Record<model::ProbeSource::PacketCapture> {
    using T = model::ProbeSource::PacketCapture;
    static constexpr auto fields =
        std::tuple{field("file_name", &T::file_name), field("format", &T::format),
                   field("capture_packets", &T::capture_packets)};
};

// Its only key, file_name, also occurs in PacketCapture, so the fields cannot tell the two apart
// and the tag is needed to choose the alternative.
template <>
struct Record<model::ProbeSource::SessionFile> {
    using T = model::ProbeSource::SessionFile;
    static constexpr auto fields = std::tuple{field("file_name", &T::file_name)};
};

// Position links a text to its alternative: index 2 of the variant is LiveRtsp and index 2 here is
// "live-rtsp". Inserting or moving an alternative therefore means making the same change in this
// array, or saved sources would be read as another kind. None of the alternatives has a field
// called "kind", so the tag does not clash with their keys.
template <>
struct TaggedVariant<model::ProbeSource::Variant> {
    static constexpr std::string_view tag = "kind";
    // The length is written out, unlike in the enum tables. A sixth text does not compile, but
    // with fewer than five the remaining elements would silently be empty texts.
    static constexpr std::array<std::string_view, 5> texts = {"empty", "sample", "live-rtsp",
                                                              "packet-capture", "session-file"};
};

// ProbeSource is a thin wrapper around its variant, and both directions forward to the variant's
// codec, so the wrapper adds no "value" level to the JSON. The functions of this full
// specialization are ordinary code that uses the variant's codec on the spot, so the tag table and
// the five alternative tables have to come before it.
template <>
struct Codec<model::ProbeSource> {
    static void write(Writer& w, const model::ProbeSource& v) {
        Codec<model::ProbeSource::Variant>::write(w, v.value);
    }
    // Reads straight into the caller's object and passes the result on unchanged. Nothing is
    // restored here on false, so v should not be used after a failed read.
    static bool read(Reader& r, model::ProbeSource& v) {
        return Codec<model::ProbeSource::Variant>::read(r, v.value);
    }
};

// Lists 18 of the 19 members. operator== does compare annex_b, so a session that holds such bytes
// is not equal to the copy read back from its JSON. The source passes through the codec above, and
// metadata is a map, so its keys are unique and kept in ascending byte order.
template <>
struct Record<model::StreamSession> {
    using T = model::StreamSession;
    static constexpr std::string_view name = "StreamSession";
    // annex_b is deliberately absent: the bytes travel only in the session file.
    static constexpr auto fields = std::tuple{field("session_id", &T::session_id),
                                              field("created_at", &T::created_at),
                                              field("duration_ms", &T::duration_ms),
                                              field("source", &T::source),
                                              field("transport_used", &T::transport_used),
                                              field("auth_used", &T::auth_used),
                                              field("handshake", &T::handshake),
                                              field("messages", &T::messages),
                                              field("sdp_tracks", &T::sdp_tracks),
                                              field("rtp_packets", &T::rtp_packets),
                                              field("rtcp_packets", &T::rtcp_packets),
                                              field("rtp_metrics", &T::rtp_metrics),
                                              field("telemetry", &T::telemetry),
                                              field("access_units", &T::access_units),
                                              field("video_spec", &T::video_spec),
                                              field("dual_transport", &T::dual_transport),
                                              field("findings", &T::findings),
                                              field("metadata", &T::metadata)};
};

}  // namespace ondrel::json

namespace ondrel::model {

// Writes the session as one JSON object at the writer's position; annex_b is
// left out.
void serialize(json::Writer& writer, const StreamSession& session);
// An alternative such as ProbeSource::Sample can be passed directly, because ProbeSource converts
// from it implicitly and that selects this overload.
void serialize(json::Writer& writer, const ProbeSource& source);

// Reads one JSON value as a session (annex_b empty) or a source; one error and
// nothing partial on failure.
json::Result<StreamSession> deserialize_session(json::Reader& reader);
// The two readers need different names, since functions cannot be overloaded on their return type
// alone.
json::Result<ProbeSource> deserialize_source(json::Reader& reader);

// Whole-text helpers: the pretty JSON text of a session, and a session read
// from a complete JSON text (only white space may follow the value).
std::string session_to_json(const StreamSession& session);
// Reverses session_to_json except for annex_b, which a caller that needs the bytes must carry
// separately. To read a session embedded in a larger JSON text, use deserialize_session on a
// reader instead, as this function refuses further content after the value.
json::Result<StreamSession> session_from_json(std::string_view text);

}  // namespace ondrel::model
