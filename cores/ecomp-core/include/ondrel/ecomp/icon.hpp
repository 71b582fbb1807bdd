#pragma once

#include <cstdint>

#include "ondrel/gui/color.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/painter.hpp"

namespace ondrel::ecomp {

// The number of a kit icon; ICON_NONE and above name no icon.
using IconId = std::uint8_t;
inline constexpr IconId ICON_NONE = 230;

// Draws the icon into the square of side min(width, height) centred in `rect`,
// on a 20-unit grid, in one colour. True when drawn, and also when the square
// is empty or not finite (nothing is drawn then); false for an unknown id.
bool paint_icon(IconId icon, gui::Painter& painter, gui::Rect rect, gui::Color32 colour);

}  // namespace ondrel::ecomp
