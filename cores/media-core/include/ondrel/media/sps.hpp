#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ondrel::media {

// Facts about a video stream read from its sequence parameter set.
struct SpsInfo {
    std::string codec;  // "H264" or "H265"
    std::string profile;
    std::string level;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string chroma_format;
    std::uint8_t bit_depth = 8;
    std::optional<double> fps_estimate;
    std::optional<std::uint32_t> ref_frames;

    friend bool operator==(const SpsInfo&, const SpsInfo&) = default;
};

// Both take one NAL unit, with or without a leading Annex B start code, and
// give no result when it is short, malformed or implausible.
[[nodiscard]] std::optional<SpsInfo> parse_h264_sps(std::span<const std::uint8_t> nal);
[[nodiscard]] std::optional<SpsInfo> parse_h265_sps(std::span<const std::uint8_t> nal);

// Drops every 0x03 that follows two zero bytes of the output.
std::vector<std::uint8_t> strip_emulation_prevention(std::span<const std::uint8_t> bytes);

}  // namespace ondrel::media
