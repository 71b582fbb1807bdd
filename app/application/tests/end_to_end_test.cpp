// The user's two roads through the application with the real worker and the
// engine's jobs: probe a live server, open a capture or a session file.
#include <fstream>
#include <set>

#include <ondrel/rtsp_testing/gstreamer_server.hpp>

#include "app_fixture.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/model/session_file.hpp"
#include "ondrel/model/summaries.hpp"
#include "ondrel/transaction/probe_form.hpp"

namespace ondrel::application::testing {
namespace {

using rtsp_testing::GStreamerOptions;
using rtsp_testing::GStreamerServer;

class EndToEnd : public AppFixture {
  protected:
    // The probe form as a user fills it, and the Probe button's action.
    static probe::ProbeConfig form_config(const std::string& url, model::Transport transport,
                                          std::uint16_t seconds) {
        ViewState form;
        form.probe_url = "  " + url + "\u00a0";
        form.probe_username = " user";
        form.probe_password = "pa ss";
        form.probe_timeout_ms = 4000;
        form.probe_duration_secs = seconds;
        form.probe_transport = transport;
        return transaction::build_probe_config(form);
    }

    // Keeps every notice title shown on the way.
    void watch_notices() {
        draw = [this](gui::Ui&, const AppSnapshot& snapshot, ViewState&) {
            if (snapshot.notice) titles.insert(snapshot.notice->title);
            return std::vector<Action>{};
        };
    }
    void perform_watching(std::vector<Action> actions) {
        perform(std::move(actions));
        watch_notices();
    }
    ::testing::AssertionResult capturing() {
        return frames_until(
            [this] { return app->progress && app->progress->message.starts_with("Capturing"); });
    }
    void expect_notice(const char* title) {
        ASSERT_TRUE(app->notice) << "expected " << title;
        EXPECT_EQ(app->notice->title, title) << app->notice->detail;
    }

