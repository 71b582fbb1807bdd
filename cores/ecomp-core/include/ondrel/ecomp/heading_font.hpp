#pragma once

#include "ondrel/gui/style.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// A font of `size` in the family of the Ui's heading text style, else of its
// body style, else proportional; the style's font override wins.
[[nodiscard]] gui::FontId heading_font_id(const gui::Ui& ui, float size);

}  // namespace ondrel::ecomp
