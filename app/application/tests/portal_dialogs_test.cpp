// The window's file dialogs end to end through the desktop portal's adapter,
// against the fake portal on a private bus: an export to a path with blanks
// and letters beyond ASCII, a capture opened, a camera snapshot saved, and a
// desktop without a chooser.
#include <cstdlib>
#include <utility>
#include <vector>

#include "../../live/tests/png_reader.hpp"
#include "app_fixture.hpp"
#include "ondrel/platform/portal_chooser.hpp"
#include "ondrel/test_support/fake_portal.hpp"

namespace ondrel::application::testing {
namespace {

class PortalDialogs : public AppFixture {
  protected:
    void TearDown() override {
        AppFixture::TearDown();
        bus.reset();
    }
    // The fake portal, answering the dialogs in order with these files, and
    // the portal's adapter as the application's chooser.
    void portal_answering(const std::vector<fs::path>& answers) {
        std::vector<std::string> scripted;
        for (const fs::path& p : answers) scripted.push_back("uri:" + test_support::file_uri(p));
        bus = std::make_unique<test_support::FakePortalBus>(
            test_support::FakePortalOptions::answering(scripted));
        file_chooser_override = std::make_shared<platform::PortalFileChooser>(bus->address());
    }
    void start_with_portal(const std::vector<fs::path>& answers, Options options) {
        portal_answering(answers);
        start(std::move(options));
    }
    ::testing::AssertionResult dialog_closed() {
        return frames_until([this] { return !app->pending_dialog.busy(); }, 20s);
    }

    std::unique_ptr<test_support::FakePortalBus> bus;
};

TEST_F(PortalDialogs, ExportedPdfLandsAtAPathWithBlanksAndAccents) {
    const fs::path target = dir / "Rapport caméra Ü – nuit.pdf";
    start_with_portal({target}, {.engine_jobs = true});
    perform({actions::LoadExampleTrace{}});
    perform({actions::Export{exports::ExportKind::Pdf}});
    ASSERT_TRUE(dialog_closed());
    ASSERT_TRUE(frames_until([this] { return !app->export_job; }));
    ASSERT_TRUE(app->notice);
    EXPECT_EQ(app->notice->title, "Export saved") << app->notice->detail;
    ASSERT_TRUE(fs::exists(target));
    const std::string command = "qpdf --check '" + target.string() + "' > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    const std::vector<std::string> calls = bus->recorded_calls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_NE(calls[0].find(R"("method": "SaveFile")"), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find(R"("current_name": "rtsp-diagnosis.pdf")"), std::string::npos);
    EXPECT_NE(calls[0].find(R"("title": "Export Ondrel Artifact")"), std::string::npos);
}

TEST_F(PortalDialogs, ChosenCaptureIsImported) {
    start_with_portal({capture_path("h265-tcp-interleaved.pcap")}, {.engine_jobs = true});
    perform({actions::OpenCaptureDialog{}});
    ASSERT_TRUE(dialog_closed());
    ASSERT_TRUE(job_done());
    ASSERT_TRUE(app->notice);
    EXPECT_EQ(app->notice->title, "Diagnosis complete") << app->notice->detail;
    const auto* capture =
        std::get_if<model::ProbeSource::PacketCapture>(&app->session.source.value);
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->file_name, "h265-tcp-interleaved.pcap");
    EXPECT_FALSE(app->session.rtp_packets.empty());
    const std::vector<std::string> calls = bus->recorded_calls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_NE(calls[0].find(R"("method": "OpenFile")"), std::string::npos) << calls[0];
    EXPECT_NE(calls[0].find(R"("title": "Open Capture or RTSP Session")"), std::string::npos);
}

TEST_F(PortalDialogs, SnapshotOfAWatchedCameraIsAPngOfTheFrame) {
    const fs::path png = dir / "Kamera Süd-snapshot.png";
    portal_answering({png});
    // The ffmpeg stand-in alone on the PATH, as the camera engine looks it up.
    fs::create_directories(dir / "bin");
    fs::create_symlink(ONDREL_FFMPEG_STUB, dir / "bin" / "ffmpeg");
    const std::string saved_path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir / "bin").c_str(), 1);
    start({.camera_monitor = [](std::function<void()> repaint) {
        return std::make_unique<cameras::LiveCameraMonitor>(std::move(repaint),
                                                            live::MonitorOptions{10ms});
    }});
    perform({actions::AddCamera{AddCameraRequest{.name = "Stub",
                                                 .url = "rtsp://stub/fps=30/frames=-1",
                                                 .username = "",
                                                 .password = "",
                                                 .vendor = std::nullopt,
                                                 .watch = true,
                                                 .transport = model::Transport::Tcp}}});
    const bool live = static_cast<bool>(frames_until([this] {
        const auto found = app->wall->statuses.find("cam-1");
        return found != app->wall->statuses.end() && found->second.frames_total >= 3;
    }));
    if (live) {
        perform({actions::SaveSnapshot{"cam-1"}});
        EXPECT_TRUE(dialog_closed());
    }
    ::setenv("PATH", saved_path.c_str(), 1);
    ASSERT_TRUE(live);
    ASSERT_TRUE(app->notice);
    EXPECT_EQ(app->notice->title, "Snapshot saved") << app->notice->detail;
    const std::optional<live::DecodedPng> decoded = live::read_png(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 640U);
    EXPECT_EQ(decoded->height, 360U);
    const std::vector<std::string> calls = bus->recorded_calls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_NE(calls[0].find(R"("current_name": "cam-1-snapshot.png")"), std::string::npos)
        << calls[0];
}

