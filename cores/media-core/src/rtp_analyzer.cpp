/*
 * Parses RTP packets, keeps running statistics for each SSRC, and checks single RTCP packets
 * without keeping state. analyze_packet reads the header, finds or creates the stream, updates
 * loss, reordering and jitter, and returns an observation with at most one warning. set_tracks
 * supplies the channel-to-track table; it belongs before the first packet, because a stream takes
 * its track id and clock rate only when created. Jitter stays in clock units and traffic in bytes
 * until a snapshot turns them into milliseconds and bits per second.
 */
#include <ondrel/media/rtp_analyzer.hpp>

#include <chrono>
#include <cmath>

#include <fmt/format.h>
#include <ondrel/media/rtp_header.hpp>

#include <ondrel/bytes/byte_reader.hpp>
#include <ondrel/text/time_format.hpp>
#include "rtp_header_reader.hpp"

namespace ondrel::media {
namespace {

RtpStreamState new_stream(std::uint32_t ssrc, std::uint8_t payload_type,
                          const rtsp::SdpMediaTrack* track, std::string_view received_at,
                          std::int64_t arrival_us) {
    RtpStreamState state;
    state.snapshot.stream_id = fmt::format("ssrc-{:08x}", ssrc);
    if (track) state.snapshot.track_id = track->id;
    state.snapshot.first_seen_at = received_at;
    state.snapshot.last_seen_at = received_at;
    state.snapshot.ssrc = ssrc;
    state.snapshot.payload_type = payload_type;
    state.first_arrival_us = arrival_us;
    state.last_arrival_us = arrival_us;
    // Without a track, or a rate in it, the default of RtpStreamState stays. A 90000 Hz clock
    // gives 0.09 units per microsecond.
    if (track && track->clock_rate) state.clock_rate = *track->clock_rate;
    state.units_per_us = static_cast<double>(state.clock_rate) / 1e6;
    return state;
}

// Updates counters, sequence checks and the jitter estimate; a warning the
// packet raises goes into `warning`, which is left alone otherwise.
void record_packet(RtpStreamState& state, std::uint16_t sequence, std::uint64_t payload_size,
                   std::uint32_t rtp_timestamp, std::string_view received_at,
                   std::int64_t arrival_us, std::optional<std::string>& warning) {
    RtpStreamSnapshot& snap = state.snapshot;
    snap.packet_count += 1;
    state.total_bytes += payload_size;
    snap.last_seen_at = received_at;
    // A packet stamped earlier than its predecessors must not shorten the span the bit rate is
    // computed over, so this value only moves forward.
    if (arrival_us >= state.last_arrival_us) state.last_arrival_us = arrival_us;

    // A sequence number still in the window is a repeat and skips the gap checks, though its bytes
    // and arrival still count towards bit rate and jitter.
    if (state.recent_sequences.contains(sequence)) {
        snap.duplicated_packets += 1;
        warning = fmt::format("duplicate RTP sequence {}", sequence);
    } else {
        if (!state.last_in_order_sequence) {
            state.last_in_order_sequence = sequence;
        } else {
            // The cast wraps 65535 + 1 to 0, the step RTP sequence numbers take.
            const auto expected = static_cast<std::uint16_t>(*state.last_in_order_sequence + 1);
            if (sequence == expected) {
                state.last_in_order_sequence = sequence;
            } else {
                // Distance ahead of the expected number, modulo 65536. After 100, expecting 101:
                // 105 gives 4, so 101 to 104 count as lost, while 99 gives 65534, which is past
                // the 30000 limit and counts as reordered.
                const auto delta = static_cast<std::uint16_t>(sequence - expected);
                if (delta >= 30000) {
                    // The last in-order number stays put, so the next regular packet is still the
                    // expected one. A late packet doesn't lower lost_packets, even if it fills an
                    // earlier gap.
                    snap.reordered_packets += 1;
                    warning = fmt::format("reordered RTP sequence {}, last in-order {}", sequence,
                                          *state.last_in_order_sequence);
                } else {
                    snap.lost_packets += delta;
                    warning = fmt::format("sequence gap: expected {}, got {}, missing {}", expected,
                                          sequence, delta);
                    state.last_in_order_sequence = sequence;
                }
            }
        }
        state.recent_sequences.insert(sequence);
    }

    // RFC 3550's D from the time between the two arrivals rather than from
    // each arrival in clock units: microseconds since 1970 in clock units
    // would leave a 90 kHz stream a few hundredths of a unit of precision.
    // The difference is taken in floating point: exact below 2^53 µs, and
    // no overflow whatever arrivals a caller passes.
    if (state.prev_arrival_us && state.prev_rtp_timestamp) {
        // The unsigned difference read as signed survives wraparound: from 0xFFFFFF00 to
        // 0x00000100 is 512.
        const auto d = static_cast<std::int32_t>(rtp_timestamp - *state.prev_rtp_timestamp);
        const double elapsed_us =
            static_cast<double>(arrival_us) - static_cast<double>(*state.prev_arrival_us);
        // At 90 kHz, arrivals 30000 µs apart are 2700 units; with timestamps 1800 apart the delta
        // is 900, and a jitter of 0 moves by a sixteenth of it, to 56.25.
        const double transit_delta = elapsed_us * state.units_per_us - static_cast<double>(d);
        state.jitter_units += (std::fabs(transit_delta) - state.jitter_units) * 0.0625;
        if (state.jitter_units > state.peak_jitter_units)
            state.peak_jitter_units = state.jitter_units;
        state.jitter_estimated = true;
    }
    // Set for late and repeated packets too, so the next difference is taken against the previous
    // arrival, not the previous sequence number.
    state.prev_arrival_us = arrival_us;
    state.prev_rtp_timestamp = rtp_timestamp;
}

const rtsp::SdpMediaTrack* track_of(const RtpAnalyzer& analyzer, std::uint8_t channel) {
    // Slots are one-based: 0 means no track, and slot 1 is tracks[0]. A uint8_t channel can't
    // leave the 256-entry table.
    const std::uint16_t slot = analyzer.channel_track_slot[channel];
    return slot == 0 ? nullptr : &analyzer.tracks[slot - 1];
}

// Consecutive packets nearly always share an SSRC, so the previous stream is
// tried before the hash lookup.
RtpStreamState* find_stream(RtpAnalyzer& analyzer, std::uint32_t ssrc) {
    if (analyzer.last_stream < analyzer.streams.size() &&
        analyzer.streams[analyzer.last_stream].snapshot.ssrc == ssrc) {
        return &analyzer.streams[analyzer.last_stream];
    }
    auto it = analyzer.stream_index.find(ssrc);
    if (it == analyzer.stream_index.end()) return nullptr;
    analyzer.last_stream = it->second;
    return &analyzer.streams[it->second];
}

const char* rtcp_type_name(std::uint8_t type) {
    switch (type) {
        case 200:
            return "Sender Report";
        case 201:
            return "Receiver Report";
        case 202:
            return "SDES";
        case 203:
            return "BYE";
        case 204:
            return "APP";
        case 205:
            return "RTPFB";
        case 206:
            return "PSFB";
        case 207:
            return "XR";
        default:
            return "Unknown";
    }
}

}  // namespace

void set_tracks(RtpAnalyzer& analyzer,
                std::vector<std::pair<std::uint8_t, rtsp::SdpMediaTrack>> pairs) {
    std::vector<rtsp::SdpMediaTrack> tracks;
    std::array<std::uint16_t, 256> slots{};
    for (auto& [channel, track] : pairs) {
        // A channel listed twice keeps its place in the list and takes the later track. Slots are
        // uint16_t because 256 channels need values up to 256.
        if (slots[channel] != 0) {
            tracks[slots[channel] - 1] = std::move(track);
        } else {
            tracks.push_back(std::move(track));
            slots[channel] = static_cast<std::uint16_t>(tracks.size());
        }
    }
    analyzer.tracks = std::move(tracks);
    analyzer.channel_track_slot = slots;
    ++analyzer.tracks_version;
}

tl::expected<RtpPacketObservation, std::string> analyze_packet(RtpAnalyzer& analyzer,
                                                               std::string_view id,
                                                               std::uint8_t channel,
                                                               std::span<const std::uint8_t> packet,
                                                               std::chrono::microseconds arrival,
                                                               std::string_view received_at) {
    const std::int64_t arrival_us = arrival.count();
    // Every path returns this one object, filled in the caller's place: one
    // built aside would be copied over through a load that waits on the
    // bytes just stored.
    tl::expected<RtpPacketObservation, std::string> result(tl::in_place);
    RtpHeader header;
    // A bad header returns before the analyzer is touched, so it changes neither the counters nor
    // the channel's SSRC.
    const RtpHeaderFault fault = read_rtp_header(packet, header);
    if (fault.kind != RtpHeaderFault::Kind::none) {
        result = tl::unexpected("invalid RTP packet: " + describe_rtp_header_fault(fault));
        return result;
    }
    const rtsp::SdpMediaTrack* track = track_of(analyzer, channel);

    auto& channel_ssrc = analyzer.channel_ssrcs[channel];
    // Read before it is overwritten below; the comparison further down needs the SSRC of the
    // channel's preceding packet.
    const std::optional<std::uint32_t> previous_ssrc = channel_ssrc;
    channel_ssrc = header.ssrc;

    RtpStreamState* stream = find_stream(analyzer, header.ssrc);
    if (!stream) {
        // streams.size() is the position the new entry is about to get, so the index and
        // last_stream must be written before emplace_back.
        analyzer.stream_index.emplace(header.ssrc, analyzer.streams.size());
        analyzer.last_stream = analyzer.streams.size();
        stream = &analyzer.streams.emplace_back(
            new_stream(header.ssrc, header.payload_type, track, received_at, arrival_us));
    }
    // The sequence warning wins over the payload type one, which wins over
    // the SSRC change: only the winner is formatted.
    std::optional<std::string> warning;
    record_packet(*stream, header.sequence, header.payload_size, header.rtp_timestamp, received_at,
                  arrival_us, warning);
    if (!warning) {
        if (track && track->payload_type && *track->payload_type != header.payload_type) {
            warning = fmt::format("payload type {} does not match SDP payload type {}",
                                  header.payload_type, *track->payload_type);
        } else if (previous_ssrc && *previous_ssrc != header.ssrc) {
            warning = fmt::format("SSRC changed on RTP channel {}: {:#010x} -> {:#010x}", channel,
                                  *previous_ssrc, header.ssrc);
        }
    }
    RtpPacketObservation& observation = *result;
    observation.id = id;
    if (track) observation.track_id = track->id;
    observation.warning = std::move(warning);
    observation.payload_size = header.payload_size;
    observation.ssrc = header.ssrc;
    observation.rtp_timestamp = header.rtp_timestamp;
    observation.sequence = header.sequence;
    observation.marker = header.marker;
    observation.channel = channel;
    observation.payload_type = header.payload_type;
    return result;
}

// analyze_packet takes its times from the caller; this variant reads the system clock and passes
// microseconds since 1970.
tl::expected<RtpPacketObservation, std::string> analyze_packet_now(
    RtpAnalyzer& analyzer, std::string_view id, std::uint8_t channel,
    std::span<const std::uint8_t> packet) {
    using namespace std::chrono;
    const std::string received_at = text::format_rfc3339_millis_z(system_clock::now());
    const auto arrival = duration_cast<microseconds>(system_clock::now().time_since_epoch());
    return analyze_packet(analyzer, id, channel, packet, arrival, received_at);
}

bool has_stream(const RtpAnalyzer& analyzer, std::uint32_t ssrc) {
    // Same shortcut as find_stream, but the analyzer is const here, so a hit in the index doesn't
    // update last_stream.
    if (analyzer.last_stream < analyzer.streams.size() &&
        analyzer.streams[analyzer.last_stream].snapshot.ssrc == ssrc) {
        return true;
    }
    return analyzer.stream_index.contains(ssrc);
}

namespace {

double units_to_ms(const RtpStreamState& state, double units) {
    // Before a second packet there is no difference to estimate from. Otherwise 900 units at 90000
    // Hz are 10 ms.
    if (!state.jitter_estimated) return 0.0;
    return units / static_cast<double>(state.clock_rate) * 1000.0;
}

}  // namespace

double jitter_ms_of(const RtpStreamState& state) {
    return units_to_ms(state, state.jitter_units);
}

RtpStreamSnapshot snapshot_of(const RtpStreamState& state) {
    RtpStreamSnapshot snapshot = state.snapshot;
    snapshot.jitter_ms = jitter_ms_of(state);
    snapshot.peak_jitter_ms = units_to_ms(state, state.peak_jitter_units);
    // Whole milliseconds of the first and the latest arrival, as the bit rate
    // has always been reckoned (truncated, as a millisecond clock reads).
    std::int64_t span = state.last_arrival_us / 1000 - state.first_arrival_us / 1000;
    // Avoids dividing by zero when a stream has one packet or its arrivals fall in one
    // millisecond: 1000 bytes then count as 8,000,000 bit/s.
    if (span < 2) span = 1;
    // total_bytes holds payload bytes without headers or padding. 125000 of them over 1000 ms give
    // 1,000,000 bit/s.
    snapshot.bitrate_bps =
        static_cast<double>(state.total_bytes) * 8.0 * 1000.0 / static_cast<double>(span);
    return snapshot;
}

std::vector<RtpStreamSnapshot> stream_snapshots(const RtpAnalyzer& analyzer) {
    std::vector<RtpStreamSnapshot> snapshots;
    snapshots.reserve(analyzer.streams.size());
    for (const auto& state : analyzer.streams) snapshots.push_back(snapshot_of(state));
    return snapshots;
}

const rtsp::SdpMediaTrack* track_for_channel(const RtpAnalyzer& analyzer, std::uint8_t channel) {
    return track_of(analyzer, channel);
}

std::optional<std::string> codec_for_channel(const RtpAnalyzer& analyzer, std::uint8_t channel) {
    const auto* track = track_of(analyzer, channel);
    if (!track) return std::nullopt;
    return track->codec;
}

std::optional<std::string> media_for_channel(const RtpAnalyzer& analyzer, std::uint8_t channel) {
    const auto* track = track_of(analyzer, channel);
    if (!track) return std::nullopt;
    return track->media;
}

// Returns an observation even for bad input, with the problem in its warning; a length mismatch
// replaces a version warning.
RtcpPacketObservation analyze_rtcp_packet(std::string id, std::uint8_t channel,
                                          std::span<const std::uint8_t> data) {
    RtcpPacketObservation observation;
    observation.id = std::move(id);
    observation.received_at = text::format_rfc3339_millis_z(std::chrono::system_clock::now());
    observation.channel = channel;
    if (data.size() < 4) {
        observation.warning = "RTCP packet shorter than fixed header";
    } else {
        const unsigned version = data[0] >> 6;
        if (version != 2) observation.warning = fmt::format("unsupported RTCP version {}", version);
        observation.packet_type = data[1];
        observation.length_words = bytes::load_be16(&data[2]);
        // The length field counts 32-bit words less one, so 6 means 28 bytes. Bytes behind the
        // declared length, such as further packets of a compound, are not examined.
        const std::size_t declared = std::size_t{observation.length_words} * 4 + 4;
        if (data.size() < declared) {
            observation.warning = fmt::format("RTCP length says {} bytes but frame has {} bytes",
                                              declared, data.size());
        }
        // Read whenever the bytes are there, even if the version or length drew a warning; with 4
        // to 7 bytes the field keeps its default.
        if (data.size() >= 8) {
            observation.ssrc = bytes::load_be32(&data[4]);
        }
    }
    observation.packet_type_name = rtcp_type_name(observation.packet_type);
    return observation;
}

}  // namespace ondrel::media
