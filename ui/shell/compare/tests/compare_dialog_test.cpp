// The dialog in the whole window, drawn by the real application over the
// headless harness: the four states of what is pinned and loaded, the
// footer's order of actions, Swap, Escape and the clipboard.
#include <unistd.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "../../../../app/cameras/tests/fakes.hpp"
#include "compare_texts.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/i18n/product_catalog.hpp"
#include "ondrel/model/summaries.hpp"
#include "ondrel/rtsp_testing/gstreamer_server.hpp"
#include "ondrel/shell/main_window.hpp"
#include "ondrel/test_support/frames_until.hpp"
#include "ondrel/test_support/gui_harness.hpp"

namespace ondrel::compare {
namespace {

namespace fs = std::filesystem;
namespace act = application::actions;
using application::Action;
using application::ActiveModal;

// Runs the real application over a headless harness and checks what the compare dialog shows,
// which actions it hands back and how it closes. A test gives input to the harness, then runs a
// frame; that pass calls app->update, whose draw callback keeps the window's actions in drawn, and
// the app applies them after drawing. Texts, rectangles and enabled states are read back from the
// accessibility log. Because an action runs after its pass was drawn, a test needs a further frame
// before it looks for the changed dialog. Tests that loop over cases call SetUp and TearDown
// themselves to give each case a fresh app.
class CompareDialog : public ::testing::Test {
  public:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name and the process id together keep tests running in parallel out of each
        // other's settings file.
        dir = fs::temp_directory_path() /
              (std::string("ondrel-compare-") + info->name() + "-" + std::to_string(::getpid()));
        // A case loop calls SetUp again under the same name and process id, so settings left by
        // the app before it must go first.
        fs::remove_all(dir);
        fs::create_directories(dir);
        h.screen = {1380.0F, 860.0F};
        // On a repeated SetUp the fixture's earlier app is still alive; it is destroyed here
        // before its successor is created.
        app.reset();
        application::AppServices services;
        services.settings_store = settings::SettingsStore(dir / "settings.json");
        // The fake ignores the change callback it is given, so the tests do not depend on cameras
        // attached to the machine.
        services.camera_monitor = [](std::function<void()>) {
            return std::make_unique<cameras::FakeMonitor>();
        };
        app = application::create_app(
            h.ctx, std::nullopt,
            [this](gui::Ui& ui, const application::AppSnapshot& s, application::ViewState& d) {
                // The actions are both kept and returned: a test can compare what the window asked
                // for with what the app then did. Each pass overwrites the last one's list.
                drawn = shell::show_main_window(ui, s, d);
                return drawn;
            },
            textures, std::move(services));
        frame();
    }
    void TearDown() override {
        // The app goes before the directory that holds its settings file.
        app.reset();
        fs::remove_all(dir);
    }

    gui::FrameOutput frame() {
        return h.frame([this](gui::Ui& ui) { app->update(ui); });
    }
    // The dialog measures itself and takes a new height over a few frames.
    void settle() {
        // A click aimed at a rectangle from before the height changed could miss, so tests settle
        // before they read positions.
        for (int i = 0; i < 3; ++i) frame();
    }
    void open_dialog() {
        // Behind the dialog, a tab without buttons of the dialog's names (the
        // empty wall has an Open PCAP of its own).
        app->active_tab = application::WorkspaceTab::Overview;
        // Sets the modal directly, without the menu; OpensFromTheStreamMenu covers that way in.
        app->view.active_modal = ActiveModal::Compare;
        settle();
    }
    // The example brings a baseline as well as a session, so tests that call this can use Clear,
    // Copy and Swap without pinning anything. A failed ASSERT in here leaves this helper, not the
    // calling test.
    void load_example() {
        ASSERT_TRUE(app->dispatch_action(act::LoadExampleTrace{}, h.ctx) == false);
        frame();
    }

