#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <variant>

#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/export/client_recipes.hpp"
#include "ondrel/gui/shape.hpp"
#include "ondrel/shell/menus.hpp"
#include "ondrel/test_support/drawn_text.hpp"
#include "ondrel/transaction/probe_form.hpp"
#include "shell_fixture.hpp"

namespace ondrel::shell::testing {
namespace {

namespace act = application::actions;
using application::ActiveModal;
using application::WorkspaceTab;

// Each row: the menu, the row, and what one click on it gives.
struct RowCase {
    std::string_view menu;
    std::string_view row;
    std::optional<Action> action;
    std::function<void(const application::ViewState&)> check_draft;
};

TEST(Menus, EveryEnabledRowAppendsItsActionOrEditsTheDraft) {
    using exports::ExportKind;
    const RowCase cases[] = {
        {"File", "Quick Connect...", std::nullopt,
         [](const auto& d) { EXPECT_TRUE(d.show_startup); }},
        {"File", "Open PCAP / Session...", Action{act::OpenCaptureDialog{}}, {}},
        {"File", "Load Example Trace", Action{act::LoadExampleTrace{}}, {}},
        {"File", "Preferences...", std::nullopt,
         [](const auto& d) { EXPECT_EQ(d.active_modal, ActiveModal::Settings); }},
        {"File", "Quit", Action{act::Quit{}}, {}},
        {"Stream", "Scan LAN Cameras", Action{act::ScanLan{}}, {}},
        {"Stream", "A/B Baseline Compare...", std::nullopt,
         [](const auto& d) {
             EXPECT_EQ(d.active_modal, ActiveModal::Compare);
             EXPECT_FALSE(d.show_startup);
         }},
        {"View", "Live Wall", Action{act::SetTab{WorkspaceTab::Wall}}, {}},
        {"View", "Wire & RTP", Action{act::SetTab{WorkspaceTab::Wire}}, {}},
        {"Export", "Copy Diagnostic Summary", Action{act::CopyDiagnosticSummary{}}, {}},
        {"Export", "JSON Telemetry (.json)", Action{act::Export{ExportKind::Json}}, {}},
        {"Export", "PDF Proof Report (.pdf)", Action{act::Export{ExportKind::Pdf}}, {}},
        {"Export", "Interactive HTML (.html)", Action{act::Export{ExportKind::Html}}, {}},
        {"Export", "Markdown Report (.md)", Action{act::Export{ExportKind::Markdown}}, {}},
        {"Export", "Shareable Archive (.odsession)", Action{act::Export{ExportKind::Session}}, {}},
        {"Export", "Raw Annex-B (.h264)", Action{act::Export{ExportKind::AnnexB}}, {}},
        {"Help", "About Ondrel", std::nullopt,
         [](const auto& d) { EXPECT_EQ(d.active_modal, ActiveModal::About); }},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(std::string(c.menu) + " / " + std::string(c.row));
        ShellFixture f;
        f.draft.show_startup = false;
        f.frames(2);
        f.choose(c.menu, c.row);
        if (c.action) {
            EXPECT_EQ(f.actions, std::vector<Action>{*c.action});
        } else {
            EXPECT_TRUE(f.actions.empty());
        }
        if (c.check_draft) c.check_draft(f.draft);
        // Every click closes the dropdown (the wall may show a button of
        // the same name).
        f.frame();
        EXPECT_EQ(f.find(c.row, gui::Role::MenuItem), nullptr);
    }
}

bool enabled(ShellFixture& f, std::string_view menu, std::string_view row) {
    f.frames(2);
    f.click(menu);
    f.frame();
    const gui::AccessNode* n = f.find(row, gui::Role::MenuItem);
    EXPECT_NE(n, nullptr) << row;
    const bool on = n != nullptr && n->enabled;
    f.h.key(gui::Key::Escape);
    f.frames(2);
    return on;
}

TEST(Menus, EnabledRulesFollowTheStateOfThePass) {
    struct Case {
        std::string_view name;
        std::function<void(ShellFixture&)> setup;
        std::string_view menu;
        std::string_view row;
        bool on;
    };
    const Case cases[] = {
        {"empty URL", [](ShellFixture& f) { f.draft.probe_url = ""; }, "Stream", "Run Live Probe",
         false},
        {"blank URL", [](ShellFixture& f) { f.draft.probe_url = "  \t "; }, "Stream",
         "Run Live Probe", false},
        {"URL in blanks", [](ShellFixture& f) { f.draft.probe_url = "  rtsp://cam/  "; }, "Stream",
         "Run Live Probe", true},
        {"probe running",
         [](ShellFixture& f) {
             f.draft.probe_url = "rtsp://cam/";
             f.probe_running = true;
         },
         "Stream", "Run Live Probe", false},
        {"stop while running", [](ShellFixture& f) { f.probe_running = true; }, "Stream",
         "Stop Active Probe", true},
        {"stop when idle", [](ShellFixture&) {}, "Stream", "Stop Active Probe", false},
        {"scan running", [](ShellFixture& f) { f.scanning = true; }, "Stream", "Scan LAN Cameras",
         false},
        {"pin without session", [](ShellFixture&) {}, "Stream", "Pin Current as Baseline A", false},
        {"pin with session",
         [](ShellFixture& f) { f.session = diagnosis::build_example_session(); }, "Stream",
         "Pin Current as Baseline A", true},
        {"clear without baseline", [](ShellFixture&) {}, "Stream", "Clear Baseline A", false},
        {"clear with baseline",
         [](ShellFixture& f) { f.baseline = diagnosis::build_example_session(); }, "Stream",
         "Clear Baseline A", true},
        {"compare without session", [](ShellFixture&) {}, "Stream", "A/B Baseline Compare...",
         true},
        {"export without session", [](ShellFixture&) {}, "Export", "PDF Proof Report (.pdf)", true},
        {"recipes without any", [](ShellFixture&) {}, "Export", "Copy Pipeline Repro Recipes",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellFixture f;
        f.draft.show_startup = false;
        c.setup(f);
        EXPECT_EQ(enabled(f, c.menu, c.row), c.on);
    }
}

TEST(Menus, RunLiveProbeStartsWithTheDraftForm) {
    ShellFixture f;
    f.draft.show_startup = false;
    f.draft.probe_url = "  rtsp://cam.local/stream  ";
    f.draft.probe_username = " admin ";
    f.draft.probe_duration_secs = 0;
    f.frames(2);
    f.choose("Stream", "Run Live Probe");
    ASSERT_EQ(f.actions.size(), 1U);
    const auto* start = std::get_if<act::StartProbe>(&f.actions[0]);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->config, transaction::build_probe_config(f.draft));
    EXPECT_EQ(start->config.url, "rtsp://cam.local/stream");
    EXPECT_EQ(start->config.probe_duration_secs, 1);
}

TEST(Menus, TheCurrentTabIsCheckedAndChoosingItAgainStillSetsIt) {
    ShellFixture f;
    f.draft.show_startup = false;
    f.tab = WorkspaceTab::Gop;
    f.frames(2);
    f.click("View");
    f.frame();
    const gui::AccessNode* gop = f.find("GOP & Codec");
    const gui::AccessNode* wall = f.find("Live Wall");
    ASSERT_NE(gop, nullptr);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(gop->selected, std::optional<bool>(true));
    EXPECT_NE(wall->selected, std::optional<bool>(true));
    f.click("GOP & Codec");
    EXPECT_EQ(f.actions, std::vector<Action>{Action{act::SetTab{WorkspaceTab::Gop}}});
}

TEST(Menus, AnnexBRowNamesTheCodecOfTheSession) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"H265", "Raw Annex-B (.h265)"},
        {"hevc", "Raw Annex-B (.h265)"},
        {"h264", "Raw Annex-B (.h264)"},
        {"", "Raw Annex-B (.h264)"},
        {"MJPEG", "Raw Annex-B (.h264)"}};
    for (const auto& [codec, label] : cases) {
        ShellFixture f;
        f.draft.show_startup = false;
        f.session.video_spec.codec = std::string(codec);
        f.frames(2);
        f.click("Export");
        f.frame();
        EXPECT_NE(f.find(label), nullptr) << codec;
    }
}

