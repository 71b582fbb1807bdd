// Destroying the application while work runs: no hang, no child left, and
// nothing reaches the window once it is gone.
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>

#include <ondrel/rtsp_testing/gstreamer_server.hpp>

#include "app_fixture.hpp"
#include "ondrel/transaction/probe_form.hpp"

namespace ondrel::application::testing {
namespace {

class TearDownTest : public AppFixture {};

TEST_F(TearDownTest, DuringAProbe) {
    rtsp_testing::GStreamerServer server;
    if (server.port() == 0) GTEST_SKIP() << "the local RTSP server did not start";
    const std::size_t threads_before = test_support::process_thread_count();
    start({.startup = std::nullopt, .engine_jobs = true, .camera_monitor = {}});
    probe::ProbeConfig config;
    config.url = server.url();
    config.username = "user";
    config.password = "pa ss";
    config.connect_timeout_ms = 4000;
    config.probe_duration_secs = 30;
    config.transport = model::Transport::Tcp;
    perform({actions::StartProbe{config}});
    ASSERT_TRUE(frames_until(
        [this] { return app->progress && app->progress->message.starts_with("Capturing"); }));
    const auto before = std::chrono::steady_clock::now();
    app.reset();
    // The worker is cancelled and let go, not waited for.
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    // It still ends by itself soon after. Waited for here, or it could still
    // be unwinding the probe while the test program's statics are destroyed.
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (test_support::process_thread_count() > threads_before &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(test_support::process_thread_count(), threads_before);
}

// Stands in for the live video engine and notes, as the wall goes, what the
// application had already released and what it still held.
class OrderMonitor final : public cameras::CameraMonitor {
  public:
    explicit OrderMonitor(std::function<void()> on_release) : on_release_(std::move(on_release)) {}
    ~OrderMonitor() override { on_release_(); }
    bool ffmpeg_available() const override { return false; }
    void start_watching(const std::string&, const std::string&, model::Transport) override {}
    void stop_watching(const std::string&) override {}
    void stop_all() override {}
    bool is_watching(const std::string&) const override { return false; }
    std::unordered_map<std::string, live::CameraWatchStatus> statuses() override { return {}; }
    bool copy_frame_since(const std::string&, std::uint64_t, live::VideoFrame&) const override {
        return false;
    }
    tl::expected<void, std::string> start_recording(const std::string&, const std::string&,
                                                    model::Transport,
                                                    const std::filesystem::path&) override {
        return {};
    }
    std::optional<live::EndedRecording> stop_recording(const std::string&) override { return {}; }
    tl::expected<std::uint64_t, std::string> save_snapshot(const std::string&,
                                                           const std::filesystem::path&) override {
        return 0;
    }

  private:
    std::function<void()> on_release_;
};

TEST_F(TearDownTest, FieldsAreReleasedInOrder) {
    bool checked = false;
    const DiagnosticsApp* going = nullptr;
    start({.startup = std::nullopt,
           .engine_jobs = false,
           .camera_monitor = [&](std::function<void()>) {
               return std::make_unique<OrderMonitor>([&] {
                   // The session and what is derived of it went before the wall;
                   // the notice and the worker go after it.
                   checked = true;
                   ASSERT_NE(going, nullptr);
                   EXPECT_TRUE(going->session.session_id.empty());
                   EXPECT_FALSE(going->baseline);
                   EXPECT_TRUE(going->recipes.empty());
                   EXPECT_FALSE(going->frame);
                   EXPECT_TRUE(going->notice);
                   EXPECT_TRUE(going->worker.requests.has_value());
               });
           }});
    perform({actions::LoadExampleTrace{}});
    ASSERT_FALSE(app->session.session_id.empty());
    ASSERT_TRUE(app->notice);
    going = app.get();
    app.reset();
    EXPECT_TRUE(checked);
}

bool process_gone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// The wall's readers run on after the application is gone until they see
// their stop flags; what they ask of the window by then reaches nothing.
TEST_F(TearDownTest, WithAWatchedCameraNoChildIsLeftAndNothingReachesTheWindow) {
    const fs::path bin = dir / "bin";
    const fs::path log = dir / "log";
    fs::create_directories(bin);
    fs::create_directories(log);
    fs::create_symlink(ONDREL_FFMPEG_STUB, bin / "ffmpeg");
    const std::string saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", bin.c_str(), 1);
    ::setenv("STUB_FFMPEG_LOG", log.c_str(), 1);

    start({.startup = std::nullopt,
           .engine_jobs = false,
           .camera_monitor = [](std::function<void()> repaint) {
               return std::make_unique<cameras::LiveCameraMonitor>(std::move(repaint),
                                                                   live::MonitorOptions{10ms});
           }});
    ASSERT_TRUE(app->wall->monitor().ffmpeg_available());
    const settings::SavedCamera camera{
        "cam-1", "One", "rtsp://stub/fps=30/frames=-1", "", model::Transport::Tcp, std::nullopt};
    app->wall->watch_camera(camera);
    ASSERT_TRUE(frames_until([this] {
        const auto found = app->wall->statuses.find("cam-1");
        return found != app->wall->statuses.end() && found->second.frames_total >= 5;
    }));
    EXPECT_EQ(seen_status, "1 LIVE \u00b7 Live Camera Monitor");

    std::vector<pid_t> children;
    for (const auto& entry : fs::directory_iterator(log)) {
        children.push_back(std::stoi(entry.path().stem().string()));
    }
    ASSERT_FALSE(children.empty());

    const auto scheduler = h->ctx.repaint_scheduler();
    // The toolkit's own background glyph bake asks for a frame when it ends;
    // done first, so that what follows is the application's alone.
    h->ctx.build_fonts();
    app.reset();
    scheduler->clear();
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(scheduler->deadline()) << "a repaint was asked of a window that is gone";
    for (const pid_t pid : children) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!process_gone(pid) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(5ms);
        }
        EXPECT_TRUE(process_gone(pid)) << pid;
    }
    ::setenv("PATH", saved_path.c_str(), 1);
    ::unsetenv("STUB_FFMPEG_LOG");
}

}  // namespace
}  // namespace ondrel::application::testing

