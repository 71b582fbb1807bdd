/*
 * Offers a parsed RTP header, the text for a bad one, or just the payload. The parsing itself is
 * done by read_rtp_header, which reports a fault as a kind and up to two numbers;
 * describe_rtp_header_fault turns those into words, for analyze_packet as well.
 */
#include <ondrel/media/rtp_header.hpp>

#include <fmt/format.h>

#include "rtp_header_reader.hpp"

namespace ondrel::media {

// `first` and `second` change meaning with the kind: for bad_padding, 20 and 10 read as a padding
// count of 20 with 10 bytes after the header. Kind::none gives an empty text.
std::string describe_rtp_header_fault(const RtpHeaderFault& fault) {
    using Kind = RtpHeaderFault::Kind;
    switch (fault.kind) {
        case Kind::too_short:
            return fmt::format("packet of {} bytes is shorter than the 12-byte header",
                               fault.first);
        case Kind::bad_version:
            return fmt::format("unsupported RTP version {}", fault.first);
        case Kind::csrc_overrun:
            return fmt::format("CSRC list of {} entries runs past the end of the packet",
                               fault.first);
        case Kind::extension_head_overrun:
            return "header extension runs past the end of the packet";
        case Kind::extension_overrun:
            return fmt::format("header extension of {} words runs past the end of the packet",
                               fault.first);
        case Kind::bad_padding:
            return fmt::format("padding count {} is invalid for {} bytes after the header",
                               fault.first, fault.second);
        case Kind::none:
            break;
    }
    return {};
}

tl::expected<RtpHeader, std::string> parse_rtp_header(std::span<const std::uint8_t> packet) {
    RtpHeader header;
    const RtpHeaderFault fault = read_rtp_header(packet, header);
    if (fault.kind != RtpHeaderFault::Kind::none) {
        return tl::unexpected(describe_rtp_header_fault(fault));
    }
    return header;
}

std::optional<std::span<const std::uint8_t>> peek_rtp_payload(
    std::span<const std::uint8_t> packet) {
    RtpHeader header;
    if (read_rtp_header(packet, header).kind != RtpHeaderFault::Kind::none) return std::nullopt;
    // A view into `packet`, valid only as long as its bytes are. CSRC list, extension and padding
    // are left out: 100 bytes with one CSRC and 4 bytes of padding give 80 bytes from offset 16.
    return packet.subspan(header.payload_offset, header.payload_size);
}

}  // namespace ondrel::media
