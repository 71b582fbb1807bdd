#include "ondrel/empty_state/no_session_empty_state.hpp"

#include "ondrel/i18n/product_catalog.hpp"

namespace ondrel::empty_state {

// Stands in for the card until it is built: its title.
void show_no_session_empty_state(gui::Ui& ui, const application::AppSnapshot&,
                                 application::ViewState&, std::vector<application::Action>&) {
    ui.label("No Stream Probe Loaded Yet");
}

}  // namespace ondrel::empty_state
