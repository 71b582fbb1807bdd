#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <ondrel/media/sequence_window.hpp>
#include <ondrel/rtsp/sdp_track.hpp>
#include <tl/expected.hpp>

namespace ondrel::media {

// Public statistics of one SSRC.
struct RtpStreamSnapshot {
    std::string stream_id;  // "ssrc-" + 8 lower-case hex digits
    std::optional<std::string> track_id;
    std::optional<std::string> first_seen_at;
    std::optional<std::string> last_seen_at;
    std::optional<std::uint32_t> ssrc;
    std::uint64_t packet_count = 0;
    std::uint64_t lost_packets = 0;
    std::uint64_t duplicated_packets = 0;
    std::uint64_t reordered_packets = 0;
    double jitter_ms = 0.0;
    double peak_jitter_ms = 0.0;  // the largest jitter_ms along the way
    double bitrate_bps = 0.0;
    std::optional<std::uint8_t> payload_type;

    friend bool operator==(const RtpStreamSnapshot&, const RtpStreamSnapshot&) = default;
};

// Everything kept per SSRC: the snapshot plus the sequence, jitter and rate
// state. The snapshot's jitter and bit rate are worked out when asked for
// (snapshot_of), not per packet.
struct RtpStreamState {
    RtpStreamSnapshot snapshot;
    // Arrivals in microseconds, as the capture or the clock gives them: the
    // jitter is reckoned at that precision. The bit rate's span is taken
    // between whole milliseconds of the first and the latest arrival.
    std::optional<std::int64_t> prev_arrival_us;
    std::optional<std::uint32_t> prev_rtp_timestamp;
    SequenceWindow recent_sequences;
    std::int64_t first_arrival_us = 0;
    std::int64_t last_arrival_us = 0;  // the latest arrival seen
    double units_per_us = 0.09;        // clock_rate / 1e6
    double jitter_units = 0.0;
    // The largest jitter_units so far, kept in clock units so that a packet
    // costs one comparison; milliseconds are worked out when asked for.
    double peak_jitter_units = 0.0;
    bool jitter_estimated = false;  // from the second packet on
    std::uint64_t total_bytes = 0;
    std::optional<std::uint16_t> last_in_order_sequence;
    std::uint32_t clock_rate = 90000;
};

// What analysing one RTP packet found. The texts are borrowed, as a packet's
// observation is used while the packet is recorded and then dropped: `id`
// from the caller, `track_id` from the analyzer's tracks (valid until they are
// replaced).
struct RtpPacketObservation {
    // Written out, so that an observation made in place is not cleared in
    // full before its fields are set: one is made for every packet.
    RtpPacketObservation() {}  // NOLINT(modernize-use-equals-default)

    std::string_view id;
    std::optional<std::string_view> track_id;
    std::optional<std::string> warning;
    std::uint64_t payload_size = 0;
    std::uint32_t ssrc = 0;
    std::uint32_t rtp_timestamp = 0;
    std::uint16_t sequence = 0;
    bool marker = false;
    std::uint8_t channel = 0;
    std::uint8_t payload_type = 0;

    friend bool operator==(const RtpPacketObservation&, const RtpPacketObservation&) = default;
};

struct RtcpPacketObservation {
    std::string id;
    std::string received_at;
    std::string packet_type_name;
    std::optional<std::string> warning;
    std::optional<std::uint32_t> ssrc;
    std::uint16_t length_words = 0;
    std::uint8_t channel = 0;
    std::uint8_t packet_type = 0;

    friend bool operator==(const RtcpPacketObservation&, const RtcpPacketObservation&) = default;
};

// Per-capture RTP statistics. Streams are kept in order of first appearance so
// that every listing is deterministic.
struct RtpAnalyzer {
    // A deque: a new SSRC never moves the states of the streams before it.
    std::deque<RtpStreamState> streams;
    std::unordered_map<std::uint32_t, std::size_t> stream_index;  // SSRC -> streams[]
    std::size_t last_stream = 0;  // streams[] of the previous packet
    // channel -> track, as an index into `tracks` plus one (0: no track); a
    // table of 256 small entries is cheaper per packet than hashing.
    std::vector<rtsp::SdpMediaTrack> tracks;
    std::array<std::uint16_t, 256> channel_track_slot{};
    std::array<std::optional<std::uint32_t>, 256> channel_ssrcs{};
    // Counts the track maps set, so what callers derive from a channel's
    // track can be kept until the map changes.
    std::uint32_t tracks_version = 0;
};

// Replaces the channel-to-track map; a later pair for the same channel wins.
void set_tracks(RtpAnalyzer& analyzer,
                std::vector<std::pair<std::uint8_t, rtsp::SdpMediaTrack>> pairs);

// Records one RTP packet that arrived at `arrival` (any clock, as long as one
// stream's packets share it). Fails with "invalid RTP packet: ..." and leaves
// the analyzer unchanged when the header does not read. The texts are copied
// where they are kept.
[[nodiscard]] tl::expected<RtpPacketObservation, std::string> analyze_packet(
    RtpAnalyzer& analyzer, std::string_view id, std::uint8_t channel,
    std::span<const std::uint8_t> packet, std::chrono::microseconds arrival,
    std::string_view received_at);

// The observation borrows the id: a temporary would leave it dangling, so it
// is refused at compile time (a template, so that a literal still takes the
// view above).
template <class = void>
tl::expected<RtpPacketObservation, std::string> analyze_packet(RtpAnalyzer&, std::string&&,
                                                               std::uint8_t,
                                                               std::span<const std::uint8_t>,
                                                               std::chrono::microseconds,
                                                               std::string_view) = delete;

// analyze_packet with the wall clock for both the arrival and the received-at text.
[[nodiscard]] tl::expected<RtpPacketObservation, std::string> analyze_packet_now(
    RtpAnalyzer& analyzer, std::string_view id, std::uint8_t channel,
    std::span<const std::uint8_t> packet);

// Whether packets of this SSRC were analysed already.
[[nodiscard]] bool has_stream(const RtpAnalyzer& analyzer, std::uint32_t ssrc);

// The stream's interarrival jitter in milliseconds, 0 before its second packet.
[[nodiscard]] double jitter_ms_of(const RtpStreamState& state);
// The stream's statistics as of its last packet.
[[nodiscard]] RtpStreamSnapshot snapshot_of(const RtpStreamState& state);
// Snapshots of every stream, in order of first appearance.
std::vector<RtpStreamSnapshot> stream_snapshots(const RtpAnalyzer& analyzer);

// The track mapped to a channel, or none; valid until the tracks are replaced.
[[nodiscard]] const rtsp::SdpMediaTrack* track_for_channel(const RtpAnalyzer& analyzer,
                                                           std::uint8_t channel);
[[nodiscard]] std::optional<std::string> codec_for_channel(const RtpAnalyzer& analyzer,
                                                           std::uint8_t channel);
[[nodiscard]] std::optional<std::string> media_for_channel(const RtpAnalyzer& analyzer,
                                                           std::uint8_t channel);

// Reads the first header of an RTCP datagram or interleaved frame; never fails.
RtcpPacketObservation analyze_rtcp_packet(std::string id, std::uint8_t channel,
                                          std::span<const std::uint8_t> data);

}  // namespace ondrel::media
