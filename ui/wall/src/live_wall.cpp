#include "ondrel/wall/live_wall.hpp"

#include "ondrel/wall/wall_dock.hpp"

namespace ondrel::wall {

// Stands in for the split until it is built: the dock only.
void show_live_wall_split(gui::Ui& ui, const application::AppSnapshot& snapshot,
                          application::ViewState& draft,
                          std::vector<application::Action>& actions) {
    show_wall_dock(ui, snapshot, draft, actions);
}

}  // namespace ondrel::wall