    std::set<std::string> titles;
};

TEST_F(EndToEnd, ProbeWithDigestCredentialsEndsInADiagnosis) {
    GStreamerOptions options;
    options.codec = "h264";
    GStreamerServer server(options);
    if (server.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";
    start({.startup = std::nullopt, .engine_jobs = true, .camera_monitor = {}});
    perform_watching({actions::StartProbe{form_config(server.url(), model::Transport::Tcp, 2)}});
    EXPECT_FALSE(app->view.show_startup);
    EXPECT_EQ(app->active_tab, WorkspaceTab::Overview);
    ASSERT_TRUE(job_done());
    expect_notice("Diagnosis complete");
    EXPECT_TRUE(app->session.auth_used);
    EXPECT_GE(model::total_rtp_packets(app->session), 8u);
    EXPECT_FALSE(app->packet_rows.empty());
    EXPECT_FALSE(app->progress);
    const auto* live = std::get_if<model::ProbeSource::LiveRtsp>(&app->session.source.value);
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->sanitized_url, server.url());
    ASSERT_FALSE(app->settings.recent_sources.empty());
    EXPECT_EQ(app->settings.recent_sources[0].target, server.url());
    EXPECT_FALSE(titles.contains("Operation failed"));
}

TEST_F(EndToEnd, AutoDualSecondLegBecomesTheBaselineUnlessOneIsPinned) {
    GStreamerOptions options;
    options.codec = "h264";
    options.tcp_only = true;
    GStreamerServer server(options);
    if (server.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";
    start({.startup = std::nullopt, .engine_jobs = true, .camera_monitor = {}});
    const probe::ProbeConfig config = form_config(server.url(), model::Transport::AutoDual, 2);

    perform({actions::StartProbe{config}});
    ASSERT_TRUE(job_done());
    expect_notice("Diagnosis complete");
    ASSERT_TRUE(app->baseline);
    EXPECT_FALSE(app->baseline_pinned);
    EXPECT_TRUE(app->comparison);
    EXPECT_NE(app->baseline->session_id, app->session.session_id);

    perform({actions::PinBaseline{}});
    const std::string pinned = app->baseline->session_id;
    EXPECT_EQ(pinned, app->session.session_id);
    perform({actions::StartProbe{config}});
    ASSERT_TRUE(job_done());
    expect_notice("Diagnosis complete");
    EXPECT_EQ(app->baseline->session_id, pinned);
    EXPECT_NE(app->session.session_id, pinned);
    EXPECT_TRUE(app->comparison);
}

// Stopped in the TCP leg of an auto-dual probe, which then ends as cancelled.
// (A single-leg probe stopped while capturing delivers what it captured.)
TEST_F(EndToEnd, StopProbeShowsTheProbeRunningUntilTheWorkerReportsIt) {
    GStreamerServer server;
    if (server.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";
    start({.startup = std::nullopt, .engine_jobs = true, .camera_monitor = {}});
    perform({actions::StartProbe{form_config(server.url(), model::Transport::AutoDual, 20)}});
    ASSERT_TRUE(capturing());
    perform({actions::StopProbe{}});
    EXPECT_TRUE(app->probe_job);
    EXPECT_TRUE(app->progress);
    ASSERT_TRUE(job_done(15s));
    expect_notice("Probe stopped");
    EXPECT_TRUE(std::holds_alternative<model::ProbeSource::Empty>(app->session.source.value));
}

TEST_F(EndToEnd, SecondProbeInQuickSuccessionWinsAndTheFirstIsNeverShown) {
    GStreamerServer server;
    if (server.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";
    start({.startup = std::nullopt, .engine_jobs = true, .camera_monitor = {}});
    // The first goes to a port nobody listens on: its failure would show at once.
    perform_watching(
        {actions::StartProbe{form_config("rtsp://127.0.0.1:1/none", model::Transport::Tcp, 2)},
         actions::StartProbe{form_config(server.url(), model::Transport::Tcp, 2)}});
    EXPECT_EQ(app->generation, 3u);
    EXPECT_EQ(app->probe_job, (worker::JobTicket{3, 2}));
    ASSERT_TRUE(job_done());
    expect_notice("Diagnosis complete");
    EXPECT_FALSE(titles.contains("Operation failed"));
    EXPECT_FALSE(titles.contains("Probe stopped"));
    EXPECT_EQ(std::get<model::ProbeSource::LiveRtsp>(app->session.source.value).sanitized_url,
              server.url());
    EXPECT_EQ(app->settings.recent_sources.size(), 2u);
}

TEST_F(EndToEnd, ExampleTraceDuringAProbeHidesItAndIgnoresItsEnd) {
    GStreamerServer server;
    if (server.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";
    start({.startup = std::nullopt, .engine_jobs = true, .camera_monitor = {}});
    perform({actions::StartProbe{form_config(server.url(), model::Transport::Tcp, 20)}});
    ASSERT_TRUE(capturing());
    perform_watching({actions::LoadExampleTrace{}});
    EXPECT_FALSE(app->probe_job);
    EXPECT_FALSE(app->progress);
    expect_notice("Example trace loaded");
    ASSERT_TRUE(app->baseline);
    EXPECT_EQ(*app->baseline, diagnosis::build_sample_baseline());
    EXPECT_TRUE(app->comparison);
    // The cancelled probe reports its end within a moment; it is not shown.
    (void)frames_until([] { return false; }, 2s);
    expect_notice("Example trace loaded");
    EXPECT_FALSE(titles.contains("Probe stopped"));
    EXPECT_TRUE(std::holds_alternative<model::ProbeSource::Sample>(app->session.source.value));
}

TEST_F(EndToEnd, CaptureImportFromTheCommandLine) {
    start(
        {.startup = capture_path("h264-udp-loss.pcap"), .engine_jobs = true, .camera_monitor = {}});
    watch_notices();
    ASSERT_TRUE(job_done());
    expect_notice("Diagnosis complete");
    EXPECT_EQ(app->notice->detail, app->diagnosis.headline);
    EXPECT_FALSE(app->view.show_startup);
    EXPECT_EQ(app->active_tab, WorkspaceTab::Overview);
    const auto* capture =
        std::get_if<model::ProbeSource::PacketCapture>(&app->session.source.value);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->file_name, "h264-udp-loss.pcap");
    EXPECT_GT(model::total_rtp_packets(app->session), 0u);
    EXPECT_EQ(app->packet_rows.size(), app->session.rtp_packets.size());
    EXPECT_EQ(app->view.gop_window,
              std::clamp<std::uint64_t>(app->session.access_units.size(), 16, 128));
    const auto& recent = app->settings.recent_sources.at(0);
    EXPECT_EQ(recent.kind, settings::SourceKind::PcapFile);
    EXPECT_EQ(recent.label, "h264-udp-loss.pcap");
    EXPECT_EQ(recent.target, capture_path("h264-udp-loss.pcap"));
}

// A path that is not UTF-8 reaches the worker as its bytes; only the label
// and the recent source's target are texts.
TEST_F(EndToEnd, DroppedCaptureWithANameThatIsNotText) {
    const fs::path copy = dir / "loss\xff.pcap";
    fs::copy_file(capture_path("h264-udp-loss.pcap"), copy);
    start({.startup = std::nullopt, .engine_jobs = true, .camera_monitor = {}});
    frame({{copy.string(), "loss.pcap"}});
    EXPECT_EQ(app->progress->message, "Analyzing capture...");
    ASSERT_TRUE(job_done());
    expect_notice("Diagnosis complete");
    const auto& recent = app->settings.recent_sources.at(0);
    EXPECT_EQ(recent.label, "capture");
    EXPECT_EQ(recent.target, (dir / "loss").string() + "\uFFFD.pcap");
    EXPECT_GT(model::total_rtp_packets(app->session), 0u);
}

TEST_F(EndToEnd, SessionFileWithACapitalExtensionOpensAsASessionFile) {
    const model::StreamSession example = diagnosis::build_example_session();
    const auto bytes = model::encode_session_file(example);
    ASSERT_TRUE(bytes);
    const fs::path file = dir / "Saved.ODSESSION";
    std::ofstream(file, std::ios::binary) << *bytes;
    start({.startup = std::nullopt, .engine_jobs = true, .camera_monitor = {}});
    perform({actions::OpenCapturePath{file.string()}});
    ASSERT_TRUE(job_done());
    expect_notice("Diagnosis complete");
    EXPECT_EQ(app->session.session_id, example.session_id);
    EXPECT_EQ(app->settings.recent_sources.at(0).kind, settings::SourceKind::SessionFile);
    EXPECT_EQ(app->settings.recent_sources.at(0).label, "Saved.ODSESSION");
}

TEST_F(EndToEnd, UnreadableFilesFailAndKeepThePreviousSession) {
    std::ofstream(dir / "broken.pcap", std::ios::binary) << "not a capture at all";
    std::ofstream(dir / "broken.odsession", std::ios::binary) << "{\"schema\":";
    start({.startup = std::nullopt, .engine_jobs = true, .camera_monitor = {}});
    perform({actions::LoadExampleTrace{}});
    const std::string loaded = app->session.session_id;
    for (const char* name : {"broken.pcap", "broken.odsession", "missing.pcap"}) {
        SCOPED_TRACE(name);
        perform({actions::OpenCapturePath{(dir / name).string()}});
        ASSERT_TRUE(job_done());
        expect_notice("Operation failed");
        EXPECT_EQ(app->notice->kind, NoticeKind::Error);
        EXPECT_FALSE(app->notice->detail.empty());
        EXPECT_EQ(app->session.session_id, loaded);
    }
}

TEST_F(EndToEnd, AStoppedWorkerRefusesWithNoticesAndKeepsTheRecentSources) {
    start({.startup = std::nullopt, .engine_jobs = true, .camera_monitor = {}});
    worker::drop_worker(app->worker);
    perform({actions::StartProbe{form_config("rtsp://192.0.2.9/a", model::Transport::Tcp, 2)}});
    EXPECT_EQ(app->notice,
              StatusNotice::warning("Worker busy", "Background probe worker is unavailable."));
    EXPECT_FALSE(app->probe_job);
    EXPECT_FALSE(app->progress);
    EXPECT_EQ(app->generation, 2u);
    perform({actions::OpenCapturePath{capture_path("h264-udp-loss.pcap")}});
    EXPECT_EQ(app->notice, StatusNotice::error_with("Could not open file", "Disconnected"));
    EXPECT_FALSE(app->probe_job);
    EXPECT_EQ(app->generation, 3u);
    EXPECT_EQ(app->settings.recent_sources.size(), 2u);
    // Frames go on without a worker.
    frame();
    EXPECT_EQ(seen_status, "Could not open file \u2014 Disconnected");
}

}  // namespace
}  // namespace ondrel::application::testing