    // Adds up to 90: a widget whose top edge is at 90 or lower counts as below the toolbar.
    static constexpr float kToolbarBottom = 44.0F + 46.0F;

    const gui::AccessNode* find(std::string_view label) const {
        const auto& log = h.ctx.accessibility();
        const gui::AccessNode* found = nullptr;
        for (const gui::AccessNode& n : log.nodes()) {
            // There is no early exit, so the last node with the label wins. With two widgets named
            // Close this gives the footer's, since the header's comes earlier in the log.
            if (log.text(n.label) == label) found = &n;
        }
        return found;
    }
    // Frames until the running probe has ended, for at least a minute.
    ::testing::AssertionResult probe_done() {
        // The job is expected to leave app->probe_job while frames run, so the wait has to keep
        // drawing instead of just sleeping.
        return gui::testing::frames_until(
            [this] { (void)frame(); }, [this] { return !app->probe_job; },
            gui::testing::FrameBudget::lasting(std::chrono::seconds(60),
                                               std::chrono::milliseconds(2)),
            "the end of the probe");
    }
    // Stops at the earliest match, the opposite of find; it is the way to reach the header's
    // Close.
    const gui::AccessNode* first(std::string_view label) const {
        const auto& log = h.ctx.accessibility();
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) == label) return &n;
        }
        return nullptr;
    }
    bool shown(std::string_view label) const { return find(label) != nullptr; }
    // Shown anywhere but the title bar and the toolbar, which have an Open
    // PCAP button of their own.
    bool shown_below_toolbar(std::string_view label) const {
        const auto& log = h.ctx.accessibility();
        for (const gui::AccessNode& n : log.nodes()) {
            // Every node with the label is tried, because find would return one of them and that
            // one might be the toolbar's.
            if (log.text(n.label) == label && n.rect.min.y >= kToolbarBottom) return true;
        }
        return false;
    }
    bool enabled(std::string_view label) const {
        const gui::AccessNode* n = find(label);
        // False for a missing widget as well as a disabled one, so a test that expects false
        // should also check shown.
        return n != nullptr && n->enabled;
    }
    gui::Vec2 centre_of(std::string_view label) const {
        const gui::AccessNode* n = find(label);
        // EXPECT rather than ASSERT, as ASSERT cannot be used in a function that returns a value.
        // When the widget is missing the failure is recorded and the caller goes on with a default
        // point.
        EXPECT_NE(n, nullptr) << "no widget named " << label;
        return n != nullptr ? n->rect.center() : gui::Vec2{};
    }
    gui::FrameOutput click(std::string_view label) {
        // The click waits in the harness until the frame that follows; that frame's output is
        // returned, so a caller can read the copied text, and drawn holds the actions of the same
        // pass.
        h.click(centre_of(label));
        return frame();
    }

    fs::path dir;
    gui::testing::Harness h;
    cameras::FakeTextureStore textures;
    // Declared after h and textures, which create_app is given, so it is destroyed before them.
    std::unique_ptr<application::DiagnosticsApp> app;
    std::vector<Action> drawn;  // the window's actions in the last pass
};

