#include "packet_recorder.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <ondrel/bytes/byte_reader.hpp>
#include <ondrel/media/rtp_header.hpp>
#include <ondrel/text/ascii.hpp>

namespace ondrel::capture {
namespace {

// Inlined like analyse_and_record, its caller, which has two callers itself.
__attribute__((always_inline)) inline const ChannelMedia& channel_media(PacketRecorder& recorder,
                                                                        std::uint8_t channel) {
    ChannelMedia& known = recorder.channel_media[channel];
    const std::uint32_t version = recorder.analyzer.tracks_version;
    if (known.known && known.tracks_version == version) return known;
    ChannelMedia result;
    result.known = true;
    result.tracks_version = version;
    std::string_view codec = "H264";
    if (const rtsp::SdpMediaTrack* track = media::track_for_channel(recorder.analyzer, channel)) {
        result.is_video = text::equals_ignore_ascii_case(track->media, "video");
        codec = track->codec;
    }
    result.h265 = media::is_h265_codec(codec);
    result.annex_b = annex_b_codec(codec);
    known = result;
    return known;
}

void record_sorted(SessionDraft& draft, std::vector<media::NalEvent> events, double offset_ms) {
    // The summary names the SSRC, one entry per SSRC: a capture always gives
    // the same session whatever order the depacketiser keeps its streams in.
    std::sort(events.begin(), events.end(), [](const media::NalEvent& a, const media::NalEvent& b) {
        return a.summary < b.summary;
    });
    for (media::NalEvent& event : events) draft.record_nal_event(std::move(event), offset_ms);
}

// Records the notes of one packet as they come, without owning them first.
class DraftNalSink final : public media::NalSink {
  public:
    DraftNalSink(SessionDraft& draft, double offset_ms) : draft_(draft), offset_ms_(offset_ms) {}
    void on_nal(const media::NalNote& note) override { draft_.record_nal_note(note, offset_ms_); }

