#pragma once

#include <string_view>

#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// A small text box just below `anchor`, on the tooltip layer, for this frame.
void show_tooltip(gui::Ui& ui, gui::Id id, gui::Rect anchor, std::string_view text);

}  // namespace ondrel::ecomp
