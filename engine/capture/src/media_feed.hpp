#pragma once

#include <cstdint>
#include <span>

#include <ondrel/media/h264_depacketizer.hpp>
#include <ondrel/media/h265_depacketizer.hpp>
#include <ondrel/media/rtp_analyzer.hpp>

#include "ondrel/capture/channel_media.hpp"
#include "ondrel/capture/session_draft.hpp"

namespace ondrel::capture {

// Annex B and depacketiser steps of one accepted video packet.
void feed_video_payload(SessionDraft& draft, media::H264Depacketizer& h264,
                        media::H265Depacketizer& h265, const ChannelMedia& channel,
                        const media::RtpPacketObservation& observation,
                        std::span<const std::uint8_t> payload, double offset_ms);

// Reports the fragments that never ended, H.264 first; each depacketiser's
// faults come in SSRC order so that a capture always gives the same session.
void flush_depacketizers(SessionDraft& draft, const media::H264Depacketizer& h264,
                         const media::H265Depacketizer& h265, double offset_ms);

}  // namespace ondrel::capture
