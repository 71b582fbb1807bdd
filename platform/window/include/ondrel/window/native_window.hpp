#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "ondrel/gui/color.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/window/hit_test.hpp"
#include "ondrel/window/repaint_sink.hpp"
#include "ondrel/window/rgba_image.hpp"
#include "ondrel/window/state_file.hpp"

namespace ondrel::window {

struct WindowOptions {
    std::string title = "Ondrel";
    std::string app_name = "Ondrel";  // folder of the state file
    std::string app_id;               // reported to the desktop (WM_CLASS / app id)
    gui::Vec2 inner_size{1380.0F, 860.0F};
    gui::Vec2 min_inner_size{980.0F, 620.0F};
    bool borderless = true;
    bool resizable = true;  // from the edges, by the toolkit's zone rule
    // A borderless window is cut to this corner radius (points) while it is
    // neither maximized nor full screen, where the desktop allows it (X11);
    // 0 keeps it rectangular.
    float corner_radius = 0.0F;
    std::optional<RgbaImage> icon;
    // The state file; absent: under the per-user data directory.
    std::optional<std::filesystem::path> state_file;
    bool persist = true;
    // Keep the pixels of every frame for last_frame() (costly; for tests).
    bool capture_frames = false;
    // When set, the toolkit's system theme follows the desktop's light or dark
    // preference, read from the portal on this bus (session_bus_address() for
    // the login's own); a change asks for a frame. Absent: dark.
    std::optional<std::string> desktop_theme_bus;
    // Painted the moment the window exists and behind every frame, so the
    // window never shows black while the first frame is being prepared.
    gui::Color32 background = gui::Color32::from_rgb(0, 0, 0);
    // Given the toolkit context before the window is made, so that what the
    // first frame needs (a font bake started ahead) is prepared meanwhile.
    std::function<void(gui::Context&)> prepare;
};

// A native SDL2 window with an OpenGL 3 context that hosts one toolkit
// context. The loop sleeps until input arrives or a repaint falls due.
class NativeWindow {
  public:
    using Build = std::function<void(gui::Ui&)>;

    [[nodiscard]] static tl::expected<std::unique_ptr<NativeWindow>, std::string> open(
        const WindowOptions& options);
    ~NativeWindow();
    NativeWindow(const NativeWindow&) = delete;
    NativeWindow& operator=(const NativeWindow&) = delete;

    [[nodiscard]] gui::Context& ctx();
    [[nodiscard]] SdlRepaintSink repaint_sink() const;
    [[nodiscard]] bool close_requested() const;

    // Waits up to `max_wait` for input or a due repaint and then runs one
    // frame; returns whether a frame ran.
    bool step(const Build& build, std::chrono::milliseconds max_wait);
    // Runs one frame now, whatever is pending.
    void run_frame(const Build& build);
    // Frames until the window is asked to close; then saves the state.
    void run(const Build& build);

    // The pixels of the last rendered frame (read before the buffer swap).
    [[nodiscard]] RgbaImage last_frame() const;
    [[nodiscard]] gui::Vec2 inner_size() const;
    // What the borderless window's hit test answers at a point, by the drag
    // areas of the last frame.
    [[nodiscard]] HitResult hit_test_at(gui::Vec2 point) const;
    [[nodiscard]] bool hit_test_installed() const;
    // True on X11: the drag areas are left out of the hit test, presses on
    // them reach the toolkit (a double click included), and a StartWindowDrag
    // request hands the move to the window manager. Elsewhere a press on a
    // drag area moves the window directly and the toolkit never sees it.
    [[nodiscard]] bool drags_through_toolkit() const;
    [[nodiscard]] const std::optional<std::string>& state_error() const;
    [[nodiscard]] tl::expected<void, std::string> save_state_now();

    struct Impl;

  private:
    explicit NativeWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace ondrel::window