TEST_F(CompareDialog, FourStatesOfPinnedAndLoaded) {
    const model::StreamSession example = diagnosis::build_example_session();
    const model::StreamSession sample = diagnosis::build_sample_baseline();
    // Each row puts a fresh app into one state and lists the texts that must and must not appear.
    // Read together, the rows say that Pin needs a loaded session and Swap needs a session and a
    // baseline.
    const struct {
        const char* name;
        std::function<void(application::DiagnosticsApp&)> state;
        std::vector<std::string_view> present;
        std::vector<std::string_view> absent;
        bool pin_enabled;
        bool swap_enabled;
    } cases[] = {
        {"nothing pinned or loaded",
         [](application::DiagnosticsApp&) {},
         {"No baseline pinned yet", "Click Pin Baseline A below or in Stream menu", "READY",
          "Live Camera Monitor", "No Stream Probe Loaded Yet",
          "Pin a baseline stream to unlock side-by-side A/B analysis", "Pin Reference Stream A",
          "Probe Target Stream B", "Open PCAP", "Load Example Trace", "Close"},
         {"Clear Baseline", "Copy A/B Diff", "RTP LOSS"},
         false,
         false},
        {"loaded, nothing pinned",
         [&](application::DiagnosticsApp& a) { a.apply_session(example); },
         {"No baseline pinned yet", "Pin Reference Stream A", "Close",
          model::display_text(diagnosis::diagnose_session(example).boundary)},
         {"READY", "Open PCAP", "Load Example Trace", "Clear Baseline", "Copy A/B Diff",
          "RTP LOSS"},
         true,
         false},
        {"pinned and loaded",
         [&](application::DiagnosticsApp& a) {
             // The state is put together by hand instead of through actions. The baseline is the
             // first argument of compare_with_baseline, so the sample is A and the example is B.
             a.apply_session(example);
             a.baseline = sample;
             a.comparison = diagnosis::compare_with_baseline(sample, example);
         },
         {"RTP LOSS", "PEAK JITTER", "FIRST IDR", "CORRUPTED", "Clear Baseline", "Copy A/B Diff",
          "Close", model::display_text(diagnosis::diagnose_session(sample).boundary)},
         {"No baseline pinned yet", "Pin Reference Stream A", "Open PCAP", "READY"},
         true,
         true},
        {"pinned, no comparison, nothing loaded",
         [&](application::DiagnosticsApp& a) {
             // A baseline alone is enough for Clear Baseline, while Copy A/B Diff and the KPI
             // cards need a comparison; that is why this row lists the first as present and the
             // others as absent.
             a.baseline = sample;
             a.comparison.reset();
         },
         {"Pin Reference Stream A", "Open PCAP", "Load Example Trace", "Clear Baseline", "READY",
          "Close"},
         {"No baseline pinned yet", "Copy A/B Diff", "RTP LOSS"},
         false,
         false},
    };
    for (const auto& c : cases) {
        // Pairs with the TearDown at the end of the loop body. After the last case the fixture's
        // own TearDown finds no app and no directory, and does nothing.
        SetUp();
        c.state(*app);
        open_dialog();
        EXPECT_TRUE(shown("Side-by-Side A/B Stream Comparison")) << c.name;
        for (const std::string_view label : c.present) {
            EXPECT_TRUE(shown(label)) << c.name << ": " << label;
        }
        for (const std::string_view label : c.absent) {
            // Presence is checked in the whole window but absence only below the toolbar, whose
            // own Open PCAP would otherwise fail the rows that rule it out.
            EXPECT_FALSE(shown_below_toolbar(label)) << c.name << ": " << label;
        }
        EXPECT_TRUE(shown("Pin Baseline A")) << c.name;
        // The shown check before this one matters: enabled is also false for a button that is not
        // there.
        EXPECT_EQ(enabled("Pin Baseline A"), c.pin_enabled) << c.name;
        EXPECT_TRUE(shown("Swap A / B")) << c.name;
        EXPECT_EQ(enabled("Swap A / B"), c.swap_enabled) << c.name;
        // Drawing the dialog without input must not ask for anything.
        EXPECT_TRUE(drawn.empty()) << c.name;
        TearDown();
    }
}

TEST_F(CompareDialog, OpensFromTheStreamMenu) {
    app->view.show_startup = false;  // a start without a source greets first
    frame();
    h.click(centre_of("Stream"));
    // These frames let the menu open, so that its entry has a rectangle in the log before click
    // looks it up.
    frame();
    frame();
    click("A/B Baseline Compare...");
    frame();
    EXPECT_EQ(app->view.active_modal, ActiveModal::Compare);
    EXPECT_TRUE(shown("Side-by-Side A/B Stream Comparison"));
    EXPECT_TRUE(shown("Precision telemetry diff between Baseline A and Active Session B"));
}

