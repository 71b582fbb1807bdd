#pragma once

// One cell of the wall: a saved camera's tile, or an empty slot.

#include <cstddef>
#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/settings/settings.hpp"
#include "wall_geometry.hpp"

namespace ondrel::wall {

// The camera's state, name and transport above its picture (or a placeholder
// saying why there is none) and its buttons below. A click on the picture
// selects the camera and loads it into the probe form.
void show_camera_tile(gui::Ui& ui, const application::AppSnapshot& snapshot,
                      application::ViewState& draft, std::vector<application::Action>& actions,
                      const settings::SavedCamera& camera, CellSize cell);

// The narrowest tile whose button row shows whole, whatever the camera's
// state: the widest of each pair (Watch or Stop, Rec MP4 or Stop Rec).
[[nodiscard]] float camera_tile_min_width(const gui::Ui& ui);

// A cell without a camera; `slot` counts from 1.
void show_empty_wall_slot(gui::Ui& ui, std::size_t slot, CellSize cell);

}  // namespace ondrel::wall
