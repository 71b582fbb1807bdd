#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>

#include "ondrel/gui/shape.hpp"
#include "shell_fixture.hpp"

namespace ondrel::shell::testing {
namespace {

namespace act = application::actions;
using application::ActiveModal;
using application::WorkspaceTab;

constexpr gui::Modifiers kCtrl{false, true, false, false};
constexpr gui::Modifiers kCtrlShift{false, true, true, false};

TEST(MainWindow, ShortcutsActOnlyWithoutADialog) {
    struct Case {
        std::string_view name;
        gui::Key key;
        gui::Modifiers mods;
        std::function<void(ShellFixture&)> setup;
        std::vector<Action> expected;
    };
    const auto none = [](ShellFixture&) {};
    const Case cases[] = {
        {"ctrl+o", gui::Key::O, kCtrl, none, {act::OpenCaptureDialog{}}},
        {"ctrl+shift+c", gui::Key::C, kCtrlShift, none, {act::CopyDiagnosticSummary{}}},
        {"ctrl+2", gui::Key::Num2, kCtrl, none, {act::SetTab{WorkspaceTab::Overview}}},
        {"ctrl+4", gui::Key::Num4, kCtrl, none, {act::SetTab{WorkspaceTab::Wire}}},
        {"ctrl+enter, empty URL", gui::Key::Enter, kCtrl, none, {}},
        {"ctrl+enter, blank URL",
         gui::Key::Enter,
         kCtrl,
         [](ShellFixture& f) { f.draft.probe_url = "   "; },
         {}},
        {"ctrl+enter, probing",
         gui::Key::Enter,
         kCtrl,
         [](ShellFixture& f) {
             f.draft.probe_url = "rtsp://cam/";
             f.probe_running = true;
         },
         {}},
        {"ctrl+o, preferences open",
         gui::Key::O,
         kCtrl,
         [](ShellFixture& f) { f.draft.active_modal = ActiveModal::Settings; },
         {}},
        {"ctrl+o, startup dialog",
         gui::Key::O,
         kCtrl,
         [](ShellFixture& f) { f.draft.show_startup = true; },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixture f;
        f.draft.show_startup = false;
        c.setup(f);
        f.frames(2);
        f.h.key(c.key, c.mods);
        f.frame();
        EXPECT_EQ(f.actions, c.expected);
    }
}

TEST(MainWindow, CtrlEnterProbesTheDraftForm) {
    ShellFixture f;
    f.draft.show_startup = false;
    f.draft.probe_url = " rtsp://cam/live ";
    f.frames(2);
    f.h.key(gui::Key::Enter, kCtrl);
    f.frame();
    ASSERT_EQ(f.actions.size(), 1U);
    EXPECT_EQ(std::get<act::StartProbe>(f.actions[0]).config.url, "rtsp://cam/live");
}

bool overlay_shown(const ShellFixture& f) {
    const gui::ShapeLog& log = f.h.ctx.shape_log();
    for (const auto& layer : log.layers()) {
        if (layer.layer.id == gui::Id::from_text("ondrel-drop-overlay") && !layer.shapes.empty()) {
            return true;
        }
    }
    return false;
}

TEST(MainWindow, DropOverlayShowsTheHoveredFileUnlessADialogIsOpen) {
    struct Case {
        std::optional<std::string> hovered;
        ActiveModal modal;
        bool startup;
        bool shown;
    };
    for (const Case& c : {Case{std::nullopt, ActiveModal::None, false, false},
                          Case{"cam.pcap", ActiveModal::None, false, true},
                          Case{"cam.pcap", ActiveModal::None, true, true},
                          Case{"cam.pcap", ActiveModal::Settings, false, false}}) {
        ShellFixture f;
        f.hovered = c.hovered;
        f.draft.active_modal = c.modal;
        f.draft.show_startup = c.startup;
        f.frames(2);
        EXPECT_EQ(overlay_shown(f), c.shown) << c.hovered.value_or("-");
    }
}

TEST(MainWindow, PaletteReplacesEveryColourOnBothSides) {
    const auto dark = product_tokens(settings::ThemePreference::Dark, gui::Theme::Light);
    const auto light = product_tokens(settings::ThemePreference::Light, gui::Theme::Dark);
    EXPECT_TRUE(dark.dark);
    EXPECT_FALSE(light.dark);
    EXPECT_TRUE(dark.comfortable && light.comfortable);
    EXPECT_EQ(dark.background, gui::Color32::from_hex(0x0D1015));
    EXPECT_EQ(light.background, gui::Color32::from_hex(0xF4F6F9));
    EXPECT_EQ(dark.warning, gui::Color32::from_hex(0xF5B342));
    EXPECT_EQ(light.danger, gui::Color32::from_hex(0xD02638));
    // System follows the desktop; without a light report it is dark.
    EXPECT_EQ(product_tokens(settings::ThemePreference::System, gui::Theme::Dark), dark);
    EXPECT_EQ(product_tokens(settings::ThemePreference::System, gui::Theme::Light), light);
}

}  // namespace
}  // namespace ondrel::shell::testing
