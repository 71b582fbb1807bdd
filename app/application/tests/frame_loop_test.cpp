// The per-pass update: start-up source, passes, commit, drops and settings.
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "app_fixture.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/ecomp/catalog.hpp"

namespace ondrel::application::testing {
namespace {

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class FrameLoop : public AppFixture {};

TEST_F(FrameLoop, StartupSourceIsProbedOnlyWhenItBeginsWithExactlyRtsp) {
    const struct {
        std::optional<std::string> source;
        bool probe;
        bool show_startup;
        settings::SourceKind kind;
        const char* label;
    } cases[] = {
        {std::nullopt, false, true, {}, nullptr},
        {"rtsp://user:secret@192.0.2.7/live", true, false, settings::SourceKind::LiveUrl,
         "rtsp://192.0.2.7/live"},
        {"RTSP://192.0.2.7/live", false, false, settings::SourceKind::PcapFile, "live"},
        {" rtsp://192.0.2.7/live", false, false, settings::SourceKind::PcapFile, "live"},
        {"/tmp/x/Trace.ODSESSION", false, false, settings::SourceKind::SessionFile,
         "Trace.ODSESSION"},
        {"/tmp/x/trace.odsession.bak", false, false, settings::SourceKind::PcapFile,
         "trace.odsession.bak"},
        {"/tmp/x/no-extension", false, false, settings::SourceKind::PcapFile, "no-extension"},
        {"/tmp/x/bad\xff.pcap", false, false, settings::SourceKind::PcapFile, "capture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source.value_or("(none)"));
        fs::remove(settings_file());
        start({.startup = c.source, .engine_jobs = false, .camera_monitor = {}});
        frame();
        EXPECT_EQ(app->view.show_startup, c.show_startup);
        EXPECT_FALSE(app->startup_path);
        if (!c.source) {
            EXPECT_FALSE(app->probe_job);
            EXPECT_EQ(app->active_tab, WorkspaceTab::Wall);
            EXPECT_EQ(app->generation, 1u);
            continue;
        }
        // A new generation either way, and the Overview.
        EXPECT_EQ(app->generation, 2u);
        EXPECT_EQ(app->active_tab, WorkspaceTab::Overview);
        ASSERT_FALSE(app->settings.recent_sources.empty());
        const auto& recent = app->settings.recent_sources.front();
        EXPECT_EQ(recent.kind, c.kind);
        EXPECT_EQ(recent.label, c.label);
        if (c.probe) {
            EXPECT_EQ(app->view.probe_url, *c.source);
            ASSERT_TRUE(app->progress);
            EXPECT_EQ(app->progress->message, "Starting RTSP probe...");
            EXPECT_EQ(app->progress->fraction, 0.05f);
            EXPECT_EQ(seen_status, "Starting RTSP probe... (5%)");
            // Credentials are never saved.
            EXPECT_EQ(read_file(settings_file()).find("secret"), std::string::npos);
        } else {
            EXPECT_TRUE(app->view.probe_url.empty());
            ASSERT_TRUE(app->progress);
            EXPECT_EQ(app->progress->message, fmt::format("Analyzing {}...", c.label));
            EXPECT_EQ(app->progress->phase, probe::ProbePhase::Analysis);
            EXPECT_EQ(seen_status, fmt::format("Analyzing {}... (25%)", c.label));
        }
    }
}

TEST_F(FrameLoop, DiscardedPassKeepsItsEditsAndPerformsItsActionsOnce) {
    start();
    int passes = 0;
    draw = [&](gui::Ui& ui, const AppSnapshot&, ViewState& draft) {
        ++passes;
        if (ui.ctx().pass_index() == 0) {
            ui.ctx().request_discard("measuring");
            draft.probe_url += "rtsp://typed";
            // Performed once, although the repeated pass asks again.
            return std::vector<Action>{actions::SetTab{WorkspaceTab::Gop}};
        }
        draft.probe_username = "seen:" + draft.probe_url;
        return std::vector<Action>{actions::SetTab{WorkspaceTab::Gop},
                                   actions::SetTab{WorkspaceTab::Wire}};
    };
    const gui::FrameOutput out = frame();
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(out.passes, 2u);
    EXPECT_EQ(app->active_tab, WorkspaceTab::Gop);
    EXPECT_EQ(app->view.probe_url, "rtsp://typed");
    EXPECT_EQ(app->view.probe_username, "seen:rtsp://typed");
    EXPECT_FALSE(app->frame);

    // The next frame starts from the committed view, not from an old draft.
    draw = [](gui::Ui&, const AppSnapshot&, ViewState& draft) {
        EXPECT_EQ(draft.probe_url, "rtsp://typed");
        draft.probe_url = "changed";
        return std::vector<Action>{};
    };
    frame();
    EXPECT_EQ(app->view.probe_url, "changed");

    // Nothing recorded on the discarded pass: the repeated pass's actions count.
    draw = [](gui::Ui& ui, const AppSnapshot&, ViewState&) {
        if (ui.ctx().pass_index() == 0) {
            ui.ctx().request_discard("measuring");
            return std::vector<Action>{};
        }
        return std::vector<Action>{actions::SetTab{WorkspaceTab::Wire}};
    };
    frame();
    EXPECT_EQ(app->active_tab, WorkspaceTab::Wire);
}

TEST_F(FrameLoop, QuitClosesTheWindowAndDropsLaterActions) {
    start();
    perform({actions::SetTab{WorkspaceTab::Gop}, actions::Quit{},
             actions::SetTab{WorkspaceTab::Wire}, actions::LoadExampleTrace{}});
    EXPECT_EQ(app->active_tab, WorkspaceTab::Gop);
    EXPECT_TRUE(std::holds_alternative<model::ProbeSource::Empty>(app->session.source.value));
    draw = [](gui::Ui&, const AppSnapshot&, ViewState&) {
        return std::vector<Action>{actions::Quit{}, actions::SetTab{WorkspaceTab::Wire}};
    };
    const gui::FrameOutput out = frame();
    ASSERT_EQ(out.commands.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<gui::CloseWindow>(out.commands.front()));
    EXPECT_EQ(app->active_tab, WorkspaceTab::Gop);
}

TEST_F(FrameLoop, FirstDroppedFileWithAPathIsOpenedAndHoveredPathsMustBeText) {
    start();
    EXPECT_TRUE(app->view.show_startup);
    frame({{std::nullopt, "from a browser"},
           {"/tmp/x/first.pcap", "first.pcap"},
           {"/tmp/x/second.pcap", "second.pcap"}},
          {{"/tmp/x/hover\xff.pcap", "hover"}, {"/tmp/x/ok.pcap", "ok"}});
    EXPECT_FALSE(app->view.show_startup);
    ASSERT_EQ(app->settings.recent_sources.size(), 1u);
    EXPECT_EQ(app->settings.recent_sources[0].label, "first.pcap");
    EXPECT_EQ(app->generation, 2u);
    // The first hovered file with a path has a name that is not text: nothing is shown.
    EXPECT_FALSE(seen_hovered);
    // Only the name is shown, never the folders above it.
    frame({}, {{std::nullopt, "x"}, {"/tmp/\xff/ok.pcap", "ok"}});
    EXPECT_EQ(seen_hovered, "ok.pcap");
}

TEST_F(FrameLoop, PacketSearchIsCommittedAndRefiltersOnce) {
    start();
    perform({actions::LoadExampleTrace{}});
    const auto& packets = app->session.rtp_packets;
    ASSERT_GT(packets.size(), 2u);
    EXPECT_EQ(app->packet_rows.size(), packets.size());
    // Selects the second row, then searches for a text only the last row has.
    app->view.selected_packet = packets[1].id;
    const std::string needle = packets.back().id;
    draw = [&](gui::Ui&, const AppSnapshot& snapshot, ViewState& draft) {
        EXPECT_EQ(snapshot.packet_rows.size(), packets.size());
        draft.packet_query.query = needle;
        return std::vector<Action>{};
    };
    frame();
    draw = nullptr;
    EXPECT_EQ(app->view.packet_query.query, needle);
    ASSERT_FALSE(app->packet_rows.empty());
    EXPECT_LT(app->packet_rows.size(), packets.size());
    EXPECT_EQ(app->view.selected_packet, packets[app->packet_rows.front()].id);

    // An unchanged query leaves rows and selection alone.
    app->view.selected_packet = "kept";
    frame();
    EXPECT_EQ(app->view.selected_packet, "kept");
}

TEST_F(FrameLoop, DamagedSettingsGiveDefaultsAndAWarningAndStayOnDisk) {
    const std::string damaged = "{\"theme\": \"light\", ";
    std::ofstream(settings_file(), std::ios::binary) << damaged;
    start();
    frame();
    EXPECT_EQ(app->settings, settings::Settings{});
    ASSERT_TRUE(app->notice);
    EXPECT_EQ(app->notice->kind, NoticeKind::Warning);
    EXPECT_EQ(app->notice->title, "Settings could not be loaded");
    EXPECT_TRUE(app->notice->detail.starts_with("settings file is malformed JSON: "))
        << app->notice->detail;
    EXPECT_EQ(seen_status, app->notice->title + " \u2014 " + app->notice->detail);
    EXPECT_EQ(read_file(settings_file()), damaged);
    EXPECT_FALSE(fs::exists(dir / "settings.json.bad"));
}

TEST_F(FrameLoop, SavedSettingsFillTheFormsAndTheLanguage) {
    settings::Settings saved;
    saved.connect_timeout_ms = 9000;
    saved.probe_duration_secs = 12;
    saved.default_transport = model::Transport::Udp;
    saved.language_code = "  DE ";
    ASSERT_TRUE(settings::SettingsStore(settings_file()).save(saved));
    start();
    EXPECT_FALSE(app->notice);
    EXPECT_EQ(app->view.probe_timeout_ms, 9000u);
    EXPECT_EQ(app->view.pref_timeout_ms, 9000u);
    EXPECT_EQ(app->view.probe_duration_secs, 12u);
    EXPECT_EQ(app->view.pref_transport, model::Transport::Udp);
    EXPECT_EQ(ecomp::active_language(h->ctx), ecomp::LanguageId::German);
    EXPECT_EQ(app->view.gop_window, 64u);
    EXPECT_EQ(app->view.active_modal, ActiveModal::None);
}

TEST_F(FrameLoop, NoticeTextAndLiveCountReachTheSnapshot) {
    start();
    frame();
    EXPECT_EQ(seen_status, "Live Camera Monitor");
    EXPECT_EQ(seen_summary, "0 RTP \u00b7 0 kbps \u00b7 0.0 ms jitter");
    for (const char* id : {"cam-1", "cam-2", "cam-3"}) {
        live::CameraWatchStatus status;
        status.camera_id = id;
        status.status = std::string_view(id) == "cam-3" ? live::WatchStatus::Reconnecting
                                                        : live::WatchStatus::Live;
        monitor->current[id] = status;
    }
    frame();
    EXPECT_EQ(seen_status, "2 LIVE \u00b7 Live Camera Monitor");
    EXPECT_EQ(seen_summary, "2 live monitor stream(s)");

    app->notice = StatusNotice::info("Title only", "");
    frame();
    EXPECT_EQ(seen_status, "Title only");
    perform({actions::DismissNotice{}});
    frame();
    EXPECT_EQ(seen_status, "2 LIVE \u00b7 Live Camera Monitor");
}

}  // namespace
}  // namespace ondrel::application::testing
