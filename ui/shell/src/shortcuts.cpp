/*
 * Turns key chords into the actions the menus send, appended to the frame's list, and stays silent
 * while a modal or the startup dialog is up.
 */
#include "shortcuts.hpp"

#include <array>
#include <utility>

#include "ondrel/text/white_space.hpp"
#include "ondrel/transaction/probe_form.hpp"

namespace ondrel::shell {

namespace act = application::actions;
using application::Action;
using application::ActiveModal;
using application::AppSnapshot;
using application::ViewState;
using application::WorkspaceTab;

void handle_shortcuts(gui::Context& ctx, const AppSnapshot& snapshot, const ViewState& draft,
                      std::vector<Action>& actions) {
    if (draft.active_modal != ActiveModal::None || draft.show_startup) return;
    constexpr gui::Modifiers ctrl{false, true, false, false};
    constexpr gui::Modifiers ctrl_shift{false, true, true, false};
    gui::InputFrame& input = ctx.input();
    if (input.consume_key(ctrl, gui::Key::O)) actions.emplace_back(act::OpenCaptureDialog{});
    // The key is consumed last in the condition, so when no probe can start Ctrl+Enter is left in
    // the input for others.
    if (!snapshot.probe_running && !text::trim(draft.probe_url).empty() &&
        input.consume_key(ctrl, gui::Key::Enter)) {
        actions.emplace_back(act::StartProbe{transaction::build_probe_config(draft)});
    }
    if (input.consume_key(ctrl_shift, gui::Key::C)) {
        actions.emplace_back(act::CopyDiagnosticSummary{});
    }
    // The number chords below need a window without a focused widget; the chords above work even
    // while a text field has focus.
    if (!ctx.focused().is_none()) return;
    constexpr std::array<std::pair<gui::Key, WorkspaceTab>, 4> tabs{
        {{gui::Key::Num1, WorkspaceTab::Wall},
         {gui::Key::Num2, WorkspaceTab::Overview},
         {gui::Key::Num3, WorkspaceTab::Gop},
         {gui::Key::Num4, WorkspaceTab::Wire}}};
    for (const auto& [key, tab] : tabs) {
        if (input.consume_key(ctrl, key)) actions.emplace_back(act::SetTab{tab});
    }
}

}  // namespace ondrel::shell