  private:
    SessionDraft& draft_;
    double offset_ms_;
};

}  // namespace

namespace {

// Analyses and records a packet whose stream may start or is known. Inlined
// into both callers: the per-packet road must not pay a call for the rare
// road of a held packet.
__attribute__((always_inline)) inline void analyse_and_record(
    PacketRecorder& recorder, std::uint8_t channel, std::span<const std::uint8_t> packet,
    std::optional<std::span<const std::uint8_t>> payload, const RtpArrival& arrival) {
    const ChannelMedia carried = channel_media(recorder, channel);
    const double offset_ms = arrival.offset_ms;
    auto observation = media::analyze_packet(recorder.analyzer, arrival.id, channel, packet,
                                             arrival.arrival, arrival.received_at);
    if (!observation) return;
    SessionDraft& draft = recorder.draft;
    // Frame totals count the packets the depacketiser takes as video, the
    // same ones its access units come from.
    const bool depacketised = carried.is_video && (carried.h265 ? recorder.h265.payload_types
                                                                : recorder.h264.payload_types)
                                                      .test(observation->payload_type);
    draft.record_analyzed_rtp(*observation, recorder.analyzer, depacketised, offset_ms);
    if (!carried.is_video || !payload) return;
    draft.append_annex_b(carried.annex_b, *payload);
    DraftNalSink sink(draft, offset_ms);
    if (carried.h265) {
        media::push(recorder.h265, *observation, *payload, sink);
    } else {
        media::push(recorder.h264, *observation, *payload, sink);
    }
}

HeldRtpPacket held_packet(std::uint8_t channel, std::span<const std::uint8_t> packet,
                          const RtpArrival& arrival) {
    HeldRtpPacket held;
    std::copy_n(packet.begin(), held.header.size(), held.header.begin());
    held.header[0] = 0x80;  // version 2; the CSRCs, extension and padding stay behind
    held.id = arrival.id;
    held.received_at = arrival.received_at;
    held.offset_ms = arrival.offset_ms;
    held.arrival = arrival.arrival;
    held.channel = channel;
    return held;
}

void record_held(PacketRecorder& recorder, const HeldRtpPacket& held) {
    analyse_and_record(recorder, held.channel, held.header, std::span<const std::uint8_t>(),
                       RtpArrival{
                           .id = held.id,
                           .offset_ms = held.offset_ms,
                           .arrival = held.arrival,
                           .received_at = held.received_at,
                       });
}

// Whether a packet of an SSRC that is no stream yet goes on to be analysed.
// An empty first packet waits for its SSRC's next packet, which brings it
// along; past the stream cap packets are only counted, and so are those of
// an SSRC whose first packet left the full store of held ones, which can no
// longer start its stream.
bool admit_new_ssrc(PacketRecorder& recorder, std::uint8_t channel,
                    std::span<const std::uint8_t> packet, std::uint32_t ssrc, bool empty,
                    const RtpArrival& arrival) {
    UntrackedStreams& counted = recorder.untracked;
    const auto held = recorder.held.empty() ? std::nullopt : recorder.held.release(ssrc);
    if (recorder.analyzer.streams.size() >= kMaxTrackedStreams) {
        if (held) counted.add_packet(ssrc);
        counted.add_packet(ssrc);
        return false;
    }
    if (held) {
        // The SSRC sends again: its empty first packet starts the stream.
        record_held(recorder, *held);
        return true;
    }
    if (!counted.empty() && counted.contains(ssrc)) {
        counted.add_packet(ssrc);
        return false;
    }
    if (!empty) return true;
    // A packet without payload carries no media: it starts no stream unless
    // its SSRC sends again. A full store makes room by letting its oldest go.
    if (const auto left = recorder.held.hold(ssrc, held_packet(channel, packet, arrival)))
        counted.add_lone(*left);
    return false;
}

}  // namespace

void record_rtp_packet(PacketRecorder& recorder, std::uint8_t channel,
                       std::span<const std::uint8_t> packet, const RtpArrival& arrival) {
    const auto payload = media::peek_rtp_payload(packet);
    // Whether the SSRC is known matters only for an empty packet, while an
    // empty first packet waits, once the streams are at their cap or once
    // SSRCs are counted without being analysed, so most packets skip the
    // lookup.
    if (payload && (payload->empty() || !recorder.held.empty() || !recorder.untracked.empty() ||
                    recorder.analyzer.streams.size() >= kMaxTrackedStreams)) {
        // The header read, so the SSRC is there.
        const std::uint32_t ssrc = bytes::load_be32(packet.data() + 8);
        if (!media::has_stream(recorder.analyzer, ssrc) &&
            !admit_new_ssrc(recorder, channel, packet, ssrc, payload->empty(), arrival))
            return;
    }
    analyse_and_record(recorder, channel, packet, payload, arrival);
}

void record_rtcp_packet(PacketRecorder& recorder, std::string id, std::uint8_t channel,
                        std::span<const std::uint8_t> data, double offset_ms) {
    const auto observation = media::analyze_rtcp_packet(std::move(id), channel, data);
    recorder.draft.push_rtcp_packet(observation, offset_ms);
}

void finish_recording(PacketRecorder& recorder, double offset_ms) {
    // Statistics were read in place per packet; the session keeps their last state.
    recorder.draft.stream_snapshots = media::stream_snapshots(recorder.analyzer);
    if (const std::uint64_t lone = recorder.held.size() + recorder.untracked.lone_packets();
        lone != 0)
        recorder.draft.metadata["capture.lone_empty_rtp_packets"] = fmt::format("{}", lone);
    if (const UntrackedStreams& untracked = recorder.untracked; untracked.packets() != 0) {
        model::Metadata& metadata = recorder.draft.metadata;
        metadata["capture.untracked_streams"] =
            untracked.streams_saturated() ? fmt::format("more than {}", untracked.streams())
                                          : fmt::format("{}", untracked.streams());
        metadata["capture.untracked_packets"] = fmt::format("{}", untracked.packets());
    }
    record_sorted(recorder.draft, media::finish(recorder.h264), offset_ms);
    record_sorted(recorder.draft, media::finish(recorder.h265), offset_ms);
}

}  // namespace ondrel::capture
