#include <ondrel/media/rtp_header.hpp>

#include <fmt/format.h>

namespace ondrel::media {
namespace {

std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

}  // namespace

tl::expected<RtpHeader, std::string> parse_rtp_header(std::span<const std::uint8_t> packet) {
    constexpr std::size_t kFixed = 12;
    if (packet.size() < kFixed) {
        return tl::unexpected(
            fmt::format("packet of {} bytes is shorter than the 12-byte header", packet.size()));
    }
    const unsigned version = packet[0] >> 6;
    if (version != 2) {
        return tl::unexpected(fmt::format("unsupported RTP version {}", version));
    }
    const bool padding = (packet[0] & 0x20) != 0;
    const bool extension = (packet[0] & 0x10) != 0;
    const std::size_t csrc_count = packet[0] & 0x0F;

    std::size_t offset = kFixed + csrc_count * 4;
    if (offset > packet.size()) {
        return tl::unexpected(fmt::format("CSRC list of {} entries runs past the end of the packet",
                                          csrc_count));
    }
    if (extension) {
        if (offset + 4 > packet.size()) {
            return tl::unexpected(std::string("header extension runs past the end of the packet"));
        }
        const std::size_t words = be16(packet, offset + 2);
        offset += 4 + words * 4;
        if (offset > packet.size()) {
            return tl::unexpected(fmt::format(
                "header extension of {} words runs past the end of the packet", words));
        }
    }
    std::size_t payload_size = packet.size() - offset;
    if (padding) {
        const std::size_t pad = packet.back();
        if (pad == 0 || pad > payload_size) {
            return tl::unexpected(
                fmt::format("padding count {} is invalid for {} bytes after the header", pad,
                            payload_size));
        }
        payload_size -= pad;
    }

    RtpHeader header;
    header.marker = (packet[1] & 0x80) != 0;
    header.payload_type = packet[1] & 0x7F;
    header.sequence = be16(packet, 2);
    header.rtp_timestamp = be32(packet, 4);
    header.ssrc = be32(packet, 8);
    header.payload_offset = offset;
    header.payload_size = payload_size;
    return header;
}

std::optional<std::span<const std::uint8_t>> peek_rtp_payload(
    std::span<const std::uint8_t> packet) {
    auto header = parse_rtp_header(packet);
    if (!header) return std::nullopt;
    return packet.subspan(header->payload_offset, header->payload_size);
}

}  // namespace ondrel::media
