#pragma once

#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::shell {

// The product's mark, drawn from shapes on a 64-unit grid so it stays sharp at
// any size: a dark tile, a thin border, a baseline, a trace and a dot. Grid
// positions follow the rectangle's width and height; line widths, the corner
// radius and the dot follow its width only.
void paint_brand_mark(gui::Ui& ui, gui::Rect rect);

// The 28 × 26 brand widget at the left of the title bar, with the product
// name as its tooltip.
gui::Response show_brand_label(gui::Ui& ui);

}  // namespace ondrel::shell
