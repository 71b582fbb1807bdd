#pragma once

#include <string_view>

#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::ecomp {

// Row height: 30 at comfortable density, 26 at compact.
[[nodiscard]] float key_value_row_height(bool comfortable);

// A property row: the label at the left, the value ending at the right edge,
// and a faint line under it with `divider`.
gui::Response show_key_value_row(gui::Ui& ui, std::string_view label, std::string_view value,
                                 bool monospace, bool divider);
// The same with the value side drawn by `value` in a right-to-left region.
gui::Response show_key_value_row_with(gui::Ui& ui, std::string_view label, bool divider,
                                      gui::FunctionRef<void(gui::Ui&)> value);

}  // namespace ondrel::ecomp