TEST_F(PortalDialogs, WithoutAChooserEveryRequestWarnsAgainAndNothingElseChanges) {
    bus = std::make_unique<test_support::FakePortalBus>(
        test_support::FakePortalOptions::without_portal());
    file_chooser_override = std::make_shared<platform::PortalFileChooser>(bus->address());
    start();
    perform({actions::LoadExampleTrace{}});
    perform({actions::SetTab{WorkspaceTab::Gop}});
    const std::uint64_t generation = app->generation;
    const settings::Settings saved = app->settings;
    // Opening has other ways in; saving only the chooser.
    const StatusNotice opening = StatusNotice::warning(
        "No file chooser available",
        "Install a desktop portal with a file-chooser backend (such as xdg-desktop-portal-gtk), "
        "or open a capture by argument or by dropping it on the window.");
    const StatusNotice saving = StatusNotice::warning(
        "No file chooser available",
        "Install a desktop portal with a file-chooser backend (such as xdg-desktop-portal-gtk) "
        "to choose where to save.");

    std::vector<std::pair<Action, StatusNotice>> requests = {
        {actions::OpenCaptureDialog{}, opening}};
    for (std::uint8_t kind = 0; kind <= exports::to_byte(exports::ExportKind::AnnexB); ++kind) {
        requests.emplace_back(actions::Export{static_cast<exports::ExportKind>(kind)}, saving);
    }
    requests.emplace_back(actions::SaveSnapshot{"cam-1"}, saving);
    requests.emplace_back(actions::ToggleRecording{"cam-1"}, saving);
    requests.emplace_back(actions::OpenCaptureDialog{}, opening);  // the first again, later
    ::testing::internal::CaptureStderr();
    for (const auto& [request, expected] : requests) {
        perform({actions::DismissNotice{}});
        ASSERT_FALSE(app->notice);
        perform({request});
        ASSERT_TRUE(dialog_closed());
        ASSERT_TRUE(app->notice) << request.index();
        EXPECT_EQ(*app->notice, expected) << request.index();
    }
    (void)::testing::internal::GetCapturedStderr();
    EXPECT_EQ(app->generation, generation);
    EXPECT_EQ(app->settings, saved);
    EXPECT_EQ(app->active_tab, WorkspaceTab::Gop);
    EXPECT_FALSE(app->export_job);
    EXPECT_FALSE(app->probe_job);
}

}  // namespace
}  // namespace ondrel::application::testing