TEST_F(CompareDialog, FooterActionsComeAfterDrawingInPinClearCopyOrder) {
    load_example();
    open_dialog();
    // All three positions are read before any click is given, because the clicks must land in one
    // and the same pass.
    const gui::Vec2 pin = centre_of("Pin Baseline A");
    const gui::Vec2 clear = centre_of("Clear Baseline");
    const gui::Vec2 copy = centre_of("Copy A/B Diff");
    // Three clicks in one pass, given in the opposite order.
    h.click(copy);
    h.click(clear);
    h.click(pin);
    // Built before the frame, since Clear Baseline runs in that frame and takes away the baseline
    // the comparison rests on.
    const std::string markdown =
        format_compare_markdown(i18n::product_catalog(h.ctx), *app->comparison);
    const gui::FrameOutput out = frame();
    // Fatal, because the lines below index drawn up to 2.
    ASSERT_EQ(drawn.size(), 3U);
    EXPECT_TRUE(std::holds_alternative<act::PinBaseline>(drawn[0]));
    EXPECT_TRUE(std::holds_alternative<act::ClearBaseline>(drawn[1]));
    // The copy action carries its finished text, so the clear that comes before it in the list
    // cannot change what reaches the clipboard.
    EXPECT_EQ(drawn[2], Action(act::CopyText{"Copy A/B Diff", markdown}));
    EXPECT_EQ(out.copied_text, markdown);
    // None of them closes the dialog.
    EXPECT_EQ(app->view.active_modal, ActiveModal::Compare);
}

// One session runs through copy, clear, pin and close, so each step starts from the state the step
// before it left; reordering them changes what the later ones check.
TEST_F(CompareDialog, EachFooterClickAloneAndTheClipboard) {
    load_example();
    open_dialog();
    const std::string markdown =
        format_compare_markdown(i18n::product_catalog(h.ctx), *app->comparison);
    // rfind with position 0 can match only at the very start, so this asks whether the text begins
    // with the title and the baseline line.
    EXPECT_EQ(markdown.rfind("# Side-by-Side A/B Stream Comparison\n\n- **Baseline A**: ", 0), 0U);
    const gui::FrameOutput copied = click("Copy A/B Diff");
    EXPECT_EQ(copied.copied_text, markdown);
    ASSERT_TRUE(app->notice);
    EXPECT_EQ(app->notice->title, "Copied to clipboard");
    EXPECT_EQ(app->notice->detail, "Copy A/B Diff");

    (void)click("Clear Baseline");
    EXPECT_EQ(drawn, std::vector<Action>{act::ClearBaseline{}});
    EXPECT_FALSE(app->baseline);
    // Clearing swaps the comparison for the guide, which moves the footer; the next click needs
    // the new positions.
    settle();
    EXPECT_EQ(app->view.active_modal, ActiveModal::Compare);
    EXPECT_TRUE(shown("No baseline pinned yet"));
    EXPECT_FALSE(shown("Clear Baseline"));

    (void)click("Pin Baseline A");
    EXPECT_EQ(drawn, std::vector<Action>{act::PinBaseline{}});
    ASSERT_TRUE(app->baseline);
    settle();
    EXPECT_TRUE(shown("Copy A/B Diff"));
    // Pinning makes the loaded session its own baseline, so A and B are equal and the summary must
    // find no difference.
    EXPECT_TRUE(shown("Active Session B matches Baseline A across all measured metrics"));

    (void)click("Close");
    // Closing goes through the view state, not through an action, so the list stays empty while
    // active_modal changes.
    EXPECT_TRUE(drawn.empty());
    EXPECT_EQ(app->view.active_modal, ActiveModal::None);
}

