#pragma once

// The main window in a real window under Xvfb with the real application and
// worker, and SDL input pushed as a user would give it.
#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <gtest/gtest.h>

#include "../../../../app/cameras/tests/fakes.hpp"
#include "gallery.hpp"
#include "gallery_shot.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/launch/launch.hpp"
#include "ondrel/shell/main_window.hpp"
#include "ondrel/window/native_window.hpp"
#include "xvfb.hpp"

namespace ondrel::shell::testing {

namespace fs = std::filesystem;
namespace shots = window::testing;
using namespace std::chrono_literals;

inline std::uint32_t pixel(const window::RgbaImage& img, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * img.width + x) * 4;
    return std::uint32_t{img.pixels[i]} << 16U | std::uint32_t{img.pixels[i + 1]} << 8U |
           img.pixels[i + 2];
}

inline void push_drop(const std::string& path) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    // SDL frees the text with SDL_free once the event is read.
    e.drop.file = static_cast<char*>(SDL_malloc(path.size() + 1));
    std::memcpy(e.drop.file, path.c_str(), path.size() + 1);
    e.drop.windowID = 1;
    SDL_PushEvent(&e);
}

inline void push_click(gui::Vec2 at) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.windowID = 1;
    move.motion.x = static_cast<Sint32>(at.x);
    move.motion.y = static_cast<Sint32>(at.y);
    SDL_PushEvent(&move);
    for (const Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event b{};
        b.type = type;
        b.button.windowID = 1;
        b.button.button = SDL_BUTTON_LEFT;
        b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        b.button.clicks = 1;
        b.button.x = static_cast<Sint32>(at.x);
        b.button.y = static_cast<Sint32>(at.y);
        SDL_PushEvent(&b);
    }
}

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

    // The window with the application started without a source; `view`
    // replaces the main window when given.
    void open(application::MainWindowView view = {}) {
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
            [this, view](gui::Ui& ui, const application::AppSnapshot& s,
                         application::ViewState& d) {
                status = std::string(s.status_text);
                return view ? view(ui, s, d) : show_main_window(ui, s, d);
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

    // Where the last frame drew a widget of that accessible name.
    std::optional<gui::Rect> rect_of(std::string_view label) const {
        const gui::AccessibilityLog& log = win->ctx().accessibility();
        std::optional<gui::Rect> found;
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) == label) found = n.rect;
        }
        return found;
    }
    bool shown(std::string_view label) const { return rect_of(label).has_value(); }
    // Clicks the widget, then lets a few frames pass.
    void click(std::string_view label) {
        const std::optional<gui::Rect> r = rect_of(label);
        ASSERT_TRUE(r) << "no widget named " << label;
        push_click(r->center());
        for (int i = 0; i < 3; ++i) frame();
    }
    // Text as the keyboard gives it, in SDL's pieces.
    void type(std::string_view text) {
        while (!text.empty()) {
            SDL_Event e{};
            e.type = SDL_TEXTINPUT;
            e.text.windowID = 1;
            const std::size_t n = std::min(text.size(), sizeof(e.text.text) - 1);
            std::memcpy(e.text.text, text.data(), n);
            SDL_PushEvent(&e);
            text.remove_prefix(n);
            frame();
        }
    }

    std::optional<shots::Xvfb> server;
    fs::path dir;
    cameras::FakeTextureStore textures;
    std::unique_ptr<window::NativeWindow> win;
    std::unique_ptr<application::DiagnosticsApp> app;
    std::string status;
};

}  // namespace ondrel::shell::testing
