#pragma once

#include <cstdint>
#include <string_view>

namespace ondrel::ecomp {

// Colour role of badges, dots, progress bars and notices; each widget maps it
// to theme colours itself. `None` marks an optional tone that is not set.
enum class Tone : std::uint8_t {
    Neutral = 0,
    Accent = 1,
    Success = 2,
    Warning = 3,
    Danger = 4,
    None = 5,
};

// Size class of the kit controls; Auto follows the theme's density.
enum class ControlSize : std::uint8_t { Auto = 0, Small = 1, Medium = 2, Large = 3 };

// Points.
struct ControlMetrics {
    float height = 0.0F;
    float font_size = 0.0F;
    float icon_size = 0.0F;
    float padding_x = 0.0F;
    std::uint8_t corner_radius = 0;  // the same on every corner
    bool operator==(const ControlMetrics&) const = default;
};

// The metrics of a size class; `comfortable` is the theme's density flag and
// only matters for Auto (compact Auto is Small with a 14.5 icon).
[[nodiscard]] ControlMetrics control_metrics(ControlSize size, bool comfortable);

// One pill badge: the text in the tone's colour.
struct BadgeOptions {
    std::string_view text;
    Tone tone = Tone::Neutral;
};

}  // namespace ondrel::ecomp
