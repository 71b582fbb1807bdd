#pragma once

// Layout pieces of the Diagnosis page: its cards and its columns.

#include <optional>

#include "ondrel/ecomp/card.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::overview {

// The card every part of the page sits in: bordered, compact, radius 10.
[[nodiscard]] ecomp::CardOptions page_card(std::optional<float> min_height);

// A column of `width` beside its neighbours in a row, offered `height`, laid
// out top-down; it keeps its width even when its content is narrower.
void show_column(gui::Ui& row, float width, float height, gui::FunctionRef<void(gui::Ui&)> body);

}  // namespace ondrel::overview
