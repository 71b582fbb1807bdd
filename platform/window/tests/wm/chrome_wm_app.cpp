// A borderless window with the kit's chrome, for driving under a real window
// manager: chrome_wm_app <title> [<screenshot folder>]. It writes
// chrome_wm_focused.png and chrome_wm_unfocused.png into the folder the first
// time it draws in each state, chrome_wm_hovered.png the first time the
// pointer rests over the buttons, and ends when its close button is clicked.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/ecomp/window_chrome.hpp"
#include "ondrel/window/native_window.hpp"
#include "png_file.hpp"

namespace {

using namespace ondrel;

constexpr float kTitleBarHeight = 38.0F;
constexpr gui::Vec2 kControlsAt{12.0F, 6.0F};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: chrome_wm_app <title> [<screenshot folder>]\n");
        return 2;
    }
    const std::filesystem::path shots = argc > 2 ? argv[2] : "";
    const std::filesystem::path state_dir =
        std::filesystem::temp_directory_path() /
        ("ondrel-chrome-wm-" + std::to_string(static_cast<long>(::getpid())));
    window::WindowOptions o;
    o.title = argv[1];
    o.app_id = "org.example.ondrel";
    o.inner_size = {420.0F, 300.0F};
    o.min_inner_size = {200.0F, 150.0F};
    o.state_file = state_dir / "window-state.json";
    o.persist = false;
    o.capture_frames = !shots.empty();
    auto opened = window::NativeWindow::open(o);
    if (!opened) {
        std::fprintf(stderr, "cannot open the window: %s\n", opened.error().c_str());
        return 1;
    }
    window::NativeWindow& win = **opened;
    ecomp::install_fonts(win.ctx());
    const ecomp::ThemeTokens tokens = ecomp::ThemeTokens::dark_preset();

    bool quit = false;
    bool focused = true;
    bool hovered = false;
    const auto build = [&](gui::Ui& ui) {
        ecomp::apply_theme(tokens, ui);
        gui::Context& ctx = ui.ctx();
        const gui::Vec2 size = ctx.input().screen_size();
        const std::uint8_t r = ecomp::window_corner_radius(ctx);
        const ecomp::MenuBarColors colours = ecomp::read_menu_bar_colors(ctx);
        ui.painter().rect_filled(gui::Rect{{0, 0}, size}, gui::CornerRadius::same(r),
                                 tokens.background);
        const gui::Rect bar{{0, 0}, {size.x, kTitleBarHeight}};
        ui.painter().rect_filled(bar, gui::CornerRadius{r, r, 0, 0}, colours.background);
        ctx.add_window_drag_area(gui::Rect{{80.0F, 0.0F}, {size.x, kTitleBarHeight}});
        focused = ctx.viewport().focused.value_or(true);
        const bool maximized = ctx.viewport().maximized.value_or(false);
        const gui::Rect cluster = gui::Rect::from_min_size(
            kControlsAt, {ecomp::kWindowControlsWidth, ecomp::kWindowControlsHeight});
        const auto pointer = ctx.input().pointer_pos();
        hovered = pointer && cluster.contains(*pointer);
        gui::UiBuilder b;
        b.max_rect = cluster;
        b.layout = gui::Layout::left_to_right(gui::Align::Center);
        (void)ui.child(std::move(b), [&](gui::Ui& row) {
            if (ecomp::show_window_controls(
                    row, colours, maximized, focused,
                    ecomp::window_control_labels(ecomp::LanguageId::English)))
                quit = true;
        });
        ecomp::handle_window_resize_edges(ctx);
        ecomp::paint_root_hairline(ctx);
    };

    bool saved[2] = {false, false};
    bool saved_hover = false;
    auto last_frame = std::chrono::steady_clock::now();
    while (!quit && !win.close_requested()) {
        bool ran = win.step(build, std::chrono::milliseconds(50));
        // Focus and window-state changes come without input: look again
        // now and then.
        if (!ran &&
            std::chrono::steady_clock::now() - last_frame > std::chrono::milliseconds(150)) {
            win.run_frame(build);
            ran = true;
        }
        if (!ran) continue;
        last_frame = std::chrono::steady_clock::now();
        const int state = focused ? 1 : 0;
        if (!shots.empty() && !saved[state]) {
            std::filesystem::create_directories(shots);
            const auto name = focused ? "chrome_wm_focused.png" : "chrome_wm_unfocused.png";
            if (window::write_png(shots / name, win.last_frame())) saved[state] = true;
        }
        if (!shots.empty() && hovered && focused && !saved_hover) {
            saved_hover = window::write_png(shots / "chrome_wm_hovered.png", win.last_frame());
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(state_dir, ec);
    return 0;
}
