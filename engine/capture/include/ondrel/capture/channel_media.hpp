#pragma once

#include <cstdint>
#include <string>

#include <ondrel/media/rtp_analyzer.hpp>

namespace ondrel::capture {

// What the RTP packets of one channel carry, from the track mapped to it: a
// channel without a track counts as H.264 video.
struct ChannelMedia {
    bool is_video = true;
    std::string codec = "H264";
    bool h265 = false;  // codec "h265" or "hevc"
};

ChannelMedia channel_media(const media::RtpAnalyzer& analyzer, std::uint8_t channel);

}  // namespace ondrel::capture
