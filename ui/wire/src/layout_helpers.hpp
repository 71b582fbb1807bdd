#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "ondrel/ecomp/card.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::wire {

// A top-down cell of exactly `size` at the cursor.
void show_fixed_cell(gui::Ui& ui, gui::Vec2 size, gui::FunctionRef<void(gui::Ui&)> body);

// The band cards and the packet card: bordered, compact, corner radius 10.
[[nodiscard]] ecomp::CardOptions band_card_options(std::optional<float> min_height);

// A left-to-right row across the available width, one Auto control high,
// its items centred vertically.
void show_control_row(gui::Ui& ui, gui::FunctionRef<void(gui::Ui&)> body);

// The kit's measured scroll area in the analysis style, at most `max_height`
// high.
void show_measured_scroll(gui::Ui& ui, std::string_view id, float max_height,
                          gui::FunctionRef<void(gui::Ui&)> content);

}  // namespace ondrel::wire
