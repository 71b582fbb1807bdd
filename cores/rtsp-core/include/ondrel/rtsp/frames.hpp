#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

namespace ondrel::rtsp {

inline constexpr std::uint64_t kMaxHeaderBlockBytes = 65536;
inline constexpr std::size_t kMaxReadBytes = 8192;
inline constexpr std::uint64_t kDefaultMaxBodyBytes = 16777216;

// What stands at the start of a receive buffer.
struct RtspFrameMessage {
    std::uint64_t total_len = 0;  // header block with terminator plus Content-Length
    friend bool operator==(const RtspFrameMessage&, const RtspFrameMessage&) = default;
};
struct RtspFrameInterleaved {
    std::uint8_t channel = 0;
    std::uint64_t total_len = 0;  // 4 + payload length
    friend bool operator==(const RtspFrameInterleaved&, const RtspFrameInterleaved&) = default;
};
struct RtspFrameIncomplete {
    friend bool operator==(const RtspFrameIncomplete&, const RtspFrameIncomplete&) = default;
};
using RtspFrame = std::variant<RtspFrameMessage, RtspFrameInterleaved, RtspFrameIncomplete>;

// What read_rtsp_frame delivers.
struct RtspItemInterleaved {
    std::uint8_t channel = 0;
    std::vector<std::uint8_t> payload;  // without the 4-byte prefix
    friend bool operator==(const RtspItemInterleaved&, const RtspItemInterleaved&) = default;
};
struct RtspItemMessage {
    std::vector<std::uint8_t> bytes;  // header block, terminator and body
    friend bool operator==(const RtspItemMessage&, const RtspItemMessage&) = default;
};
struct RtspItemClosed {
    friend bool operator==(const RtspItemClosed&, const RtspItemClosed&) = default;
};
struct RtspItemFailed {
    std::string error;
    friend bool operator==(const RtspItemFailed&, const RtspItemFailed&) = default;
};
using RtspStreamItem =
    std::variant<RtspItemInterleaved, RtspItemMessage, RtspItemClosed, RtspItemFailed>;

struct UdpTransportPorts {
    std::optional<std::uint16_t> server_rtp_port;
    std::optional<std::uint16_t> server_rtcp_port;
    std::uint16_t client_rtp_port = 0;
    std::uint16_t client_rtcp_port = 0;
    friend bool operator==(const UdpTransportPorts&, const UdpTransportPorts&) = default;
};

// How a Content-Length value is read. A live connection refuses a value it
// cannot trust. A capture replay must go on past any damaged message, so it
// takes the first value (one leading "+" allowed) and counts anything it cannot
// use, an unreadable, overflowing or over-limit value, as no body: the header
// block is then a message and the bytes after it are searched for the next one.
enum class ContentLengthRule { Strict, Lenient };

[[nodiscard]] tl::expected<RtspFrame, std::string> decode_rtsp_frame(
    std::span<const std::uint8_t> buffer, std::uint64_t body_limit,
    ContentLengthRule rule = ContentLengthRule::Strict);

// Content-Length of a header block (0 when absent). Under the lenient rule it
// never fails.
[[nodiscard]] tl::expected<std::uint64_t, std::string> parse_content_length(
    std::span<const std::uint8_t> header_block, ContentLengthRule rule = ContentLengthRule::Strict);

// Length of a frame that decode_rtsp_frame decided (0 for Incomplete).
[[nodiscard]] std::uint64_t rtsp_frame_length(const RtspFrame& frame);

// Takes the next whole item off the front of `buffer`, deciding and keeping
// the pending frame on the way; absent while more bytes are needed. A framing
// error comes back as RtspItemFailed with the buffer left as it was. Pure: the
// socket reader and any replay of a byte stream share it.
[[nodiscard]] std::optional<RtspStreamItem> take_rtsp_item(std::vector<std::uint8_t>& buffer,
                                                           std::optional<RtspFrame>& pending,
                                                           std::uint64_t body_limit);

// How many bytes the next socket read may ask for.
std::size_t next_read_size(std::size_t buffered, const std::optional<RtspFrame>& pending);

[[nodiscard]] std::optional<std::pair<std::uint8_t, std::uint8_t>> parse_interleaved_channels(
    std::string_view transport);
[[nodiscard]] std::optional<UdpTransportPorts> parse_udp_transport_ports(
    std::string_view transport);
[[nodiscard]] std::optional<std::pair<std::uint16_t, std::uint16_t>> parse_port_pair_param(
    std::string_view transport, std::string_view name);

}  // namespace ondrel::rtsp
