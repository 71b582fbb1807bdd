#pragma once

#include <cstdint>
#include <string_view>

#include "ondrel/gui/color.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/painter.hpp"

namespace ondrel::ecomp {

// The file-drop overlay: veil, accent wash and outline over `rect`, and a
// centred card with `hint` unless it is empty.
void paint_drop_overlay(gui::Painter& painter, gui::Rect rect, std::uint8_t corner_radius,
                        bool dark, gui::Color32 accent, std::string_view hint);

// The size of the card `paint_drop_overlay` draws around `hint`: it grows with
// the text, so a caller with a long hint measures it here to shorten it.
[[nodiscard]] gui::Vec2 drop_overlay_card_size(gui::Context& ctx, std::string_view hint);

}  // namespace ondrel::ecomp
