#pragma once

#include "ondrel/gui/color.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/style.hpp"

namespace ondrel::ecomp {

// Fills a rounded rectangle with a vertical gradient from `top` to `bottom`,
// as one mesh that follows the corners; equal colours give one plain rounded
// rectangle, and a rectangle 0.5 or less wide or high gives nothing.
void paint_gradient_rect(gui::Painter& painter, gui::Rect rect, gui::CornerRadius radius,
                         gui::Color32 top, gui::Color32 bottom);

}  // namespace ondrel::ecomp
