#pragma once

#include <functional>
#include <span>

#include "ondrel/gui/id.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::gop {

// Items left to right, `spacing` apart and centred on their line, on as many
// lines as the available width needs. An item's width is known once it has
// been drawn, so the breaks follow the widths of the previous pass; a pass
// whose widths move a break is drawn again before it is shown.
void show_wrapping_row(gui::Ui& ui, gui::Id id, float spacing,
                       std::span<const std::function<void(gui::Ui&)>> items);

}  // namespace ondrel::gop
