#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <ondrel/media/nal_event.hpp>
#include <ondrel/media/rtp_analyzer.hpp>
#include <ondrel/media/sps.hpp>
#include <ondrel/model/session.hpp>
#include <ondrel/rtsp/exchange_record.hpp>
#include <ondrel/rtsp/sdp_track.hpp>

#include "ondrel/capture/nal_groups.hpp"

namespace ondrel::capture {

// Totals of the video RTP packets that share one (unwrapped) timestamp.
struct FrameAccumulator {
    std::uint64_t total_bytes = 0;
    std::uint64_t packet_count = 0;
    std::uint32_t rtp_timestamp = 0;
    double offset_ms = 0.0;
};

// Totals of one 100 ms window.
struct TelemetryBucket {
    std::uint64_t bytes = 0;
    std::uint32_t packet_count = 0;
    std::uint32_t lost_packets = 0;
    double jitter_ms = 0.0;
};

// The largest current jitter over every stream, kept up to date as one stream
// changes, so that a packet costs the same however many streams were seen.
class JitterPeak {
  public:
    // Stream `index` (in order of first appearance) now has `jitter_ms`.
    void update(std::size_t index, double jitter_ms);
    // Largest jitter, 0.0 when none is larger; NaN values never count.
    [[nodiscard]] double value() const;
    // Notes that stream `index` changed, to be read by the next settle: a
    // packet then costs a mark, and the peak is only worked out when asked
    // for (a long capture stops asking once its telemetry windows are full).
    void mark(std::size_t index);
    // Updates every marked stream with `jitter_of(index)`, its jitter now.
    template <class JitterOf>
    void settle(JitterOf jitter_of) {
        for (const std::size_t index : pending_) {
            update(index, jitter_of(index));
            marked_[index] = false;
        }
        pending_.clear();
    }

  private:
    // A tree of maxima over the streams: leaf i is stream i's jitter (0.0
    // when not positive), every node the larger of its two children. A packet
    // then costs one walk up, and no allocation once every stream has a leaf.
    std::vector<double> tree_;
    std::size_t leaves_ = 0;
    std::vector<std::size_t> pending_;  // marked streams, each once
    std::vector<bool> marked_;
};

inline constexpr std::size_t kMaxRtpPacketRecords = 25000;
// 100 ms windows the session shows after the earliest one.
inline constexpr std::uint64_t kMaxTelemetrySpan = 600;
inline constexpr std::size_t kMaxAnnexBBytes = 16777216;
// Frame totals are only read for kept NAL groups; this cap holds when video
// packets keep coming without NAL events to group.
inline constexpr std::size_t kMaxFrameAccumulators = 4096;
// Events without a timestamp (fragments left open at the end) kept for the record.
inline constexpr std::size_t kMaxUnstampedNalEvents = 360;

// The most a capture of `capture_bytes` bytes can write into the Annex B
// stream, never past kMaxAnnexBBytes: a packet gives at most twice its bytes
// (an aggregated NAL unit's 2-byte size becomes a 4-byte start code; what a
// fragment's start adds, its 12-byte RTP header more than pays for).
[[nodiscard]] std::size_t annex_b_bytes_for_capture(std::uint64_t capture_bytes);
// The most RTP packet records such a capture can give, never past
// kMaxRtpPacketRecords: an RTP packet takes its 12-byte header and at least 4
// bytes of interleave framing or a capture record of its own.
[[nodiscard]] std::size_t rtp_records_for_capture(std::uint64_t capture_bytes);

// The codecs an Annex B stream is rebuilt for: "h264", and "h265" or "hevc"
// in any letter case.
enum class AnnexBCodec : std::uint8_t { None, H264, H265 };
[[nodiscard]] AnnexBCodec annex_b_codec(std::string_view codec);

// The accumulator of one probe attempt or capture replay. Built field by field
// by the code that starts the attempt (session_id, transport_used, source),
// filled by the operations below in arrival order, then consumed by
// build_session.
struct SessionDraft {
    std::optional<double> first_rtp_offset_ms;
    std::optional<double> first_idr_offset_ms;
    std::optional<FrameClock> frame_clock;
    std::optional<media::SpsInfo> sps_info;
    std::string session_id;
    std::string transport_used;
    std::vector<model::HandshakeStep> handshake;
    std::vector<rtsp::RtspExchangeRecord> messages;
    std::vector<model::SdpTrackSummary> sdp_tracks;
    std::vector<model::RtpPacketRecord> rtp_packets;
    std::vector<model::RtcpPacketRecord> rtcp_packets;
    // The NAL events that can become access units, grouped as they arrive.
    NalGroups nal_groups;
    std::vector<media::NalEvent> unstamped_nal_events;
    std::optional<std::string> first_nal_codec;
    std::vector<media::RtpStreamSnapshot> stream_snapshots;
    std::vector<model::DiagnosticFinding> findings;
    std::vector<std::uint8_t> annex_b;
    std::vector<std::string> parameter_sets;
    model::ProbeSource source;
    model::Metadata metadata;
    double latest_offset_ms = 0.0;
    std::uint64_t rtp_packet_count = 0;
    std::map<std::int64_t, FrameAccumulator> frame_accumulators;
    // The windows the session can show, and the latest window of any packet.
    std::map<std::uint64_t, TelemetryBucket> telemetry_buckets;
    std::uint64_t latest_telemetry_window = 0;
    // The largest jitter over the streams, as of the last packet that found a
    // shown telemetry window (or the last snapshots a caller gave).
    double current_max_jitter_ms = 0.0;
    JitterPeak jitter_peak;
    NalKindCache nal_kinds;
    bool auth_challenged = false;
    bool sps_in_band = false;
    bool sps_in_sdp = false;

