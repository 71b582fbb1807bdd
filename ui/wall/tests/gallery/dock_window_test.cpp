// The dock in a real window under Xvfb with the real application and worker,
// driven by SDL events: cameras found by a scan (a stand-in for the LAN, so
// no traffic leaves the machine), added, watched, stopped, diagnosed and
// removed.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "../../../../app/cameras/tests/fakes.hpp"
#include "gallery.hpp"
#include "gallery_shot.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/launch/launch.hpp"
#include "ondrel/test_support/frames_until.hpp"
#include "ondrel/wall/wall_dock.hpp"
#include "ondrel/window/native_window.hpp"
#include "sdl_events.hpp"
#include "xvfb.hpp"

namespace ondrel::wall {
namespace {

namespace fs = std::filesystem;
namespace shots = window::testing;
using namespace std::chrono_literals;

using shots::push_click;
using shots::push_text;

struct DockWindow : ::testing::Test {
    void SetUp() override {
        if (!shots::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
        server.emplace();
        ASSERT_TRUE(server->running());
        dir = fs::temp_directory_path() / ("ondrel-dock-window-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        app.reset();
        win.reset();
        if (!dir.empty()) fs::remove_all(dir);
    }

    void open() {
        window::WindowOptions o = launch::native_options("ondrel", "Ondrel");
        o.inner_size = {420.0F, 860.0F};
        o.state_file = dir / "window-state.json";
        o.capture_frames = true;
        o.desktop_theme_bus.reset();
        auto opened = window::NativeWindow::open(o);
        ASSERT_TRUE(opened) << opened.error();
        win = std::move(*opened);
        application::AppServices services;
        services.settings_store = settings::SettingsStore(dir / "settings.json");
        worker::WorkerJobs jobs;
        jobs.run_probe = [](const probe::ProbeConfig&, probe::CancelToken cancel,
                            probe::ProbeProgress) -> probe::ProbeJobResult {
            while (!cancel.is_cancelled()) std::this_thread::sleep_for(1ms);
            return tl::make_unexpected(std::string("cancelled"));
        };
        jobs.discover_cameras = [](std::uint64_t) {
            return tl::expected<std::vector<discovery::DiscoveredCamera>, std::string>(
                std::vector<discovery::DiscoveredCamera>{
                    {"192.0.2.10", "Lobby", "Hikvision",
                     "rtsp://192.0.2.10:554/Streaming/Channels/101", std::nullopt, std::nullopt},
                    {"192.0.2.11", "Yard", "Axis", "rtsp://192.0.2.11:554/axis-media/media.amp",
                     std::nullopt, std::nullopt}});
        };
        services.jobs = std::move(jobs);
        services.camera_monitor = [this](std::function<void()>) {
            auto fake = std::make_unique<cameras::FakeMonitor>();
            monitor = fake.get();
            return fake;
        };
        app = application::create_app(
            win->ctx(), std::nullopt,
            [](gui::Ui& ui, const application::AppSnapshot& s, application::ViewState& d) {
                std::vector<application::Action> actions;
                show_wall_dock(ui, s, d, actions);
                return actions;
            },
            textures, std::move(services));
    }
    void frame() {
        const auto build = [this](gui::Ui& ui) { app->update(ui); };
        if (!win->step(build, std::chrono::milliseconds(0))) win->run_frame(build);
    }
    ::testing::AssertionResult frames_until(const std::function<bool()>& done,
                                            std::chrono::seconds limit = 30s) {
        return gui::testing::frames_until([this] { frame(); }, done,
                                          gui::testing::FrameBudget::lasting(limit));
    }
    const gui::AccessNode* find(std::string_view label, gui::Role role, std::size_t nth = 0) {
        const auto& log = win->ctx().accessibility();
        std::size_t seen = 0;
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) == label && n.role == role && seen++ == nth) return &n;
        }
        return nullptr;
    }
    // Clicks a widget once it is drawn, then lets a few frames pass.
    void click(std::string_view label, gui::Role role, std::size_t nth = 0) {
        const gui::AccessNode* n = nullptr;
        ASSERT_TRUE(frames_until([&] { return (n = find(label, role, nth)) != nullptr; }, 10s))
            << label;
        push_click(n->rect.center());
        for (int i = 0; i < 4; ++i) frame();
    }

    std::optional<shots::Xvfb> server;
    fs::path dir;
    cameras::FakeTextureStore textures;
    cameras::FakeMonitor* monitor = nullptr;
    std::unique_ptr<window::NativeWindow> win;
    std::unique_ptr<application::DiagnosticsApp> app;
};

TEST_F(DockWindow, FindAddWatchStopDiagnoseAndRemove) {
    open();
    for (int i = 0; i < 3; ++i) frame();

    click("Scan LAN Cameras", gui::Role::Button);
    ASSERT_TRUE(frames_until([&] { return find("Lobby", gui::Role::Label) != nullptr; }));
    click("Add", gui::Role::Button, 1);
    ASSERT_EQ(app->settings.saved_cameras.size(), 1U);
    EXPECT_EQ(app->settings.saved_cameras[0].name, "Yard");
    ASSERT_NE(monitor, nullptr);
    ASSERT_EQ(monitor->started.size(), 1U);

    click("Camera IP or full rtsp:// URL", gui::Role::TextInput);
    push_text("10.0.0.9");
    for (int i = 0; i < 3; ++i) frame();
    click("Sub Stream", gui::Role::Button);
    click("Add & Watch Live", gui::Role::Button);
    ASSERT_EQ(app->settings.saved_cameras.size(), 2U);
    EXPECT_EQ(app->settings.saved_cameras[1].sanitized_url,
              "rtsp://10.0.0.9:554/Streaming/Channels/102");
    EXPECT_EQ(monitor->started.size(), 2U);
    EXPECT_EQ(app->view.camera_host, "");

    for (int i = 0; i < 4; ++i) frame();
    shots::save_gallery_shot(win->last_frame(), "wall_dock_window.png");

    click("Stop", gui::Role::Button);
    EXPECT_EQ(monitor->stopped.size(), 1U);
    click("Watch", gui::Role::Button);
    EXPECT_EQ(monitor->started.size(), 3U);
    click("Diagnose", gui::Role::Button, 1);
    EXPECT_TRUE(app->probe_job.has_value());
    click("Remove camera", gui::Role::Button);
    ASSERT_EQ(app->settings.saved_cameras.size(), 1U);
    EXPECT_EQ(app->settings.saved_cameras[0].sanitized_url,
              "rtsp://10.0.0.9:554/Streaming/Channels/102");
}

}  // namespace
}  // namespace ondrel::wall
