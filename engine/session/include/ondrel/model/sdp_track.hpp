#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ondrel/rtsp/sdp_track.hpp"

namespace ondrel::model {

// One media track announced by the SDP, as stored in a session: the SDP
// track model's record plus the H.265 video parameter set.
struct SdpTrackSummary {
    std::string id;  // "m{}-pt{}"
    std::string media;
    std::string codec;
    std::optional<std::uint8_t> payload_type;
    std::optional<std::uint32_t> clock_rate;
    std::optional<std::string> control;
    std::optional<std::string> resolved_control;
    std::optional<std::string> fmtp;
    std::optional<std::string> sps_b64;
    std::optional<std::string> pps_b64;
    std::optional<std::string> vps_b64;
    std::optional<std::string> profile_level_id;
    std::optional<std::string> packetization_mode;
    std::vector<std::string> warnings;

    friend bool operator==(const SdpTrackSummary&, const SdpTrackSummary&) = default;
};

// Copies every field of the SDP track model's record; vps_b64 is the caller's.
SdpTrackSummary to_track_summary(const rtsp::SdpMediaTrack& track,
                                 std::optional<std::string> vps_b64 = std::nullopt);

}  // namespace ondrel::model
