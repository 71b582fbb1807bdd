#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include <gtest/gtest.h>

#include "gallery.hpp"
#include "png_file.hpp"

namespace ondrel::window::testing {

// Writes a gallery frame under the build's screenshot folder and checks that
// it is not blank.
inline void save_gallery_shot(const RgbaImage& img, std::string_view file_name) {
    const auto out_dir = std::filesystem::path(ONDREL_SCREENSHOT_DIR);
    std::filesystem::create_directories(out_dir);
    ASSERT_TRUE(write_png(out_dir / file_name, img));
    EXPECT_GT(distinct_colours(img), 50U) << "the frame looks blank";
}

}  // namespace ondrel::window::testing
