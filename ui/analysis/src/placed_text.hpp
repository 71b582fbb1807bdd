#pragma once

#include <string_view>

#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/painter.hpp"

namespace ondrel::analysis {

// Paints `text` anchored at `pos` as Painter::text does, moved sideways to
// stay between the left and right edges of `bounds`, and cut with "…" only
// when it is wider than them. Returns where it was painted.
gui::Rect paint_text_within(gui::Painter& painter, gui::Vec2 pos, gui::Align2 anchor,
                            std::string_view text, const gui::FontId& font, gui::Color32 colour,
                            gui::Rect bounds);

}  // namespace ondrel::analysis