TEST_F(CompareDialog, SwapShowsTheSessionsExchangedNextFrame) {
    load_example();
    open_dialog();
    // Both names are copied out before the swap, after which the same expressions name the other
    // session.
    const std::string a = model::display_name(app->baseline->source);
    const std::string b = model::display_name(app->session.source);
    // With equal names the swap would not be visible and the checks below would pass without it.
    ASSERT_NE(a, b);
    (void)click("Swap A / B");
    EXPECT_EQ(drawn, std::vector<Action>{act::SwapBaseline{}});
    // The app has already exchanged the sessions in the click's frame, but that frame was drawn
    // before the exchange; the frame below is the one that shows it.
    EXPECT_EQ(model::display_name(app->session.source), a);
    EXPECT_EQ(model::display_name(app->baseline->source), b);
    frame();
    EXPECT_EQ(app->view.active_modal, ActiveModal::Compare);
    // The cards' source titles, in reading order: A then B.
    const gui::AccessNode* left = find(b);
    const gui::AccessNode* right = find(a);
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // b names the new baseline, so it must stand to the left of a.
    EXPECT_LT(left->rect.min.x, right->rect.min.x);
}

TEST_F(CompareDialog, EscapeTheCloseButtonsAndTheScrimCloseWithoutAnAction) {
    const struct {
        const char* name;
        // Takes the fixture as an argument, so the captureless lambdas in the table can reach its
        // harness and helpers.
        std::function<void(CompareDialog&)> dismiss;
    } cases[] = {
        {"Escape", [](CompareDialog& t) { t.h.key(gui::Key::Escape); }},
        // The header's close button is the first widget named Close.
        {"header close", [](CompareDialog& t) { t.h.click(t.first("Close")->rect.center()); }},
        {"footer Close", [](CompareDialog& t) { t.h.click(t.centre_of("Close")); }},
        {"scrim",
         [](CompareDialog& t) {
             // Close to the left edge and halfway down the 860 high screen, outside the dialog.
             t.h.click({12.0F, 430.0F});
         }},
    };
    for (const auto& c : cases) {
        SetUp();
        load_example();
        open_dialog();
        c.dismiss(*this);
        frame();
        EXPECT_TRUE(drawn.empty()) << c.name;
        EXPECT_EQ(app->view.active_modal, ActiveModal::None) << c.name;
        // Closing the dialog must leave the pinned baseline alone.
        EXPECT_TRUE(app->baseline) << c.name;
        // The pass that took the input may still have drawn the dialog, so its absence is checked
        // one frame later.
        frame();
        EXPECT_FALSE(shown("Side-by-Side A/B Stream Comparison")) << c.name;
        TearDown();
    }
}

// A language picked in Preferences turns the kit's texts and the product's
// in the frame after the click, and the dialog opened next is in it too.
TEST_F(CompareDialog, LanguagePickedInPreferencesReachesEveryText) {
    struct Case {
        std::string_view button;
        // a window button, a menu title, the Preferences title, then the dialog's title
        std::array<std::string_view, 4> texts;
    };
    // The rows run in one app without a restart, so each switch starts from the language before
    // it; the last row checks the way back to English.
    const Case cases[] = {
        {"Deutsch", {"Schließen", "Datei", "Einstellungen", "A/B-Streamvergleich nebeneinander"}},
        {"Русский", {"Закрыть", "Файл", "Настройки", "Сравнение потоков A/B бок о бок"}},
        {"日本語", {"閉じる", "ファイル", "環境設定", "A/B ストリーム並列比較"}},
        {"English", {"Close", "File", "Preferences", "Side-by-Side A/B Stream Comparison"}},
    };
    app->view.show_startup = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Preferences has to be opened again for each row, because the row before it ended in the
        // Compare dialog.
        app->view.active_modal = ActiveModal::Settings;
        settle();
        (void)click(c.button);
        frame();
        // The first three texts belong to the window with Preferences open; the fourth is the
        // Compare title, checked once that dialog has replaced it.
        for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(shown(c.texts[i])) << c.texts[i];
        if (c.button != "English") {
            // Guards against a text left over from English. The English row skips this, as these
            // are its own texts.
            EXPECT_FALSE(shown("File"));
            EXPECT_FALSE(shown("Preferences"));
        }
        app->view.active_modal = ActiveModal::Compare;
        settle();
        EXPECT_TRUE(shown(c.texts[3]));
    }
}

