#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ondrel::media {

// One NAL unit or packetisation fault reported by a depacketiser.
struct NalEvent {
    std::string codec;  // "h264" or "h265"
    std::string kind;
    std::string summary;
    std::optional<std::string> packet_id;
    std::optional<std::string> detail;
    std::optional<std::uint32_t> rtp_timestamp;

    friend bool operator==(const NalEvent&, const NalEvent&) = default;
};

}  // namespace ondrel::media
