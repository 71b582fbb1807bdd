#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ondrel/ecomp/fonts.hpp"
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

// How many distinct RGB colours an image holds: a blank frame has few.
inline std::size_t distinct_colours(const RgbaImage& img) {
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 2 < img.pixels.size(); i += 4) {
        colours.insert(std::uint32_t{img.pixels[i]} << 16U |
                       std::uint32_t{img.pixels[i + 1]} << 8U | img.pixels[i + 2]);
    }
    return colours.size();
}

}  // namespace ondrel::window::testing
