#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <tl/expected.hpp>

namespace ondrel::media {

// The RTP fixed header fields and where the payload lies in the packet.
struct RtpHeader {
    bool marker = false;
    std::uint8_t payload_type = 0;
    std::uint16_t sequence = 0;
    std::uint32_t rtp_timestamp = 0;
    std::uint32_t ssrc = 0;
    std::size_t payload_offset = 0;  // after fixed header, CSRC list and extension
    std::size_t payload_size = 0;    // without padding

    friend bool operator==(const RtpHeader&, const RtpHeader&) = default;
};

// Reads the fixed header, CSRC list, header extension and padding; the error
// text describes what is wrong with the header.
[[nodiscard]] tl::expected<RtpHeader, std::string> parse_rtp_header(
    std::span<const std::uint8_t> packet);

// The payload bytes of an RTP packet, or none when its header does not read.
[[nodiscard]] std::optional<std::span<const std::uint8_t>> peek_rtp_payload(
    std::span<const std::uint8_t> packet);

}  // namespace ondrel::media
