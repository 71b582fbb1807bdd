/*
 * Finds the frame boundaries in an RTSP byte stream, where messages and interleaved packets follow
 * each other, and reads number pairs from Transport values. decode_rtsp_frame works out the length
 * of what stands at the front of a buffer; take_rtsp_item keeps that decision until enough bytes
 * are there and then cuts the item out; next_read_size bounds the next read by the same decision.
 * Buffer and pending frame belong to the caller and must be passed as a matching pair, since the
 * frame describes that buffer's front.
 */
#include "ondrel/rtsp/frames.hpp"

#include <fmt/format.h>
#include <algorithm>
#include <limits>
#include <ondrel/bytes/byte_reader.hpp>

#include "byte_view.hpp"
#include "header_end.hpp"
#include "ondrel/text/ascii.hpp"
#include "ondrel/text/lines.hpp"
#include "ondrel/text/utf8.hpp"
#include "ondrel/text/white_space.hpp"

namespace ondrel::rtsp {
namespace {

// Counts the separator too, so the result is the offset of the first body byte; absent until the
// end of the header is found.
std::optional<std::size_t> header_length(std::string_view buffer) {
    const auto end = detail::find_header_end(buffer);
    if (!end) return std::nullopt;
    return end->position + end->separator;
}

tl::unexpected<std::string> header_too_large() {
    return tl::make_unexpected(std::string("RTSP header exceeded 64KiB"));
}

// The value of the first `name=...` parameter of a Transport value that reads
// as one number or a range of two.
template <typename T, std::optional<T> (*parse)(std::string_view)>
std::optional<std::pair<T, T>> parse_pair_param(std::string_view transport, std::string_view name) {
    std::size_t start = 0;
    while (start <= transport.size()) {
        std::size_t end = transport.find(';', start);
        if (end == std::string_view::npos) end = transport.size();
        const std::string_view part = text::trim(transport.substr(start, end - start));
        start = end + 1;
        const std::size_t eq = part.find('=');
        if (eq == std::string_view::npos ||
            !text::equals_ignore_ascii_case(text::trim(part.substr(0, eq)), name))
            continue;
        const std::string_view numbers = text::trim(part.substr(eq + 1));
        const std::size_t dash = numbers.find('-');
        if (dash != std::string_view::npos) {
            // When either half of the range fails to parse, the search goes on to a later
            // parameter of the same name.
            const auto first = parse(text::trim(numbers.substr(0, dash)));
            const auto second = parse(text::trim(numbers.substr(dash + 1)));
            if (first && second) return std::pair{*first, *second};
        } else if (const auto single = parse(numbers)) {
            // A single number stands for itself and its successor: 5000 gives 5000 and 5001. The
            // type's maximum is paired with itself, as adding one would wrap to 0.
            const T next =
                *single == std::numeric_limits<T>::max() ? *single : static_cast<T>(*single + 1);
            return std::pair{*single, next};
        }
    }
    return std::nullopt;
}

}  // namespace

std::uint64_t rtsp_frame_length(const RtspFrame& frame) {
    if (const auto* message = std::get_if<RtspFrameMessage>(&frame)) return message->total_len;
    if (const auto* interleaved = std::get_if<RtspFrameInterleaved>(&frame))
        return interleaved->total_len;
    return 0;
}

tl::expected<std::uint64_t, std::string> parse_content_length(
    std::span<const std::uint8_t> header_block, ContentLengthRule rule) {
    const std::string text = text::decode_utf8_lossy(header_block);
    std::optional<std::uint64_t> found;
    for (const auto line : text::split_lines(text)) {
        // The empty line ends the headers, so nothing after it can be taken for a length.
        if (line.empty()) break;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos ||
            !text::equals_ignore_ascii_case(text::trim(line.substr(0, colon)), "content-length")) {
            continue;
        }
        const std::string_view value = text::trim(line.substr(colon + 1));
        // The first matching line decides here, and an unreadable value counts as 0.
        if (rule == ContentLengthRule::Lenient) return text::parse_u64(value).value_or(0);
        // Requiring digits refuses the "+" that the lenient path lets through, and leaves overflow
        // as the reason for a failed parse below.
        if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) {
            return tl::make_unexpected(std::string("invalid RTSP Content-Length"));
        }
        const auto length = text::parse_u64(value);
        if (!length) return tl::make_unexpected(std::string("RTSP Content-Length overflow"));
        // Repeated headers are accepted when their numbers agree, so "5" and "05" pass but "5" and
        // "6" fail.
        if (found && *found != *length)
            return tl::make_unexpected(std::string("conflicting RTSP Content-Length headers"));
        found = *length;
    }
    return found.value_or(0);
}

