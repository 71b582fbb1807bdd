#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <ondrel/media/h264_depacketizer.hpp>
#include <ondrel/media/h265_depacketizer.hpp>
#include <ondrel/media/rtp_analyzer.hpp>

#include "ondrel/capture/held_first_packets.hpp"
#include "ondrel/capture/session_draft.hpp"
#include "ondrel/capture/untracked_streams.hpp"

namespace ondrel::capture {

// What turns media packets into a session: the draft they are recorded in and
// the analyzer and depacketisers they pass through. The live capture and the
// capture replay are both one of these with their own clock and bookkeeping.
// Whoever reads the SDP configures the analyzer and depacketisers; recording
// only reads their configuration.
// What the RTP packets of one channel carry, from the track mapped to it: a
// channel without a track counts as H.264 video. The entry holds while
// `tracks_version` is the analyzer's.
struct ChannelMedia {
    std::uint32_t tracks_version = 0;
    bool known = false;
    bool is_video = true;
    bool h265 = false;
    AnnexBCodec annex_b = AnnexBCodec::H264;
};

struct PacketRecorder {
    SessionDraft draft;
    media::H264Depacketizer h264;
    media::H265Depacketizer h265;
    media::RtpAnalyzer analyzer;
    // Empty first packets of SSRCs that sent nothing else yet.
    HeldFirstPackets held;
    // Packets of SSRCs counted, not analysed: past kMaxTrackedStreams, or
    // whose first packet left `held` full.
    UntrackedStreams untracked;
    // Per channel, worked out once per track map rather than per packet.
    std::array<ChannelMedia, 256> channel_media{};
};

}  // namespace ondrel::capture