    // Room, taken once, for all that a capture of `capture_bytes` bytes can
    // put into `annex_b` and `rtp_packets`, so that its import never moves
    // them; pages are only taken as they are written. A live probe, which
    // knows no size, lets them grow as they fill.
    void reserve_for_capture(std::uint64_t capture_bytes);
    // Appends the finding unless one with the same id is stored.
    void push_finding(model::DiagnosticFinding finding);
    // Transcript, transport text, 401 flag and the findings of failed responses.
    void record_exchange(const rtsp::RtspExchangeRecord& record, double offset_ms);
    // Track summaries and the parameter sets the SDP carries. Control URLs are
    // stored in their sanitised form.
    void ingest_sdp_tracks(const std::vector<rtsp::SdpMediaTrack>& tracks);
    void push_rtcp_packet(const media::RtcpPacketObservation& observation, double offset_ms);
    // First-RTP step, packet record, frame and telemetry counters.
    void record_rtp_observation(const media::RtpPacketObservation& observation,
                                std::vector<media::RtpStreamSnapshot> snapshots, bool is_video,
                                double offset_ms);
    // The same with the statistics read in place from the analyzer; the caller
    // refreshes stream_snapshots from the analyzer once the capture ends.
    void record_analyzed_rtp(const media::RtpPacketObservation& observation,
                             const media::RtpAnalyzer& analyzer, bool is_video, double offset_ms);
    void record_nal_event(const media::NalEvent& event, double offset_ms);
    // The same from a depacketiser's note: only what the draft keeps is copied.
    void record_nal_note(const media::NalNote& note, double offset_ms);
    // Rebuilds the video as an Annex B elementary stream, up to 16 MiB.
    void append_annex_b(std::string_view codec, std::span<const std::uint8_t> payload);
    // The same with the codec already told apart, as a recorder keeps it per channel.
    void append_annex_b(AnnexBCodec codec, std::span<const std::uint8_t> payload);
    // Keeps the first SPS that parses.
    void apply_sps(std::string_view codec, std::span<const std::uint8_t> sps);
    void note_parameter_set(std::string_view name);

    // Raises latest_offset_ms; a NaN stored value gives way, a NaN offset does not.
    void raise_latest_offset(double offset_ms);

  private:
    // `analyzer`, when given, is where the jitter peak reads the streams it
    // settles; otherwise current_max_jitter_ms was set by the caller.
    void record_rtp_common(const media::RtpPacketObservation& observation, bool is_video,
                           double offset_ms, const media::RtpAnalyzer* analyzer);
    // A "First RTP" or "First IDR" step; `id_form` takes the step number.
    void push_media_step(std::string_view id_form, std::string_view stage_label,
                         std::string summary, std::string detail, double offset_ms);
    // Parameter sets, the first IDR step and the first codec a NAL event tells of.
    void record_nal_effects(const media::NalNote& note, const NalKindFlags& kind, double offset_ms);
    void write_nal_unit(std::span<const std::uint8_t> unit);
    void write_continuation(std::span<const std::uint8_t> fragment);
};

// Whether a NAL kind names a keyframe: "idr" or "cra", but not "non-idr"/"non_idr".
bool is_keyframe_text(std::string_view kind);

// The value of one "name=value" piece of an fmtp text, name compared ASCII case-blind.
[[nodiscard]] std::optional<std::string> fmtp_parameter(const std::optional<std::string>& fmtp,
                                                        std::string_view name);

// Lost packets a packet warning stands for: the "missing" count of a gap
// warning, 1 for other gap or loss texts, 0 otherwise.
std::uint32_t warning_loss_count(const std::optional<std::string>& warning);

}  // namespace ondrel::capture
