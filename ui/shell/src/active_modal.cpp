#include "active_modal.hpp"

namespace ondrel::shell {

using application::Action;
using application::ActiveModal;
using application::AppSnapshot;
using application::ViewState;
using application::WorkspaceTab;

// The dialogs come later; nothing floats above the window yet.
void show_active_modal(gui::Ui&, const AppSnapshot&, ViewState&, std::vector<Action>&) {}

}  // namespace ondrel::shell
