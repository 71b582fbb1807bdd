// Each action performed on a fresh application: the state it leaves, the
// notice, the jobs and dialogs it starts and what reaches the settings file.
#include "app_fixture.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/ecomp/catalog.hpp"
#include "ondrel/export/ai_prompt.hpp"

namespace ondrel::application::testing {
namespace {

class Dispatch : public AppFixture {
  protected:
    // Performs the actions in one frame and returns what the frame handed to
    // the window.
    gui::FrameOutput perform_out(std::vector<Action> actions) {
        draw = [&actions](gui::Ui&, const AppSnapshot&, ViewState&) { return std::move(actions); };
        gui::FrameOutput out = frame();
        draw = nullptr;
        return out;
    }
    std::optional<settings::Settings> on_disk() {
        auto loaded = settings::SettingsStore(settings_file()).load();
        if (!loaded) return std::nullopt;
        return *loaded;
    }
    void load_example() { perform({actions::LoadExampleTrace{}}); }
};

void expect_notice(const DiagnosticsApp& app, NoticeKind kind, std::string_view title,
                   std::string_view detail) {
    ASSERT_TRUE(app.notice);
    EXPECT_EQ(app.notice->kind, kind);
    EXPECT_EQ(app.notice->title, title);
    EXPECT_EQ(app.notice->detail, detail);
}

struct Row {
    const char* name;
    std::function<void()> before;  // may be empty
    Action action;
    // The application after the action, the frame's output and the settings
    // read back from the file (none: no file was written).
    std::function<void(DiagnosticsApp&, const gui::FrameOutput&,
                       const std::optional<settings::Settings>&)>
        check;
};

TEST_F(Dispatch, EachActionLeavesItsStateNoticeAndSettings) {
    const std::string kLoadFirst =
        "Run a live probe, open a PCAP, or load the example trace first.";
    const std::vector<Row> rows = {
        {"SetTab",
         {},
         actions::SetTab{WorkspaceTab::Gop},
         [](DiagnosticsApp& a, const gui::FrameOutput&, const auto& disk) {
             EXPECT_EQ(a.active_tab, WorkspaceTab::Gop);
             EXPECT_FALSE(disk);
         }},
        {"SetWallLayout",
         {},
         actions::SetWallLayout{settings::WallLayout::Grid3x3},
         [](DiagnosticsApp& a, const gui::FrameOutput&, const auto& disk) {
             EXPECT_EQ(a.settings.wall_layout, settings::WallLayout::Grid3x3);
             ASSERT_TRUE(disk);
             EXPECT_EQ(disk->wall_layout, settings::WallLayout::Grid3x3);
         }},
        {"SetTheme",
         {},
         actions::SetTheme{settings::ThemePreference::Light},
         [](DiagnosticsApp& a, const gui::FrameOutput&, const auto& disk) {
             EXPECT_EQ(a.settings.theme, settings::ThemePreference::Light);
             ASSERT_TRUE(disk);
             EXPECT_EQ(disk->theme, settings::ThemePreference::Light);
         }},
        {"SetLanguage keeps the code untrimmed",
         {},
         actions::SetLanguage{" de "},
         [this](DiagnosticsApp& a, const gui::FrameOutput&, const auto& disk) {
             EXPECT_EQ(a.settings.language_code, " de ");
             EXPECT_EQ(ecomp::active_language(h->ctx), ecomp::LanguageId::German);
             ASSERT_TRUE(disk);
             EXPECT_EQ(disk->language_code, " de ");
         }},
        {"SavePreferences sanitizes into both forms",
         {},
         actions::SavePreferences{500, 0, probe::UserAgentPreset::LibVlc, model::Transport::Tcp},
         [](DiagnosticsApp& a, const gui::FrameOutput&, const auto& disk) {
             EXPECT_EQ(a.settings.connect_timeout_ms, 1000u);
             EXPECT_EQ(a.settings.probe_duration_secs, 1u);
             EXPECT_EQ(a.view.probe_timeout_ms, 1000u);
             EXPECT_EQ(a.view.pref_timeout_ms, 1000u);
             EXPECT_EQ(a.view.probe_duration_secs, 1u);
             EXPECT_EQ(a.view.pref_duration_secs, 1u);
             EXPECT_EQ(a.view.probe_user_agent, probe::UserAgentPreset::LibVlc);
             EXPECT_EQ(a.view.pref_transport, model::Transport::Tcp);
             expect_notice(a, NoticeKind::Success, "Preferences saved",
                           "Applied to future probes.");
             ASSERT_TRUE(disk);
             EXPECT_EQ(disk->connect_timeout_ms, 1000u);
             EXPECT_EQ(disk->probe_duration_secs, 1u);
             EXPECT_EQ(disk->default_user_agent, probe::UserAgentPreset::LibVlc);
             EXPECT_EQ(disk->default_transport, model::Transport::Tcp);
         }},
        {"DismissNotice", [this] { app->notice = StatusNotice::info("x", "y"); },
         actions::DismissNotice{},
         [](DiagnosticsApp& a, const gui::FrameOutput&, const auto&) { EXPECT_FALSE(a.notice); }},
        {"PinBaseline without a session",
         {},
         actions::PinBaseline{},
         [&](DiagnosticsApp& a, const gui::FrameOutput&, const auto&) {
             expect_notice(a, NoticeKind::Info, "No diagnostic session loaded", kLoadFirst);
             EXPECT_FALSE(a.baseline);
             EXPECT_FALSE(a.baseline_pinned);
         }},
        {"PinBaseline", [this] { load_example(); }, actions::PinBaseline{},
         [](DiagnosticsApp& a, const gui::FrameOutput&, const auto&) {
             ASSERT_TRUE(a.baseline);
             EXPECT_EQ(*a.baseline, a.session);
             EXPECT_TRUE(a.baseline_pinned);
             EXPECT_TRUE(a.comparison);
             ASSERT_TRUE(a.notice);
             EXPECT_EQ(a.notice->title, "Pinned Baseline A");
             EXPECT_EQ(a.notice->kind, NoticeKind::Success);
         }},
        {"CopyDiagnosticSummary without a session",
         {},
         actions::CopyDiagnosticSummary{},
         [&](DiagnosticsApp& a, const gui::FrameOutput& out, const auto&) {
             expect_notice(a, NoticeKind::Info, "No diagnostic session loaded", kLoadFirst);
             EXPECT_EQ(out.copied_text, "");
         }},
        {"CopyDiagnosticSummary", [this] { load_example(); }, actions::CopyDiagnosticSummary{},
         [](DiagnosticsApp& a, const gui::FrameOutput& out, const auto&) {
             EXPECT_EQ(out.copied_text, exports::build_ai_prompt(a.session));
             expect_notice(a, NoticeKind::Success, "Diagnostic summary copied",
                           "Redacted Markdown report copied to clipboard.");
         }},
        {"CopyText",
         {},
         actions::CopyText{"Recipe", "ffplay -rtsp_transport tcp x"},
         [](DiagnosticsApp& a, const gui::FrameOutput& out, const auto&) {
             EXPECT_EQ(out.copied_text, "ffplay -rtsp_transport tcp x");
             expect_notice(a, NoticeKind::Success, "Copied to clipboard", "Recipe");
         }},
        {"Export without a session",
         {},
         actions::Export{exports::ExportKind::Pdf},
         [this](DiagnosticsApp& a, const gui::FrameOutput&, const auto&) {
             expect_notice(a, NoticeKind::Info, "No diagnostic session loaded",
                           "Run a live probe, open a PCAP, or load the example trace before "
                           "exporting.");
             EXPECT_TRUE(chooser->calls().empty());
             EXPECT_FALSE(a.pending_dialog.busy());
         }},
        {"SwapBaseline without a baseline",
         {},
         actions::SwapBaseline{},
         [](DiagnosticsApp& a, const gui::FrameOutput&, const auto&) {
             EXPECT_FALSE(a.baseline);
             EXPECT_EQ(a.session, model::StreamSession::empty());
             EXPECT_FALSE(a.notice);
         }},
        {"SwapBaseline", [this] { load_example(); }, actions::SwapBaseline{},
         [](DiagnosticsApp& a, const gui::FrameOutput&, const auto&) {
             EXPECT_EQ(a.session, diagnosis::build_sample_baseline());
             ASSERT_TRUE(a.baseline);
             EXPECT_EQ(*a.baseline, diagnosis::build_example_session());
             ASSERT_TRUE(a.comparison);
             EXPECT_FALSE(a.baseline_pinned);
         }},
        {"ClearBaseline",
         [this] {
             perform({actions::LoadExampleTrace{}, actions::PinBaseline{}});
         },
         actions::ClearBaseline{},
         [](DiagnosticsApp& a, const gui::FrameOutput&, const auto&) {
             EXPECT_FALSE(a.baseline);
             EXPECT_FALSE(a.comparison);
             EXPECT_FALSE(a.baseline_pinned);
         }},
        {"AddCamera with a blank URL changes nothing, not even the tab",
         [this] { perform({actions::SetTab{WorkspaceTab::Wire}}); },
         actions::AddCamera{AddCameraRequest{.name = "Door",
                                             .url = " \t ",
                                             .username = "",
                                             .password = "",
                                             .vendor = std::nullopt,
                                             .watch = true,
                                             .transport = model::Transport::Tcp}},
         [this](DiagnosticsApp& a, const gui::FrameOutput&, const auto& disk) {
             EXPECT_EQ(a.active_tab, WorkspaceTab::Wire);
             EXPECT_TRUE(a.settings.saved_cameras.empty());
             EXPECT_TRUE(a.view.show_startup);
             EXPECT_TRUE(monitor->started.empty());
             EXPECT_FALSE(disk);
         }},
        {"ScanLan starts one scan and ignores a second while it runs",
         [this] { perform({actions::ScanLan{}}); }, actions::ScanLan{},
         [](DiagnosticsApp& a, const gui::FrameOutput&, const auto&) {
             ASSERT_TRUE(a.scan_job);
             EXPECT_EQ(a.next_request_id, 2u);
             EXPECT_EQ(*a.scan_job, (worker::JobTicket{1, 1}));
             EXPECT_TRUE(a.wall->discovery_running);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(settings_file());
        chooser = std::make_shared<test_support::ScriptedFileChooser>();
        start(Options{.adjust_jobs = [this](worker::WorkerJobs& jobs) {
            // A scan that does not end while the test looks.
            jobs.discover_cameras = [until = release](std::uint64_t) {
                while (!until->load()) std::this_thread::sleep_for(1ms);
                return tl::expected<std::vector<discovery::DiscoveredCamera>, std::string>{};
            };
        }});
        frame();
        if (row.before) row.before();
        fs::remove(settings_file());
        const gui::FrameOutput out = perform_out({row.action});
        row.check(*app, out, on_disk());
    }
}

}  // namespace
}  // namespace ondrel::application::testing
