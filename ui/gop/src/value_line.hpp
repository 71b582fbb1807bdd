#pragma once

#include <string_view>

#include "ondrel/gui/ui.hpp"

namespace ondrel::gop {

// A key/value row whose value is one 12-point monospace line at the right
// edge, cut with "…" where it does not fit beside the label.
void show_value_line_row(gui::Ui& ui, std::string_view label, std::string_view value, bool divider);

}  // namespace ondrel::gop
