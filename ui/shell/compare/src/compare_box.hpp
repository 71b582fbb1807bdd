#pragma once

#include "ondrel/gui/color.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::compare {

// The 3.5-point colour bar over a box's left edge, 2 in from top and bottom.
void paint_accent_bar(gui::Ui& ui, gui::Rect box, gui::Color32 colour);

}  // namespace ondrel::compare
