#include "ondrel/app/app_icon.hpp"

#include <cstddef>
#include <cstdint>

#include <gtest/gtest.h>

namespace ondrel::app {
namespace {

struct Pixel {
    std::uint8_t r, g, b, a;
};

Pixel at(const window::RgbaImage& img, std::uint32_t x, std::uint32_t y) {
    const std::size_t i = (std::size_t{y} * img.width + x) * 4;
    return {img.pixels[i], img.pixels[i + 1], img.pixels[i + 2], img.pixels[i + 3]};
}

TEST(AppIcon, DecodesToA256SquareCameraOnTransparency) {
    const auto icon = app_icon();
    ASSERT_TRUE(icon.has_value());
    ASSERT_EQ(icon->width, 256U);
    ASSERT_EQ(icon->height, 256U);
    ASSERT_EQ(icon->pixels.size(), 256U * 256U * 4U);
    // Transparent around the drawing, opaque inside it.
    for (const auto& [x, y] : {std::pair{0U, 0U}, {255U, 0U}, {0U, 255U}, {255U, 255U}}) {
        EXPECT_EQ(at(*icon, x, y).a, 0) << x << "," << y;
    }
    const Pixel iris = at(*icon, 116, 134);
    EXPECT_EQ(iris.a, 255);
    EXPECT_GT(iris.b, 200);  // the blue iris in the middle of the lens
    // Smooth edges: some pixels are partly covered.
    std::size_t partial = 0;
    for (std::size_t i = 3; i < icon->pixels.size(); i += 4) {
        partial += icon->pixels[i] > 0 && icon->pixels[i] < 255 ? 1 : 0;
    }
    EXPECT_GT(partial, 200U);
}

}  // namespace
}  // namespace ondrel::app
