/*
 * Looks up what a channel carries, then enters each video payload in the draft twice: as bytes for
 * the Annex B stream and as NAL events from a depacketiser. Fragments can span packets, so the
 * same two depacketisers must serve the whole capture and be flushed after the last payload.
 */
#include "media_feed.hpp"

#include <algorithm>

#include <ondrel/text/ascii.hpp>

namespace ondrel::capture {

ChannelMedia channel_media(const media::RtpAnalyzer& analyzer, std::uint8_t channel) {
    ChannelMedia result;
    if (const auto media_text = media::media_for_channel(analyzer, channel)) {
        result.is_video = text::equals_ignore_ascii_case(*media_text, "video");
    }
    // A channel without a known codec keeps the default of ChannelMedia, and the H.265 test below
    // then runs on that default.
    if (auto codec = media::codec_for_channel(analyzer, channel)) result.codec = std::move(*codec);
    result.h265 = media::is_h265_codec(result.codec);
    return result;
}

void feed_video_payload(SessionDraft& draft, media::H264Depacketizer& h264,
                        media::H265Depacketizer& h265, const ChannelMedia& channel,
                        const media::RtpPacketObservation& observation,
                        std::span<const std::uint8_t> payload, double offset_ms) {
    draft.append_annex_b(channel.codec, payload);
    // One depacketiser sees the packet and the other keeps its state, so a channel's codec must
    // not change in the middle of a fragment.
    auto events = channel.h265 ? media::push(h265, observation, payload)
                               : media::push(h264, observation, payload);
    for (media::NalEvent& event : events) draft.record_nal_event(std::move(event), offset_ms);
}

namespace {

void record_sorted(SessionDraft& draft, std::vector<media::NalEvent> events, double offset_ms) {
    // The summary names the SSRC, one entry per SSRC.
    std::sort(events.begin(), events.end(), [](const media::NalEvent& a, const media::NalEvent& b) {
        return a.summary < b.summary;
    });
    for (media::NalEvent& event : events) draft.record_nal_event(std::move(event), offset_ms);
}

}  // namespace

void flush_depacketizers(SessionDraft& draft, const media::H264Depacketizer& h264,
                         const media::H265Depacketizer& h265, double offset_ms) {
    record_sorted(draft, media::finish(h264), offset_ms);
    record_sorted(draft, media::finish(h265), offset_ms);
}

}  // namespace ondrel::capture
