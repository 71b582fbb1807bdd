// A borderless window with the kit's chrome, for driving under a real window
// manager:
//   chrome_wm_app <title> [<screenshot folder>] [--fixed] [--icon <png>]
// It writes chrome_wm_focused.png and chrome_wm_unfocused.png into the folder
// the first time it draws in each state, chrome_wm_hovered.png the first time
// the pointer rests over the buttons, and ends when its close button is
// clicked. The title bar right of the buttons moves the window and maximizes
// it on a double click. Every primary press and release the toolkit sees is
// printed as "press <x> <y>" or "release <x> <y>". --fixed makes a small
// window that does not resize from its edges; --icon gives the window that PNG
// as its icon.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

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
        std::fprintf(
            stderr,
            "usage: chrome_wm_app <title> [<screenshot folder>] [--fixed] [--icon <png>]\n");
        return 2;
    }
    std::filesystem::path shots;
    std::filesystem::path icon;
    bool fixed = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--fixed") {
            fixed = true;
        } else if (arg == "--icon" && i + 1 < argc) {
            icon = argv[++i];
        } else {
            shots = arg;
        }
    }
    const std::filesystem::path state_dir =
        std::filesystem::temp_directory_path() /
        ("ondrel-chrome-wm-" + std::to_string(static_cast<long>(::getpid())));
    window::WindowOptions o;
    o.title = argv[1];
    o.app_id = "org.example.ondrel";
    o.inner_size = fixed ? gui::Vec2{240.0F, 160.0F} : gui::Vec2{420.0F, 300.0F};
    o.min_inner_size = {200.0F, 150.0F};
    o.resizable = !fixed;
    o.corner_radius = ecomp::kWindowCornerRadius;
    if (!icon.empty()) {
        std::ifstream in(icon, std::ios::binary);
        const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>()};
        o.icon = window::decode_png_rgba(png);
    }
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
        for (const auto& e : ctx.input().events()) {
            const auto* b = std::get_if<gui::PointerButtonEvent>(&e);
            if (b == nullptr || b->button != gui::PointerButton::Primary || ctx.pass_index() > 0)
                continue;
            std::printf("%s %ld %ld\n", b->pressed ? "press" : "release", std::lround(b->pos.x),
                        std::lround(b->pos.y));
            std::fflush(stdout);
        }
        (void)ecomp::show_title_bar_drag_area(ui,
                                              gui::Rect{{80.0F, 0.0F}, {size.x, kTitleBarHeight}});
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
