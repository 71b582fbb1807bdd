#pragma once

// Drawing pieces the wall's parts share.

#include <string_view>

#include "ondrel/gui/color.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/painter.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::wall {

void paint_viewfinder_marks(gui::Painter& painter, gui::Rect rect, gui::Color32 colour);

// A child laid out in `rect`, top-down unless told otherwise.
[[nodiscard]] gui::Ui child_in(gui::Ui& ui, gui::Rect rect, gui::Layout layout, gui::Id salt);
[[nodiscard]] gui::Ui child_in(gui::Ui& ui, gui::Rect rect, gui::Layout layout,
                               std::string_view salt);

}  // namespace ondrel::wall
