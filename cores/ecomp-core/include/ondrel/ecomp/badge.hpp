#pragma once

#include "ondrel/ecomp/controls.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// A small pill with the text in the tone's colour on a faint wash of it. It
// only senses hovering.
gui::Response show_badge(gui::Ui& ui, const BadgeOptions& options);

}  // namespace ondrel::ecomp
