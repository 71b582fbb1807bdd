#pragma once

#include <cstdint>
#include <vector>

namespace ondrel::window {

struct PixelRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const PixelRect&) const = default;
};

// The pixels of a width × height window with its four corners rounded to
// `radius`, as rectangles: a pixel belongs when its centre lies inside the
// outline. A radius of 0 (or less) is the whole rectangle; a radius larger
// than half a side is cut to it. An empty window has no rectangles.
[[nodiscard]] std::vector<PixelRect> rounded_outline(std::int32_t width, std::int32_t height,
                                                     std::int32_t radius);

}  // namespace ondrel::window
