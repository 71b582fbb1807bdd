#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include <ondrel/bytes/byte_reader.hpp>
#include <ondrel/media/rtp_header.hpp>

namespace ondrel::media {

// What is wrong with an RTP header, with the numbers its description needs.
struct RtpHeaderFault {
    enum class Kind : std::uint8_t {
        none,
        too_short,     // first: packet size
        bad_version,   // first: version
        csrc_overrun,  // first: CSRC count
        extension_head_overrun,
        extension_overrun,  // first: extension words
        bad_padding,        // first: padding count, second: bytes after the header
    };
    Kind kind = Kind::none;
    std::size_t first = 0;
    std::size_t second = 0;
};

// Reads the header into `header` without building any text, so the packet
// path pays for a description only when the header is bad.
inline RtpHeaderFault read_rtp_header(std::span<const std::uint8_t> packet, RtpHeader& header) {
    using Kind = RtpHeaderFault::Kind;
    constexpr std::size_t kFixed = 12;
    const std::size_t size = packet.size();
    if (size < kFixed) return {Kind::too_short, size, 0};
    const std::uint8_t* b = packet.data();
    const unsigned version = b[0] >> 6;
    if (version != 2) return {Kind::bad_version, version, 0};
    const std::size_t csrc_count = b[0] & 0x0F;
    std::size_t offset = kFixed + csrc_count * 4;
    if (offset > size) return {Kind::csrc_overrun, csrc_count, 0};
    if (b[0] & 0x10) {
        if (offset + 4 > size) return {Kind::extension_head_overrun, 0, 0};
        const std::size_t words = std::size_t{bytes::load_be16(b + offset + 2)};
        offset += 4 + words * 4;
        if (offset > size) return {Kind::extension_overrun, words, 0};
    }
    std::size_t payload_size = size - offset;
    if (b[0] & 0x20) {
        const std::size_t pad = b[size - 1];
        if (pad == 0 || pad > payload_size) return {Kind::bad_padding, pad, payload_size};
        payload_size -= pad;
    }
    header.marker = (b[1] & 0x80) != 0;
    header.payload_type = b[1] & 0x7F;
    header.sequence = bytes::load_be16(b + 2);
    header.rtp_timestamp = bytes::load_be32(b + 4);
    header.ssrc = bytes::load_be32(b + 8);
    header.payload_offset = offset;
    header.payload_size = payload_size;
    return {};
}

// The text parse_rtp_header gives for a fault.
std::string describe_rtp_header_fault(const RtpHeaderFault& fault);

}  // namespace ondrel::media
