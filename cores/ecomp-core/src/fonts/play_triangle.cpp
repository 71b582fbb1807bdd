#include <array>

#include "ondrel/ecomp/fonts.hpp"

namespace ondrel::ecomp {

namespace {

// Proportions of a media "play" symbol beside Inter's capitals: a little
// shorter than the cap height, with a side bearing on either side.
constexpr float kHeight = 0.58F;
constexpr float kWidth = 0.5F;
constexpr float kBearing = 0.12F;

}  // namespace

float play_triangle_advance(float font_size) {
    return font_size * (kWidth + 2.0F * kBearing);
}

void paint_play_triangle(gui::Painter& painter, float left, gui::Rect row, float font_size,
                         gui::Color32 colour) {
    const float x0 = left + font_size * kBearing;
    const float x1 = x0 + font_size * kWidth;
    const float cy = (row.min.y + row.max.y) * 0.5F;
    const float half = font_size * kHeight * 0.5F;
    const std::array<gui::Vec2, 3> points{{{x0, cy - half}, {x1, cy}, {x0, cy + half}}};
    if (!painter.is_visible(gui::Rect{{x0, cy - half}, {x1, cy + half}})) return;
    painter.path(points, true, colour, {});
}

}  // namespace ondrel::ecomp