TEST(Menus, RecipesAreCopiedAsOneTextBuiltOnClick) {
    ShellFixture f;
    f.draft.show_startup = false;
    f.session = diagnosis::build_example_session();
    f.recipes = exports::build_client_recipes(f.session);
    ASSERT_GE(f.recipes.size(), 2U);
    f.frames(2);
    f.choose("Export", "Copy Pipeline Repro Recipes");
    ASSERT_EQ(f.actions.size(), 1U);
    const auto* copy = std::get_if<act::CopyText>(&f.actions[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->label, "Copy Pipeline Repro Recipes");
    EXPECT_EQ(copy->text, recipes_text(f.recipes));
    const exports::ClientRecipe& first = f.recipes.front();
    EXPECT_EQ(copy->text.substr(0, copy->text.find('\n')),
              "# " + std::string(first.tool) + " \u2014 " + first.title);
    EXPECT_NE(copy->text.back(), '\n');
}

TEST(Menus, RecipesTextJoinsBlocksWithOneEmptyLine) {
    const std::vector<exports::ClientRecipe> two{{"Play", "ffplay x", "", "FFmpeg"},
                                                 {"Probe", "ffprobe x", "", "FFprobe"}};
    EXPECT_EQ(recipes_text(two),
              "# FFmpeg \u2014 Play\nffplay x\n\n# FFprobe \u2014 Probe\nffprobe x");
    EXPECT_EQ(recipes_text({}), "");
}

bool drawn_on_top(const ShellFixture& f, std::string_view text) {
    return gui::testing::drawn_in(f.h.ctx.shape_log(), gui::Order::Foreground, text);
}

// Draws the frames the window would draw on its own, up to `limit`; the
// count drawn.
int frames_on_own(ShellFixture& f, int limit) {
    int drawn = 0;
    const auto& scheduler = f.h.ctx.repaint_scheduler();
    while (drawn < limit && scheduler->take_if_due(gui::RepaintScheduler::Clock::now())) {
        f.frame();
        ++drawn;
    }
    return drawn;
}

// A click on a title with the pointer already resting there: the dropdown
// is on the screen within two frames, the click's and one it asked for,
// however its rows measure, at its first opening and at later ones.
TEST(Menus, AClickedMenuIsDrawnWithinTwoFramesWithoutPointerMotion) {
    const std::pair<std::string_view, std::string_view> menus[] = {
        {"File", "Quick Connect..."},         {"Stream", "Scan LAN Cameras"}, {"View", "Live Wall"},
        {"Export", "JSON Telemetry (.json)"}, {"Help", "About Ondrel"},
    };
    for (const auto& [menu, row] : menus) {
        SCOPED_TRACE(menu);
        ShellFixture f;
        f.draft.show_startup = false;
        f.frames(2);
        const gui::Vec2 title = f.centre_of(menu);
        f.h.move(title);
        f.frame();
        for (int opening = 0; opening < 11; ++opening) {
            SCOPED_TRACE(opening == 0 ? "first opening" : "a later opening");
            ASSERT_LT(frames_on_own(f, 100), 100) << "the window never went idle";
            f.h.press(title);
            f.h.release(title);
            f.frame();
            const bool first = drawn_on_top(f, row);
            EXPECT_TRUE(first || (frames_on_own(f, 1) == 1 && drawn_on_top(f, row)))
                << row << " not drawn within two frames";
            // A second click on the title closes it.
            (void)frames_on_own(f, 100);
            f.h.press(title);
            f.h.release(title);
            f.frame();
            (void)frames_on_own(f, 100);
            EXPECT_FALSE(drawn_on_top(f, row));
        }
    }
}

}  // namespace
}  // namespace ondrel::shell::testing
