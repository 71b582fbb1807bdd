#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ondrel/transaction/probe_form.hpp"
#include "shell_fixture.hpp"
#include "shortcuts.hpp"

namespace ondrel::shell::testing {
namespace {

namespace act = application::actions;
using application::ActiveModal;
using application::WorkspaceTab;

constexpr gui::Modifiers kCtrl{false, true, false, false};
constexpr gui::Modifiers kCtrlShift{false, true, true, false};

// Every shortcut against the general condition (no dialog), the focus rule of
// the tab keys and the probe rule of Ctrl+Enter; a match takes the key out of
// the frame's input, anything else leaves it to the widgets.
TEST(Shortcuts, MatchAppendsAndConsumesOtherwiseTheKeyStays) {
    enum class Given { Nothing, Focus, Probing, BlankUrl, Preferences, About, Compare, Startup };
    struct Case {
        std::string_view name;
        gui::Key key;
        gui::Modifiers mods;
        Given given;
        std::vector<Action> expected;
    };
    const auto probe = [] {
        application::ViewState v = application::initial_view_state(settings::Settings{}, true);
        v.probe_url = "rtsp://cam/live";
        return act::StartProbe{transaction::build_probe_config(v)};
    };
    using K = gui::Key;
    const Case cases[] = {
        {"ctrl+o", K::O, kCtrl, Given::Nothing, {act::OpenCaptureDialog{}}},
        {"ctrl+o, a field focused", K::O, kCtrl, Given::Focus, {act::OpenCaptureDialog{}}},
        {"ctrl+shift+c", K::C, kCtrlShift, Given::Nothing, {act::CopyDiagnosticSummary{}}},
        {"ctrl+c is the field's copy", K::C, kCtrl, Given::Nothing, {}},
        {"ctrl+1", K::Num1, kCtrl, Given::Nothing, {act::SetTab{WorkspaceTab::Wall}}},
        {"ctrl+3", K::Num3, kCtrl, Given::Nothing, {act::SetTab{WorkspaceTab::Gop}}},
        {"ctrl+2, a field focused", K::Num2, kCtrl, Given::Focus, {}},
        {"2 alone", K::Num2, {}, Given::Nothing, {}},
        {"ctrl+enter", K::Enter, kCtrl, Given::Nothing, {probe()}},
        {"ctrl+enter, a field focused", K::Enter, kCtrl, Given::Focus, {probe()}},
        {"ctrl+enter, probing", K::Enter, kCtrl, Given::Probing, {}},
        {"ctrl+enter, blank URL", K::Enter, kCtrl, Given::BlankUrl, {}},
        {"ctrl+o, preferences open", K::O, kCtrl, Given::Preferences, {}},
        {"ctrl+shift+c, about open", K::C, kCtrlShift, Given::About, {}},
        {"ctrl+enter, compare open", K::Enter, kCtrl, Given::Compare, {}},
        {"ctrl+1, startup dialog", K::Num1, kCtrl, Given::Startup, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixture f;
        f.draft.show_startup = c.given == Given::Startup;
        f.draft.probe_url = c.given == Given::BlankUrl ? " \t " : "rtsp://cam/live";
        f.probe_running = c.given == Given::Probing;
        if (c.given == Given::Preferences) f.draft.active_modal = ActiveModal::Settings;
        if (c.given == Given::About) f.draft.active_modal = ActiveModal::About;
        if (c.given == Given::Compare) f.draft.active_modal = ActiveModal::Compare;
        f.h.key(c.key, c.mods);
        std::vector<Action> actions;
        bool left_in_input = false;
        f.h.frame([&](gui::Ui& ui) {
            if (c.given == Given::Focus) ui.ctx().request_focus(gui::Id::from_text("a-field"));
            handle_shortcuts(ui.ctx(), f.snapshot(), f.draft, actions);
            left_in_input = ui.ctx().input().key_pressed(c.key);
        });
        EXPECT_EQ(actions, c.expected);
        EXPECT_EQ(left_in_input, c.expected.empty());
    }
}

// With the URL field focused the tab keys stay with the field, the file
// dialog still opens.
TEST(Shortcuts, FocusedUrlFieldKeepsTabKeysButNotCtrlO) {
    ShellFixture f;
    f.draft.show_startup = false;
    f.tab = WorkspaceTab::Overview;
    f.frames(2);
    f.click("rtsp://user:pass@192.168.1.100:554/stream");
    ASSERT_FALSE(f.h.ctx.focused().is_none());
    f.h.key(gui::Key::Num2, kCtrl);
    f.frame();
    EXPECT_TRUE(f.actions.empty());
    f.h.key(gui::Key::O, kCtrl);
    f.frame();
    EXPECT_EQ(f.actions, std::vector<Action>{act::OpenCaptureDialog{}});
}

}  // namespace
}  // namespace ondrel::shell::testing