TEST_F(CompareDialog, GuideButtonsOpenACaptureOrTheExample) {
    open_dialog();
    (void)click("Load Example Trace");
    EXPECT_EQ(drawn, std::vector<Action>{act::LoadExampleTrace{}});
    frame();
    // The example sets a baseline too, so one click takes the dialog from the guide to the KPI
    // cards without closing it.
    EXPECT_TRUE(app->baseline);
    EXPECT_EQ(app->view.active_modal, ActiveModal::Compare);
    EXPECT_TRUE(shown("RTP LOSS"));
}

// A TCP probe of a camera pinned as A, then a UDP probe of a camera that
// only serves TCP: B's transport fails, and the dialog shows the regressions.
TEST_F(CompareDialog, UdpProbeOfATcpOnlyServerRegressesAgainstAPinnedTcpProbe) {
    rtsp_testing::GStreamerOptions both;
    both.codec = "h264";
    rtsp_testing::GStreamerServer good(both);
    rtsp_testing::GStreamerOptions tcp_only = both;
    tcp_only.tcp_only = true;
    rtsp_testing::GStreamerServer strict(tcp_only);
    // Port 0 means that a server did not start; the test is then skipped, as the machine and not
    // the dialog is at fault.
    if (good.port() == 0 || strict.port() == 0)
        GTEST_SKIP() << "the local RTSP server did not start";

    // Starts a probe and runs frames until it has ended, so the next step sees its result. A
    // failed ASSERT leaves only this lambda.
    const auto probe = [&](const std::string& url, model::Transport transport) {
        probe::ProbeConfig config{url, "user", "pa ss", 4000, 2, transport, {}};
        ASSERT_FALSE(app->dispatch_action(act::StartProbe{config}, h.ctx));
        ASSERT_TRUE(probe_done());
    };
    probe(good.url(), model::Transport::Tcp);
    // Pinned between the two probes, because the second one replaces the loaded session that
    // PinBaseline takes.
    ASSERT_FALSE(app->dispatch_action(act::PinBaseline{}, h.ctx));
    probe(strict.url(), model::Transport::Udp);
    ASSERT_TRUE(app->baseline);
    ASSERT_TRUE(app->comparison);
    // At least one regression is required and no exact number, so the test does not depend on how
    // many rows a failed transport touches.
    EXPECT_GT(app->comparison->regressed, 0U);
    EXPECT_EQ(app->comparison->baseline_title, good.url());
    EXPECT_EQ(app->comparison->active_title, strict.url());

    open_dialog();
    // The badge's number comes from the comparison itself, so the dialog is checked against the
    // same count.
    EXPECT_TRUE(shown(fmt::format("{} REGRESSED", app->comparison->regressed)));
    EXPECT_TRUE(shown(good.url()));
    EXPECT_TRUE(shown(strict.url()));
    EXPECT_TRUE(shown("HEALTHY"));
    EXPECT_TRUE(shown(model::display_text(app->diagnosis.boundary)));
    const std::string markdown =
        format_compare_markdown(i18n::product_catalog(h.ctx), *app->comparison);
    // The row is matched up to A's value and left open after it, since B's verdict depends on how
    // the probe failed.
    EXPECT_NE(markdown.find("| Verdict | Failure Boundary | HEALTHY | "), std::string::npos)
        << markdown;
    // The line break after the last bar ties the word to the Delta column at the end of a row.
    EXPECT_NE(markdown.find("REGRESSED |\n"), std::string::npos) << markdown;
}

}  // namespace
}  // namespace ondrel::compare
