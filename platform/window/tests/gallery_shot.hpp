#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string_view>

#include <gtest/gtest.h>

#include "png_file.hpp"

namespace ondrel::window::testing {

// Writes a gallery frame under the build's screenshot folder and checks that
// it is not blank.
inline void save_gallery_shot(const RgbaImage& img, std::string_view file_name) {
    const auto out_dir = std::filesystem::path(ONDREL_SCREENSHOT_DIR);
    std::filesystem::create_directories(out_dir);
    ASSERT_TRUE(write_png(out_dir / file_name, img));
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < img.pixels.size(); i += 4) {
        colours.insert(std::uint32_t{img.pixels[i]} << 16U |
                       std::uint32_t{img.pixels[i + 1]} << 8U | img.pixels[i + 2]);
    }
    EXPECT_GT(colours.size(), 50U) << "the frame looks blank";
}

}  // namespace ondrel::window::testing
