#include "ondrel/wall/wall_dock.hpp"

namespace ondrel::wall {

// Stands in for the dock until it is built: nothing.
void show_wall_dock(gui::Ui&, const application::AppSnapshot&, application::ViewState&,
                    std::vector<application::Action>&) {}

}  // namespace ondrel::wall
