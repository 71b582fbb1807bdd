/*
 * Converts colours between straight and premultiplied alpha and scales premultiplied ones, one
 * 8-bit channel at a time.
 */
#include "ondrel/gui/color.hpp"

#include <algorithm>
#include <cmath>

namespace ondrel::gui {

namespace {

std::uint8_t to_byte(float v) {
    // The clamp comes before the cast, since converting an out-of-range float to an integer is
    // undefined.
    return static_cast<std::uint8_t>(std::clamp(std::trunc(v + 0.5F), 0.0F, 255.0F));
}

}  // namespace

Color32 Color32::from_rgba_unmultiplied(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                        std::uint8_t a) {
    if (a == 255) return {r, g, b, 255};
    if (a == 0) return transparent();
    const float f = static_cast<float>(a) / 255.0F;
    // Red 200 at alpha 128 gives 100.39, stored as 100.
    return {to_byte(static_cast<float>(r) * f), to_byte(static_cast<float>(g) * f),
            to_byte(static_cast<float>(b) * f), a};
}

Color32 Color32::gamma_multiply(float factor) const {
    return {to_byte(static_cast<float>(r) * factor), to_byte(static_cast<float>(g) * factor),
            to_byte(static_cast<float>(b) * factor), to_byte(static_cast<float>(a) * factor)};
}

Color32 Color32::to_unmultiplied() const {
    // Zero alpha would divide by zero below.
    if (a == 255 || a == 0) return {r, g, b, a};
    const float f = 255.0F / static_cast<float>(a);
    // Rounding is not undone: 100 at alpha 128 gives 199, not 200.
    return {to_byte(static_cast<float>(r) * f), to_byte(static_cast<float>(g) * f),
            to_byte(static_cast<float>(b) * f), a};
}

}  // namespace ondrel::gui
