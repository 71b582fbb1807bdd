/*
 * Sorts each H.264 RTP payload by the low five bits of its first byte and hands the NAL units,
 * fragment steps and faults it finds to a sink. Packets whose payload type was not registered are
 * dropped silently, so configure has to run before push. Single units, STAP-A units and the
 * rebuilt header of an FU-A start share one classifier, which also keeps the SPS/PPS flags; those
 * flags are common to all SSRCs. Open fragments are kept per SSRC between calls, and finish
 * reports the ones still open.
 */
#include <ondrel/media/h264_depacketizer.hpp>

#include <array>

#include <fmt/format.h>

#include <ondrel/bytes/byte_reader.hpp>
#include <ondrel/text/ascii.hpp>

#include "nal_note_form.hpp"

namespace ondrel::media {
namespace {

std::string_view nal_type_name(std::uint8_t type) {
    switch (type) {
        case 1:
            return "non-idr";
        case 5:
            return "idr";
        case 6:
            return "sei";
        case 7:
            return "sps";
        case 8:
            return "pps";
        case 9:
            return "aud";
        default:
            return "other";
    }
}

// The kind of a unit inside a STAP-A: the same names behind "stap-a-".
std::string_view stap_a_kind(std::uint8_t type) {
    switch (type) {
        case 1:
            return "stap-a-non-idr";
        case 5:
            return "stap-a-idr";
        case 6:
            return "stap-a-sei";
        case 7:
            return "stap-a-sps";
        case 8:
            return "stap-a-pps";
        case 9:
            return "stap-a-aud";
        default:
            return "stap-a-other";
    }
}

// The summary of every NAL type, formatted once: a picture's NAL unit then
// costs no formatting pass.
const std::string& nal_summary(std::uint8_t type) {
    // Holds an entry for 0 to 31, the whole range of a five-bit type, so a type masked with 0x1F
    // indexes it without a bounds check. Being static, the strings outlive any view taken of them.
    static const std::array<std::string, 32> summaries = [] {
        std::array<std::string, 32> texts;
        for (std::uint8_t t = 0; t < texts.size(); ++t) {
            texts[t] = fmt::format("H264 NALU type {} ({})", t, nal_type_name(t));
        }
        return texts;
    }();
    return summaries[type];
}

void note(NalSink& sink, const RtpPacketObservation& observation, std::string_view kind,
          std::string_view summary, std::optional<std::string_view> detail) {
    note_packet(sink, "h264", observation, kind, summary, detail);
}

// Classifies one NAL unit and notes it; updates the parameter-set flags.
void observe_nal(H264Depacketizer& depacketizer, const RtpPacketObservation& observation,
                 std::span<const std::uint8_t> nal, bool in_stap_a, NalSink& sink) {
    if (nal.empty()) return;
    // A unit with this bit set is reported but not classified, so 0xE7 (type 7) does not count as
    // an SPS.
    if (nal[0] & 0x80) {
        note(sink, observation, "invalid-nal-header", "forbidden_zero_bit is set",
             "invalid H264 NAL header");
        return;
    }
    const std::uint8_t type = nal[0] & 0x1F;
    // Both sets are needed, whether from the SDP or from the stream. Nothing here clears the
    // flags, so the remarks below repeat for each type 1 or 5 unit until both sets are seen, then
    // stop.
    const bool sets_seen = depacketizer.sps_seen && depacketizer.pps_seen;
    std::optional<std::string_view> remark;
    if (type == 1 && !sets_seen) remark = "first video frame before SPS/PPS";
    if (type == 5 && !sets_seen) remark = "IDR without SPS/PPS before it";
    if (type == 7) depacketizer.sps_seen = true;
    if (type == 8) depacketizer.pps_seen = true;
    note(sink, observation, in_stap_a ? stap_a_kind(type) : nal_type_name(type), nal_summary(type),
         remark);
}

// Expects a non-empty payload: offset starts past the STAP-A header byte and never passes the end,
// so the unsigned subtractions cannot wrap. With 78 00 02 67 42 00, the size 2 yields the unit 67
// 42, offset becomes 5, and the one byte left is noted as trailing data.
void push_stap_a(H264Depacketizer& dp, const RtpPacketObservation& obs,
                 std::span<const std::uint8_t> payload, NalSink& sink) {
    std::size_t offset = 1;
    while (payload.size() - offset >= 2) {
        const std::size_t size = std::size_t{bytes::load_be16(&payload[offset])};
        offset += 2;
        // After a bad size the next prefix cannot be located, so the rest is given up; units
        // already noted stand.
        if (size == 0 || size > payload.size() - offset) {
            note(sink, obs, "bad-stap-a", "Invalid STAP-A NALU size",
                 "suspicious H264 STAP-A packet");
            return;
        }
        observe_nal(dp, obs, payload.subspan(offset, size), true, sink);
        offset += size;
    }
    if (payload.size() - offset == 1) {
        note(sink, obs, "bad-stap-a", "STAP-A packet has trailing data",
             "suspicious H264 STAP-A packet");
    }
}

void push_fu_a(H264Depacketizer& dp, const RtpPacketObservation& obs,
               std::span<const std::uint8_t> payload, NalSink& sink) {
    if (payload.size() < 2) {
        note(sink, obs, "bad-fu-a", "FU-A packet shorter than FU header",
             "H264 FU-A fragment incomplete");
        return;
    }
    const std::uint8_t indicator = payload[0];
    const std::uint8_t fu_header = payload[1];
    const bool start = (fu_header & 0x80) != 0;
    const bool end = (fu_header & 0x40) != 0;
    const std::uint8_t inner = fu_header & 0x1F;
    // Both checks return before the tracker is touched, so a broken packet neither opens, replaces
    // nor ends a fragment.
    if (start && end) {
        note(sink, obs, "broken-fu-a", "FU-A start and end bits are both set",
             "H264 broken FU-A fragment");
        return;
    }
    if (inner < 1 || inner > 23) {
        char text[64];
        note(sink, obs, "broken-fu-a",
             format_into(text, "FU-A original NAL type {} is invalid", inner),
             "H264 broken FU-A fragment");
        return;
    }
    if (start) {
        // A start while another fragment of this SSRC is open replaces it without a fault note.
        dp.fu_in_progress.start(obs.ssrc, obs.id, inner);
        // Classification reads only the NAL header, so the rebuilt header
        // stands for the whole reassembled unit without copying the fragment.
        const std::uint8_t rebuilt[1] = {static_cast<std::uint8_t>((indicator & 0xE0) | inner)};
        // Indicator 0x7C and FU header 0x85 rebuild to 0x60 | 5 = 0x65, noted as "idr" just before
        // "fu-a-start".
        observe_nal(dp, obs, rebuilt, false, sink);
        note(sink, obs, "fu-a-start", "Fragmented NALU start", std::nullopt);
        return;
    }
    // Nothing is stored for a missing start, so each further fragment repeats this fault until a
    // new start arrives. An end fragment is still noted as an end.
    if (!dp.fu_in_progress.has(obs.ssrc)) {
        note(sink, obs, "missing-fu-a-start", "FU-A continuation/end without start fragment",
             "H264 FU-A missing start fragment");
    }
    if (end) {
        dp.fu_in_progress.end(obs.ssrc);
        note(sink, obs, "fu-a-end", "Fragmented NALU end", std::nullopt);
    }
}

}  // namespace

// Only adds to what is already set, so a second call keeps earlier payload types and flags. A
// parameter set counts as seen by being present in the SDP; its text is not decoded here.
void configure(H264Depacketizer& depacketizer, const std::vector<rtsp::SdpMediaTrack>& tracks) {
    for (const auto& track : tracks) {
        if (!text::equals_ignore_ascii_case(track.codec, "h264")) continue;
        if (track.payload_type) depacketizer.payload_types.set(*track.payload_type);
        if (track.sps_b64) depacketizer.sps_seen = true;
        if (track.pps_b64) depacketizer.pps_seen = true;
    }
}

void push(H264Depacketizer& depacketizer, const RtpPacketObservation& observation,
          std::span<const std::uint8_t> payload, NalSink& sink) {
    if (!depacketizer.payload_types.test(observation.payload_type)) return;
    if (payload.empty()) {
        note(sink, observation, "empty-payload", "H264 RTP payload is empty",
             "malformed RTP payload");
        return;
    }
    // Types 0, 25 to 27 and 29 to 31 fall through to the unsupported note.
    const std::uint8_t type = payload[0] & 0x1F;
    if (type >= 1 && type <= 23) {
        observe_nal(depacketizer, observation, payload, false, sink);
    } else if (type == 24) {
        push_stap_a(depacketizer, observation, payload, sink);
    } else if (type == 28) {
        push_fu_a(depacketizer, observation, payload, sink);
    } else {
        // The buffers need to last only for the call, since a sink copies whatever it keeps.
        char kind[32];
        char summary[64];
        note(sink, observation, format_into(kind, "unsupported-{}", type),
             format_into(summary, "Unsupported H264 RTP packetization type {}", type),
             "unsupported H264 packetization in current analyzer");
    }
}

void push(H264Depacketizer& depacketizer, const RtpPacketObservation& observation,
          std::span<const std::uint8_t> payload, std::vector<NalEvent>& events) {
    // The collector copies the borrowed texts into owned events during the call, after any events
    // already in the vector.
    NalEventCollector collector(events);
    push(depacketizer, observation, payload, collector);
}

std::vector<NalEvent> push(H264Depacketizer& depacketizer, const RtpPacketObservation& observation,
                           std::span<const std::uint8_t> payload) {
    std::vector<NalEvent> events;
    push(depacketizer, observation, payload, events);
    return events;
}

std::vector<NalEvent> finish(const H264Depacketizer& depacketizer) {
    std::vector<NalEvent> events;
    // in_order returns copies, so moving the packet id out leaves the tracker intact and a second
    // finish gives the same list. The SSRC is padded to eight digits: 0x1a2b prints as 0x00001a2b.
    for (auto& fragment : depacketizer.fu_in_progress.in_order()) {
        events.push_back(
            NalEvent{"h264", "incomplete-fu-a",
                     fmt::format("SSRC {:#010x} FU-A for NAL type {} never saw end fragment",
                                 fragment.ssrc, fragment.nal_type),
                     std::move(fragment.packet_id), "H264 FU-A fragment incomplete", std::nullopt});
    }
    return events;
}

}  // namespace ondrel::media
