#pragma once

#include "context_state.hpp"

namespace ondrel::gui {

// Turns the shape log of the rendered pass into ImGui draw lists, layer by
// layer, each followed by the ImGui widgets of that layer.
void build_draw_data(Context::State& s);

}  // namespace ondrel::gui
