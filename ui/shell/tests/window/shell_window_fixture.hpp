#pragma once

// The main window in a real window under Xvfb, with the real application and
// worker, and the input a user gives it pushed into SDL's queue.
#include <SDL2/SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "../../../../app/cameras/tests/fakes.hpp"
#include "gallery.hpp"
#include "gallery_shot.hpp"
#include "ondrel/application/diagnostics_app.hpp"
#include "ondrel/diagnosis/example_trace.hpp"
#include "ondrel/gui/accessibility.hpp"
#include "ondrel/launch/launch.hpp"
#include "ondrel/shell/main_window.hpp"
#include "ondrel/test_support/frames_until.hpp"
#include "ondrel/window/native_window.hpp"
#include "sdl_events.hpp"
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

using window::testing::push_click;
using window::testing::push_text;

// A key press and release; with a modifier, SDL's own modifier state says it
// is held, as a keyboard would.
inline void push_key(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = 1;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
}

inline bool have_xdotool() {
    return std::system("command -v xdotool >/dev/null 2>&1") == 0;
}

struct ShellWindow : ::testing::Test {
    void SetUp() override {
        if (!shots::have_xvfb()) GTEST_SKIP() << "Xvfb is not installed (scripts/install-deps.sh)";
        server.emplace(screen);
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
    void open(application::MainWindowView view) { open({}, std::nullopt, std::move(view)); }
    void open(application::AppServices services = {}, std::optional<std::string> bus = std::nullopt,
              application::MainWindowView view = {}) {
        window::WindowOptions o = launch::native_options("ondrel", "Ondrel");
        o.inner_size = window_size;
        o.state_file = dir / "window-state.json";
        o.capture_frames = true;
        o.desktop_theme_bus = std::move(bus);
        auto opened = window::NativeWindow::open(o);
        ASSERT_TRUE(opened) << opened.error();
        win = std::move(*opened);
        services.settings_store = settings::SettingsStore(dir / "settings.json");
        app = application::create_app(
            win->ctx(), std::nullopt,
            [this, view](gui::Ui& ui, const application::AppSnapshot& s,
                         application::ViewState& d) {
                status = std::string(s.status_text);
                auto actions = view ? view(ui, s, d) : show_main_window(ui, s, d);
                if (!ui.ctx().will_discard()) {
                    probes_asked +=
                        std::count_if(actions.begin(), actions.end(), [](const auto& a) {
                            return std::holds_alternative<application::actions::StartProbe>(a);
                        });
                }
                return actions;
            },
            textures, std::move(services));
    }
    // The window on the Diagnosis tab with the example session, as after a
    // start with a capture.
    void open_on_diagnosis() {
        open();
        app->view.show_startup = false;
        app->active_tab = application::WorkspaceTab::Overview;
        app->apply_session(diagnosis::build_example_session());
        frames(3);
    }
    // One frame, with whatever input SDL holds.
    void frame() {
        const auto build = [this](gui::Ui& ui) { app->update(ui); };
        if (!win->step(build, std::chrono::milliseconds(0))) win->run_frame(build);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    ::testing::AssertionResult frames_until(const std::function<bool()>& done,
                                            std::chrono::seconds limit = 60s) {
        return gui::testing::frames_until([this] { frame(); }, done,
                                          gui::testing::FrameBudget::lasting(limit));
    }

    // The centre of the last frame's widget with that accessible name (and role).
    std::optional<gui::Vec2> find(std::string_view label,
                                  std::optional<gui::Role> role = std::nullopt) const {
        const gui::AccessibilityLog& log = win->ctx().accessibility();
        std::optional<gui::Vec2> found;
        for (const gui::AccessNode& n : log.nodes()) {
            if (log.text(n.label) == label && (!role || n.role == *role)) found = n.rect.center();
        }
        return found;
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
    // Text as the keyboard gives it, a frame after each of SDL's pieces.
    void type(std::string_view text) {
        constexpr std::size_t piece = sizeof(SDL_TextInputEvent::text) - 1;
        for (std::size_t at = 0; at < text.size(); at += piece) {
            push_text(text.substr(at, piece));
            frame();
        }
    }
    // Frames only when input or a repaint is due, as the window's own loop
    // draws them, until it has been idle for a while; returns how many.
    int frames_on_own() {
        const auto build = [this](gui::Ui& ui) { app->update(ui); };
        int drawn = 0;
        for (int idle = 0; idle < 20 && drawn < 200;) {
            if (win->step(build, std::chrono::milliseconds(10))) {
                ++drawn;
                idle = 0;
            } else {
                ++idle;
            }
        }
        return drawn;
    }
    // Runs xdotool against this window, which gets the keyboard first.
    void xdotool(const std::string& args) {
        const std::string focus = "xdotool search --sync --pid " + std::to_string(::getpid()) +
                                  " | head -n1 | xargs -I{} xdotool windowfocus --sync {}";
        ASSERT_EQ(std::system((focus + " && xdotool " + args).c_str()), 0) << args;
    }
    // Clicks a widget and lets the window settle.
    void click(std::string_view label, std::optional<gui::Role> role = std::nullopt) {
        const std::optional<gui::Vec2> at = find(label, role);
        ASSERT_TRUE(at) << "no widget named " << label;
        push_click(*at);
        frames(3);
    }
    // Clicks a text field and types into it.
    void type_into(std::string_view field, std::string_view text) {
        click(field, gui::Role::TextInput);
        push_text(text);
        frames(3);
    }

    // The test server's screen and the window inside it; a test's constructor
    // may give others.
    std::string screen = "1024x768x24";
    gui::Vec2 window_size{1000.0F, 700.0F};
    std::optional<shots::Xvfb> server;
    fs::path dir;
    cameras::FakeTextureStore textures;
    std::unique_ptr<window::NativeWindow> win;
    std::unique_ptr<application::DiagnosticsApp> app;
    std::string status;
    std::ptrdiff_t probes_asked = 0;
};

}  // namespace ondrel::shell::testing