namespace ondrel::application::testing {
namespace {

// A chooser that, like the desktop's, keeps a thread of its own until the
// user answers or the dialog is dropped.
class ThreadedChooser final : public platform::FileChooser {
  public:
    platform::DialogTask show(const platform::ChooserConfig&, const platform::DialogMode&,
                              platform::DialogWake wake) override {
        auto channel = std::make_shared<platform::DialogChannel>(std::move(wake));
        std::thread thread([channel] {
            while (!channel->stop_requested()) std::this_thread::sleep_for(1ms);
            channel->finish(std::nullopt);
        });
        return platform::DialogTask(channel, std::move(thread));
    }
};

TEST_F(TearDownTest, WithAnOpenDialogAndARunningExportNoThreadIsLeft) {
    const std::size_t threads_before = test_support::process_thread_count();
    auto export_started = std::make_shared<std::atomic<bool>>(false);
    file_chooser_override = std::make_shared<ThreadedChooser>();
    start({.adjust_jobs = [this, export_started](worker::WorkerJobs& jobs) {
        jobs.write_export =
            [until = release, export_started](
                exports::ExportKind, const fs::path&, const model::StreamSession&,
                const model::StreamSession*) -> tl::expected<exports::ExportedFile, std::string> {
            export_started->store(true);
            while (!until->load()) std::this_thread::sleep_for(1ms);
            return tl::make_unexpected(std::string("stopped"));
        };
    }});
    perform({actions::LoadExampleTrace{}});
    app->start_export(exports::ExportKind::Pdf, (dir / "r.pdf").string());
    perform({actions::OpenCaptureDialog{}});
    ASSERT_TRUE(app->pending_dialog.busy());
    ASSERT_TRUE(frames_until([&] { return export_started->load(); }, 10s));

    const auto before = std::chrono::steady_clock::now();
    app.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    // The export's writer returns once released; then the worker ends too.
    release->store(true);
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (test_support::process_thread_count() > threads_before &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(test_support::process_thread_count(), threads_before);
}

}  // namespace
}  // namespace ondrel::application::testing
