#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ondrel/ecomp/fonts.hpp"
#include "ondrel/ecomp/theme.hpp"
#include "ondrel/window/native_window.hpp"
#include "png_file.hpp"

namespace ondrel::window::testing {

// A capturing window for a widget gallery, drawn with the kit's fonts.
inline auto open_gallery_window(const std::string& title, gui::Vec2 size,
                                const std::filesystem::path& dir) {
    WindowOptions o;
    o.title = title;
    o.app_id = "org.example.ondrel";
    o.inner_size = size;
    o.min_inner_size = {200, 150};
    o.state_file = dir / "window-state.json";
    o.capture_frames = true;
    auto opened = NativeWindow::open(o);
    if (opened) ecomp::install_fonts((*opened)->ctx());
    return opened;
}

// The RGB colours an image holds, as 0xRRGGBB.
inline std::set<std::uint32_t> colours_in(const RgbaImage& img) {
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 2 < img.pixels.size(); i += 4) {
        colours.insert(std::uint32_t{img.pixels[i]} << 16U |
                       std::uint32_t{img.pixels[i + 1]} << 8U | img.pixels[i + 2]);
    }
    return colours;
}

// How many distinct RGB colours an image holds: a blank frame has few.
inline std::size_t distinct_colours(const RgbaImage& img) {
    return colours_in(img).size();
}

// Runs a few frames drawing `half` in the dark theme on the left and the
// light theme on the right.
inline void run_themed_halves(NativeWindow& window,
                              const std::function<void(gui::Ui&, const ecomp::ThemeTokens&)>& half,
                              const std::function<void(gui::Ui&)>& after = {}) {
    const ecomp::ThemeTokens dark = ecomp::ThemeTokens::dark_preset();
    const ecomp::ThemeTokens light = ecomp::ThemeTokens::light_preset();
    const auto build = [&](gui::Ui& ui) {
        ecomp::apply_theme(dark, ui);
        const gui::Vec2 size = ui.ctx().input().screen_size();
        for (int side = 0; side < 2; ++side) {
            gui::UiBuilder b;
            b.max_rect = gui::Rect::from_min_size({side * size.x / 2.0F + 12.0F, 12.0F},
                                                  {size.x / 2.0F - 24.0F, size.y - 24.0F});
            (void)ui.child(std::move(b), [&](gui::Ui& c) { half(c, side == 0 ? dark : light); });
        }
        if (after) after(ui);
    };
    for (int i = 0; i < 3; ++i) window.run_frame(build);
    // Characters the frames met are baked in the background: wait for the
    // bake, so that the last frame, the one photographed, draws them.
    window.ctx().build_fonts();
    window.run_frame(build);
}

}  // namespace ondrel::window::testing
