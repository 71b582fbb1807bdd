#pragma once

#include <cstdint>
#include <optional>

#include "ondrel/gui/color.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/style.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::compare {

// A filled box with a 1-point border drawn inside its edge.
struct BoxLook {
    gui::Color32 fill;
    gui::Color32 border;
    std::uint8_t radius = 8;
    gui::Margin margin;
};

// The box at the cursor around a top-down body with `spacing` between its
// items. With a content size the box is exactly that size plus the margins;
// without, the body takes the width left and the box its height. Returns the
// box's outer rectangle.
gui::Rect show_box(gui::Ui& ui, const BoxLook& look, std::optional<gui::Vec2> content,
                   float spacing, gui::FunctionRef<void(gui::Ui&)> body);

// The 3.5-point colour bar over a box's left edge, 2 in from top and bottom.
void paint_accent_bar(gui::Ui& ui, gui::Rect box, gui::Color32 colour);

}  // namespace ondrel::compare
