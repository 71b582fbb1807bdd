// The main window in a real window under Xvfb, with the real application and
// worker: a capture dropped on it is imported and diagnosed, the window is
// photographed in both themes and with the Export menu open, and the state
// file it leaves holds no session text.
#include <SDL2/SDL.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "../../../../app/cameras/tests/fakes.hpp"
#include "gallery.hpp"
#include "gallery_shot.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/launch/launch.hpp"
#include "ondrel/shell/main_window.hpp"
#include "ondrel/window/native_window.hpp"
#include "sdl_events.hpp"
#include "xvfb.hpp"

namespace ondrel::shell {
namespace {

namespace fs = std::filesystem;
namespace shots = window::testing;
using namespace std::chrono_literals;

std::uint32_t pixel(const window::RgbaImage& img, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * img.width + x) * 4;
    return std::uint32_t{img.pixels[i]} << 16U | std::uint32_t{img.pixels[i + 1]} << 8U |
           img.pixels[i + 2];
}

void push_drop(const std::string& path) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    // SDL frees the text with SDL_free once the event is read.
    e.drop.file = static_cast<char*>(SDL_malloc(path.size() + 1));
    std::memcpy(e.drop.file, path.c_str(), path.size() + 1);
    e.drop.windowID = 1;
    SDL_PushEvent(&e);
}

using shots::push_click;

struct ShellWindow : ::testing::Test {
    void SetUp() override {
        if (!shots::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
        server.emplace();
        ASSERT_TRUE(server->running());
        dir = fs::temp_directory_path() / ("ondrel-shell-window-" + std::to_string(::getpid()));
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
        o.inner_size = {1000.0F, 700.0F};  // inside the test server's screen
        o.state_file = dir / "window-state.json";
        o.capture_frames = true;
        o.desktop_theme_bus.reset();
        auto opened = window::NativeWindow::open(o);
        ASSERT_TRUE(opened) << opened.error();
        win = std::move(*opened);
        application::AppServices services;
        services.settings_store = settings::SettingsStore(dir / "settings.json");
        app = application::create_app(
            win->ctx(), std::nullopt,
            [this](gui::Ui& ui, const application::AppSnapshot& s, application::ViewState& d) {
                status = std::string(s.status_text);
                return show_main_window(ui, s, d);
            },
            textures, std::move(services));
    }
    // One frame, with whatever input SDL holds.
    void frame() {
        const auto build = [this](gui::Ui& ui) { app->update(ui); };
        if (!win->step(build, std::chrono::milliseconds(0))) win->run_frame(build);
    }
    bool frames_until(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            frame();
            if (done()) return true;
            std::this_thread::sleep_for(5ms);
        }
        return false;
    }

    std::optional<shots::Xvfb> server;
    fs::path dir;
    cameras::FakeTextureStore textures;
    std::unique_ptr<window::NativeWindow> win;
    std::unique_ptr<application::DiagnosticsApp> app;
    std::string status;
};

TEST_F(ShellWindow, DroppedCaptureIsDiagnosedAndShownInBothThemes) {
    open();
    frame();
    const std::string capture = std::string(ONDREL_CAPTURES_DIR) + "/h264-tcp-interleaved.pcap";
    push_drop(capture);
    ASSERT_TRUE(frames_until([&] { return status.rfind("Diagnosis complete", 0) == 0; }))
        << "last status: " << status;
    // Let the menus settle their widths.
    for (int i = 0; i < 4; ++i) frame();

    for (const bool dark : {true, false}) {
        app->settings.theme =
            dark ? settings::ThemePreference::Dark : settings::ThemePreference::Light;
        for (int i = 0; i < 3; ++i) frame();
        const window::RgbaImage img = win->last_frame();
        shots::save_gallery_shot(img, dark ? "shell_window_dark.png" : "shell_window_light.png");
        // Title bar in the page background, status bar in the surface colour.
        EXPECT_EQ(pixel(img, img.width / 2 + 200, 4), dark ? 0x0D1015U : 0xF4F6F9U);
        EXPECT_EQ(pixel(img, img.width / 2, img.height - 3), dark ? 0x13171EU : 0xECF0F5U);
    }

    // The Export menu, opened with a click on its title.
    app->settings.theme = settings::ThemePreference::Dark;
    frame();
    const gui::AccessibilityLog& log = win->ctx().accessibility();
    std::optional<gui::Vec2> export_title;
    for (const gui::AccessNode& n : log.nodes()) {
        if (log.text(n.label) == "Export") export_title = n.rect.center();
    }
    ASSERT_TRUE(export_title);
    push_click(*export_title);
    for (int i = 0; i < 4; ++i) frame();
    bool row_shown = false;
    for (const gui::AccessNode& n : win->ctx().accessibility().nodes()) {
        if (win->ctx().accessibility().text(n.label) == "PDF Proof Report (.pdf)") row_shown = true;
    }
    EXPECT_TRUE(row_shown);
    shots::save_gallery_shot(win->last_frame(), "shell_window_export_menu.png");
}

TEST_F(ShellWindow, StateFileKeepsNoSessionTextOrUserName) {
    open();
    frame();
    app->view.probe_url = "rtsp://secretuser:pw@10.0.0.9/stream";
    app->open_capture_file(std::string(ONDREL_CAPTURES_DIR) + "/h264-tcp-interleaved.pcap");
    ASSERT_TRUE(frames_until([&] { return status.rfind("Diagnosis complete", 0) == 0; }));
    app.reset();
    ASSERT_TRUE(win->save_state_now());
    std::ifstream in(dir / "window-state.json");
    const std::string saved{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(saved.empty());
    for (const std::string& secret :
         {std::string("secretuser"), std::string("10.0.0.9"), std::string("h264-tcp-interleaved"),
          std::string("Diagnosis complete"), std::string("rtsp://")}) {
        EXPECT_EQ(saved.find(secret), std::string::npos) << secret << " in " << saved;
    }
}

}  // namespace
}  // namespace ondrel::shell
