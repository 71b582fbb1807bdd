#pragma once

// Layout helpers the dialog's sections share.

#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/style.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::compare {

// A left-to-right row over the width left and `height`, `gap` between its
// items, each centred vertically in the row.
void show_row(gui::Ui& ui, float gap, float height, gui::FunctionRef<void(gui::Ui&)> body);

// A top-down area of exactly `size` at the cursor.
void show_area(gui::Ui& ui, gui::Vec2 size, gui::FunctionRef<void(gui::Ui&)> body);

// One row of the width left and `height`, items centred vertically: `right`
// is laid out first from the right edge leftwards with `gap` between its
// items, then `left` from the left edge in what it leaves, so a long left
// text is cut before it reaches the right part.
void show_split_row(gui::Ui& ui, float height, float gap, gui::FunctionRef<void(gui::Ui&)> left,
                    gui::FunctionRef<void(gui::Ui&)> right);

}  // namespace ondrel::compare
