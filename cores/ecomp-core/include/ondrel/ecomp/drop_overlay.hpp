#pragma once

#include <cstdint>
#include <string_view>

#include "ondrel/gui/color.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/painter.hpp"

namespace ondrel::ecomp {

// The file-drop overlay: veil, accent wash and outline over `rect`, and a
// centred card with `hint` unless it is empty.
void paint_drop_overlay(gui::Painter& painter, gui::Rect rect, std::uint8_t corner_radius,
                        bool dark, gui::Color32 accent, std::string_view hint);

}  // namespace ondrel::ecomp
