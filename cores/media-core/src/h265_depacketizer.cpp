/*
 * Turns H.265 RTP payloads into short notes about the NAL units they carry, without reassembling
 * the units. configure first marks the payload types push should look at; packets of other types
 * are dropped silently. push checks the NAL header, then hands type 48 to the aggregation walk and
 * type 49 to the fragment tracker, and notes other types directly. The fragment starts held per
 * SSRC in the depacketizer link one packet to the next, and finish reports those still open.
 */
#include <ondrel/media/h265_depacketizer.hpp>

#include <fmt/format.h>

#include <ondrel/bytes/byte_reader.hpp>
#include <ondrel/text/ascii.hpp>

#include "nal_note_form.hpp"

namespace ondrel::media {
namespace {

// The type is the six bits below the top bit: 0x42 >> 1 is 0x21, type 33, an SPS. The lowest bit
// belongs to the layer id and is shifted out.
std::uint8_t nal_type_of(std::uint8_t first_byte) {
    return (first_byte >> 1) & 0x3F;
}

void note(NalSink& sink, const RtpPacketObservation& observation, std::string_view kind,
          std::string_view summary, std::optional<std::string_view> detail) {
    note_packet(sink, "h265", observation, kind, summary, detail);
}

// Walks the units packed behind the two-byte payload header, each preceded by a 16-bit size. The
// payload must have at least two bytes, which push has checked; with less, size() - offset would
// wrap around.
void push_aggregate(const RtpPacketObservation& obs, std::span<const std::uint8_t> payload,
                    NalSink& sink) {
    note(sink, obs, "aggregation-packet", "H265 aggregation packet", std::nullopt);
    std::size_t offset = 2;
    while (payload.size() - offset >= 2) {
        const std::size_t size = std::size_t{bytes::load_be16(&payload[offset])};
        offset += 2;
        // Comparing with what is left keeps offset within the payload, so the unsigned
        // subtractions can't wrap. The walk stops here because a wrong size leaves no way to find
        // the next unit.
        if (size == 0 || size > payload.size() - offset) {
            note(sink, obs, "bad-aggregation-packet", "Invalid H265 AP NALU size",
                 "suspicious H265 aggregation packet");
            return;
        }
        if (size >= 2) {
            const std::uint8_t type = nal_type_of(payload[offset]);
            const char* name = h265_nal_type_name(type);
            char kind[48];
            char summary[96];
            note(sink, obs, format_into(kind, "ap-{}", name),
                 format_into(summary, "H265 AP contains NALU type {} ({})", type, name),
                 std::nullopt);
        }
        offset += size;
    }
    // One byte is too short for another size field. With units of 5 and 3 bytes the walk ends at 2
    // + 7 + 5 = 14, so a 15-byte payload lands here.
    if (payload.size() - offset == 1) {
        note(sink, obs, "bad-aggregation-packet", "H265 AP has trailing data",
             "suspicious H265 aggregation packet");
    }
}

void push_fragment(H265Depacketizer& dp, const RtpPacketObservation& obs,
                   std::span<const std::uint8_t> payload, NalSink& sink) {
    // Two bytes of payload header plus the FU header, which holds the start bit, the end bit and
    // the type of the fragmented unit: 0x93 is a start of type 19.
    if (payload.size() < 3) {
        note(sink, obs, "bad-fu", "H265 FU packet shorter than FU header",
             "H265 FU fragment incomplete");
        return;
    }
    const bool start = (payload[2] & 0x80) != 0;
    const bool end = (payload[2] & 0x40) != 0;
    const std::uint8_t type = payload[2] & 0x3F;
    if (start && end) {
        note(sink, obs, "broken-fu", "H265 FU start and end bits are both set",
             "H265 broken FU fragment");
        return;
    }
    const char* name = h265_nal_type_name(type);
    char kind[48];
    char summary[96];
    if (start) {
        // Remembers the type and packet id under the SSRC, so that finish can name the packet an
        // unfinished unit began in.
        dp.fu_in_progress.start(obs.ssrc, obs.id, type);
        note(sink, obs, format_into(kind, "fu-start-{}", name),
             format_into(summary, "H265 fragmented NALU start type {}", type), std::nullopt);
        return;
    }
    // There is no return here: an end fragment without a start still gets its fu-end note below.
    // Middle fragments of a started unit produce no note.
    if (!dp.fu_in_progress.has(obs.ssrc)) {
        note(sink, obs, "missing-fu-start", "H265 FU continuation/end without start fragment",
             "H265 FU missing start fragment");
    }
    if (end) {
        dp.fu_in_progress.end(obs.ssrc);
        note(sink, obs, format_into(kind, "fu-end-{}", name),
             format_into(summary, "H265 fragmented NALU end type {}", type), std::nullopt);
    }
}

}  // namespace

const char* h265_nal_type_name(std::uint8_t type) {
    if (type <= 1) return "trail";
    if (type >= 16 && type <= 21) return "idr/cra";
    switch (type) {
        case 32:
            return "vps";
        case 33:
            return "sps";
        case 34:
            return "pps";
        case 35:
            return "aud";
        case 39:
        case 40:
            return "sei";
        case 48:
            return "aggregation-packet";
        case 49:
            return "fragmentation-unit";
        default:
            return "other";
    }
}

bool is_h265_codec(std::string_view codec) {
    return text::equals_ignore_ascii_case(codec, "h265") ||
           text::equals_ignore_ascii_case(codec, "hevc");
}

void configure(H265Depacketizer& depacketizer, const std::vector<rtsp::SdpMediaTrack>& tracks) {
    for (const auto& track : tracks) {
        // A track without a payload type can't be matched to packets and is passed over. Types are
        // only added, so a later call keeps those set earlier.
        if (is_h265_codec(track.codec) && track.payload_type) {
            depacketizer.payload_types.set(*track.payload_type);
        }
    }
}

void push(H265Depacketizer& depacketizer, const RtpPacketObservation& observation,
          std::span<const std::uint8_t> payload, NalSink& sink) {
    if (!depacketizer.payload_types.test(observation.payload_type)) return;
    if (payload.size() < 2) {
        note(sink, observation, "empty-payload", "H265 RTP payload is shorter than a NALU header",
             "malformed H265 RTP payload");
        return;
    }
    if (payload[0] & 0x80) {
        note(sink, observation, "invalid-nal-header", "H265 forbidden_zero_bit is set",
             "invalid H265 NAL header");
        return;
    }
    const std::uint8_t type = nal_type_of(payload[0]);
    if (type == 48) {
        push_aggregate(observation, payload, sink);
    } else if (type == 49) {
        push_fragment(depacketizer, observation, payload, sink);
    } else {
        const char* name = h265_nal_type_name(type);
        char summary[96];
        // The note borrows `summary`, which dies with this block, so a sink must copy whatever it
        // keeps.
        note(sink, observation, name,
             format_into(summary, "H265 NALU type {} ({}) temporal_id_plus1={}", type, name,
                         payload[1] & 0x07),
             std::nullopt);
    }
}

void push(H265Depacketizer& depacketizer, const RtpPacketObservation& observation,
          std::span<const std::uint8_t> payload, std::vector<NalEvent>& events) {
    NalEventCollector collector(events);
    push(depacketizer, observation, payload, collector);
}

std::vector<NalEvent> push(H265Depacketizer& depacketizer, const RtpPacketObservation& observation,
                           std::span<const std::uint8_t> payload) {
    std::vector<NalEvent> events;
    push(depacketizer, observation, payload, events);
    return events;
}

std::vector<NalEvent> finish(const H265Depacketizer& depacketizer) {
    std::vector<NalEvent> events;
    for (auto& fragment : depacketizer.fu_in_progress.in_order()) {
        events.push_back(
            NalEvent{"h265", "incomplete-fu",
                     fmt::format("SSRC {:#010x} H265 FU for NAL type {} never saw end fragment",
                                 fragment.ssrc, fragment.nal_type),
                     std::move(fragment.packet_id), "H265 FU fragment incomplete", std::nullopt});
    }
    return events;
}

}  // namespace ondrel::media