tl::expected<RtspFrame, std::string> decode_rtsp_frame(std::span<const std::uint8_t> buffer,
                                                       std::uint64_t body_limit,
                                                       ContentLengthRule rule) {
    if (buffer.empty()) return RtspFrameIncomplete{};
    // An interleaved packet is "$", a channel byte and a big-endian 16-bit payload length: bytes
    // 24 01 00 10 (hex) mean channel 1 and 4 + 16 = 20 bytes in total.
    if (buffer[0] == '$') {
        if (buffer.size() < 4) return RtspFrameIncomplete{};
        const std::uint64_t payload = std::uint64_t{bytes::load_be16(&buffer[2])};
        return RtspFrameInterleaved{buffer[1], 4 + payload};
    }
    const auto head_len = header_length(detail::as_chars(buffer));
    if (!head_len) {
        // Below the limit the terminator may still come; at 65536 bytes without one, waiting
        // stops, which bounds the buffer.
        if (buffer.size() < kMaxHeaderBlockBytes) return RtspFrameIncomplete{};
        return header_too_large();
    }
    // A buffer larger than the limit can hold a terminator that lies beyond it.
    if (*head_len > kMaxHeaderBlockBytes) return header_too_large();
    auto content_length = parse_content_length(buffer.first(*head_len), rule);
    if (!content_length) return tl::make_unexpected(content_length.error());
    // Must come before the two checks below, which would otherwise turn a lenient decode into an
    // error.
    if (rule == ContentLengthRule::Lenient &&
        (*content_length > body_limit ||
         *content_length > std::numeric_limits<std::uint64_t>::max() - *head_len)) {
        *content_length = 0;
    }
    // The limit applies to the body alone; the header block has its own.
    if (*content_length > body_limit) {
        return tl::make_unexpected(fmt::format("RTSP body length {} exceeds configured limit {}",
                                               *content_length, body_limit));
    }
    // Compared by subtraction, because adding first could wrap around and hide the overflow.
    if (*content_length > std::numeric_limits<std::uint64_t>::max() - *head_len) {
        return tl::make_unexpected(std::string("RTSP message length overflow"));
    }
    // A 100-byte header block with Content-Length 50 gives 150.
    return RtspFrameMessage{*head_len + *content_length};
}

std::optional<RtspStreamItem> take_rtsp_item(std::vector<std::uint8_t>& buffer,
                                             std::optional<RtspFrame>& pending,
                                             std::uint64_t body_limit) {
    // Decided once per frame: while a long body trickles in, later calls skip the header search.
    if (!pending) {
        auto frame = decode_rtsp_frame(buffer, body_limit);
        // Pending stays empty, so another call on the same buffer fails the same way.
        if (!frame) return RtspItemFailed{std::move(frame.error())};
        if (std::holds_alternative<RtspFrameIncomplete>(*frame)) return std::nullopt;
        pending = *frame;
    }
    const std::uint64_t total = rtsp_frame_length(*pending);
    // Pending is kept here, and next_read_size uses it to ask for just the rest.
    if (buffer.size() < total) return std::nullopt;
    const auto end = buffer.begin() + static_cast<std::ptrdiff_t>(total);
    RtspStreamItem item;
    if (const auto* interleaved = std::get_if<RtspFrameInterleaved>(&*pending)) {
        item = RtspItemInterleaved{interleaved->channel,
                                   std::vector<std::uint8_t>(buffer.begin() + 4, end)};
    } else {
        item = RtspItemMessage{std::vector<std::uint8_t>(buffer.begin(), end)};
    }
    // The item holds its own copy by now. Pending must be cleared along with the erase, or it
    // would be applied to the next frame's bytes.
    buffer.erase(buffer.begin(), end);
    pending.reset();
    return item;
}

// Without a decision the window is the header limit, so 65000 buffered bytes leave 536. With a
// 20000-byte frame pending and 15000 buffered it asks for 5000 and never reads past that frame;
// larger remainders are capped at kMaxReadBytes.
std::size_t next_read_size(std::size_t buffered, const std::optional<RtspFrame>& pending) {
    const std::uint64_t window = pending ? rtsp_frame_length(*pending) : kMaxHeaderBlockBytes;
    if (window <= buffered) return 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(kMaxReadBytes, window - buffered));
}

std::optional<std::pair<std::uint16_t, std::uint16_t>> parse_port_pair_param(
    std::string_view transport, std::string_view name) {
    return parse_pair_param<std::uint16_t, text::parse_u16>(transport, name);
}

// Channels are single bytes, so a number above 255 does not parse, unlike the 16-bit ports above.
std::optional<std::pair<std::uint8_t, std::uint8_t>> parse_interleaved_channels(
    std::string_view transport) {
    return parse_pair_param<std::uint8_t, text::parse_u8>(transport, "interleaved");
}

std::optional<UdpTransportPorts> parse_udp_transport_ports(std::string_view transport) {
    // A TCP transport has no UDP ports to report, even if it carries a client_port.
    if (text::to_ascii_lower(transport).find("/tcp") != std::string::npos) return std::nullopt;
    const auto client = parse_port_pair_param(transport, "client_port");
    if (!client) return std::nullopt;
    UdpTransportPorts ports;
    ports.client_rtp_port = client->first;
    ports.client_rtcp_port = client->second;
    // The server's ports are optional and stay absent when not given; the client's are required.
    if (const auto server = parse_port_pair_param(transport, "server_port")) {
        ports.server_rtp_port = server->first;
        ports.server_rtcp_port = server->second;
    }
    return ports;
}

}  // namespace ondrel::rtsp
