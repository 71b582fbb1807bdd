#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "ondrel/ecomp/card.hpp"
#include "ondrel/gui/color.hpp"
#include "ondrel/gui/function_ref.hpp"
#include "ondrel/gui/geometry.hpp"
#include "ondrel/gui/id.hpp"
#include "ondrel/gui/response.hpp"
#include "ondrel/gui/style.hpp"
#include "ondrel/gui/ui.hpp"

namespace ondrel::wire {

// A filled box with a 1-point outline drawn beneath a top-down body.
struct BoxLook {
    gui::Color32 fill;
    gui::Color32 outline;  // transparent: none
    float radius = 0.0F;
    gui::Margin margin;
};

// The outer size rules: a width (else the available width) and an exact
// height (else as high as the body).
struct BoxSize {
    std::optional<float> width;
    std::optional<float> height;
};

gui::Response show_box(gui::Ui& ui, const BoxLook& look, const BoxSize& size,
                       gui::FunctionRef<void(gui::Ui&)> body);

// A top-down cell of exactly `size` at the cursor.
void show_fixed_cell(gui::Ui& ui, gui::Vec2 size, gui::FunctionRef<void(gui::Ui&)> body);

// The band cards and the packet card: bordered, compact, corner radius 10.
[[nodiscard]] ecomp::CardOptions band_card_options(std::optional<float> min_height);

// A left-to-right row across the available width, one Auto control high,
// its items centred vertically.
void show_control_row(gui::Ui& ui, gui::FunctionRef<void(gui::Ui&)> body);

// Items left to right, `line_height` high and centred on their line; an item
// that would cross the right edge starts the next line. Each item's width is
// the one it took in the previous frame.
void show_wrap_row(gui::Ui& ui, std::string_view id, gui::Vec2 spacing, float line_height,
                   std::size_t count, gui::FunctionRef<void(gui::Ui&, std::size_t)> item);

// A vertical scroll area in the analysis style, at most `max_height` high,
// whose content height is the one measured in the previous frame.
void show_measured_scroll(gui::Ui& ui, std::string_view id, float max_height,
                          gui::FunctionRef<void(gui::Ui&)> content);

}  // namespace ondrel::wire
