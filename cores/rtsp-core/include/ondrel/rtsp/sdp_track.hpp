/*
 * Plain value record for a parsed SDP track, with no behaviour of its own beyond comparison.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ondrel::rtsp {

// One payload format of one SDP media description.
struct SdpMediaTrack {
    std::string id;  // "m{}-pt{}"
    std::string media;
    std::string codec;
    std::optional<std::uint8_t> payload_type;
    std::optional<std::uint32_t> clock_rate;
    std::optional<std::string> control;
    // The control URL after resolution against the base URL, kept beside `control`.
    std::optional<std::string> resolved_control;
    std::optional<std::string> fmtp;
    std::optional<std::string> sps_b64;
    std::optional<std::string> pps_b64;
    std::optional<std::string> profile_level_id;
    std::optional<std::string> packetization_mode;
    std::vector<std::string> warnings;

    // Memberwise, so two tracks that differ only in their warnings are unequal.
    friend bool operator==(const SdpMediaTrack&, const SdpMediaTrack&) = default;
};

}  // namespace ondrel::rtsp
