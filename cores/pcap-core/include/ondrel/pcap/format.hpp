#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "ondrel/pcap/capture.hpp"

namespace ondrel::pcap {

// One link-layer frame before decoding. `data` views the file's bytes.
struct RawCaptureFrame {
    std::span<const std::uint8_t> data;
    std::uint64_t index = 0;  // 0-based position among the frames read
    std::uint32_t ts_sec = 0;
    std::uint32_t ts_usec = 0;
    std::uint32_t link_type = 0;
};

struct RawCaptureFrames {
    std::vector<RawCaptureFrame> frames;
    std::uint64_t frame_count = 0;
};

inline constexpr std::uint32_t kLinkTypeEthernet = 1;

// Chooses the reader from the first 4 bytes; fails on short input and on
// Network Monitor files.
[[nodiscard]] tl::expected<CaptureFormat, std::string> sniff_capture_format(
    std::span<const std::uint8_t> bytes);

[[nodiscard]] tl::expected<RawCaptureFrames, std::string> read_pcap(
    std::span<const std::uint8_t> bytes);
[[nodiscard]] tl::expected<RawCaptureFrames, std::string> read_pcapng(
    std::span<const std::uint8_t> bytes);

// Ethernet (VLAN, PPPoE) / IPv4 / TCP or UDP down to a non-empty payload;
// nothing for every other frame. The payload views the frame's data.
[[nodiscard]] std::optional<CapturedPacket> decode_link_layer(const RawCaptureFrame& frame);

// As decode_link_layer, but TCP segments without payload (SYN, FIN, RST and
// pure acknowledgements) are kept too: a reassembly of TCP streams needs them.
[[nodiscard]] std::optional<CapturedPacket> decode_transport_segment(const RawCaptureFrame& frame);

}  // namespace ondrel::pcap
