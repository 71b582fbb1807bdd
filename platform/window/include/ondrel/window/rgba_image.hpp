#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ondrel::window {

struct RgbaImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> pixels;  // rows top to bottom, 4 bytes a pixel
};

// A PNG of any colour type read into 8-bit RGBA (straight alpha). Absent for
// bytes that are not a whole PNG, or for an image over 4096 × 4096.
[[nodiscard]] std::optional<RgbaImage> decode_png_rgba(std::span<const std::uint8_t> bytes);

}  // namespace ondrel::window
