#pragma once

#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/ecomp/controls.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/gui/style.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/settings/settings.hpp"

namespace ondrel::shell {

// The kit's dark or light set with the product's fourteen colours, always
// comfortable. System follows the desktop's report, dark without one.
[[nodiscard]] ecomp::ThemeTokens product_tokens(settings::ThemePreference preference,
                                                gui::Theme system);

// The status bar's colour: the notice's kind plus one (Info Accent, Success
// Success, Warning Warning, Error Danger), else Accent while a probe runs,
// else Neutral.
[[nodiscard]] ecomp::Tone status_bar_tone(const application::AppSnapshot& snapshot);

// The whole window for one pass, top to bottom: title bar with the menus,
// toolbar, status bar, central area, the open modal, the drop overlay, the
// resize edges and the outline. Returns the actions in the order they were
// appended; Quit from the close button comes right after the menus' actions.
[[nodiscard]] std::vector<application::Action> show_main_window(
    gui::Ui& root, const application::AppSnapshot& snapshot, application::ViewState& draft);

}  // namespace ondrel::shell
