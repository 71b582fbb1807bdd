#pragma once

#include <cstdint>

namespace ondrel::gui {

// 8-bit RGBA with premultiplied alpha.
struct Color32 {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    [[nodiscard]] static constexpr Color32 transparent() { return {}; }
    [[nodiscard]] static constexpr Color32 from_rgb(std::uint8_t r, std::uint8_t g,
                                                    std::uint8_t b) {
        return {r, g, b, 255};
    }
    // Straight (unmultiplied) alpha in, premultiplied out.
    [[nodiscard]] static Color32 from_rgba_unmultiplied(std::uint8_t r, std::uint8_t g,
                                                        std::uint8_t b, std::uint8_t a);
    [[nodiscard]] static constexpr Color32 from_rgba_premultiplied(std::uint8_t r, std::uint8_t g,
                                                                   std::uint8_t b, std::uint8_t a) {
        return {r, g, b, a};
    }
    [[nodiscard]] static constexpr Color32 from_hex(std::uint32_t rgb) {
        return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb), 255};
    }
    [[nodiscard]] constexpr bool is_opaque() const { return a == 255; }
    // Every channel, alpha included, scaled: a translucent premultiplied colour.
    [[nodiscard]] Color32 gamma_multiply(float factor) const;
    // Straight-alpha channels, for renderers that blend unmultiplied colours.
    [[nodiscard]] Color32 to_unmultiplied() const;
    constexpr bool operator==(const Color32&) const = default;
};

}  // namespace ondrel::gui
