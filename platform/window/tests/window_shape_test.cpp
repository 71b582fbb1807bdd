#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

#include "ondrel/window/rgba_image.hpp"
#include "png_file.hpp"
#include "rounded_outline.hpp"

namespace ondrel::window {
namespace {

// Which pixels the rectangles cover, each at most once.
std::vector<int> coverage(const std::vector<PixelRect>& rects, int w, int h) {
    std::vector<int> hits(static_cast<std::size_t>(w * h), 0);
    for (const PixelRect& r : rects) {
        for (int y = r.y; y < r.y + r.height; ++y) {
            for (int x = r.x; x < r.x + r.width; ++x) {
                if (x >= 0 && y >= 0 && x < w && y < h) ++hits[static_cast<std::size_t>(y * w + x)];
            }
        }
    }
    return hits;
}

// The definition: a pixel belongs when its centre lies inside the outline.
bool inside(int x, int y, int w, int h, int r) {
    const double px = x + 0.5;
    const double py = y + 0.5;
    const double cx = std::clamp(px, static_cast<double>(r), static_cast<double>(w - r));
    const double cy = std::clamp(py, static_cast<double>(r), static_cast<double>(h - r));
    return std::hypot(px - cx, py - cy) <= r;
}

TEST(RoundedOutline, CoversExactlyThePixelsInsideTheCorners) {
    struct Case {
        int w, h, radius, effective;
    };
    const Case cases[] = {
        {420, 300, 10, 10},
        {31, 17, 10, 8},   // cut to half the shorter side
        {20, 20, 10, 10},  // no straight middle left
        {5, 3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " r" << c.radius);
        const auto rects = rounded_outline(c.w, c.h, c.radius);
        const auto hits = coverage(rects, c.w, c.h);
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                ASSERT_EQ(hits[static_cast<std::size_t>(y * c.w + x)],
                          inside(x, y, c.w, c.h, c.effective) ? 1 : 0)
                    << "pixel " << x << "," << y;
            }
        }
    }
    // The first row of a 10-point corner starts 7 pixels in; the corner
    // pixel itself is out.
    const auto rects = rounded_outline(420, 300, 10);
    EXPECT_EQ(rects[0], (PixelRect{7, 0, 406, 1}));
    EXPECT_EQ(coverage(rects, 420, 300)[0], 0);
}

TEST(RoundedOutline, SquareAndEmptyWindows) {
    EXPECT_EQ(rounded_outline(420, 300, 0), (std::vector<PixelRect>{{0, 0, 420, 300}}));
    EXPECT_EQ(rounded_outline(420, 300, -4), (std::vector<PixelRect>{{0, 0, 420, 300}}));
    EXPECT_TRUE(rounded_outline(0, 300, 10).empty());
    EXPECT_TRUE(rounded_outline(420, -1, 10).empty());
}

std::vector<std::uint8_t> bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Overwrites the image size in IHDR and mends the chunk's CRC.
void set_header_size(std::vector<std::uint8_t>& png, std::uint32_t w, std::uint32_t h) {
    const auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            png[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    };
    put(16, w);
    put(20, h);
    const uLong crc = crc32(0L, png.data() + 12, 17);  // "IHDR" and its 13 bytes
    put(29, static_cast<std::uint32_t>(crc));
}

TEST(DecodePng, ReadsRgbaAndRefusesWhatIsNotAWholePng) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("ondrel-png-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    RgbaImage img;
    img.width = 3;
    img.height = 2;
    img.pixels = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0,  255, 0,
                  1,   2, 3, 4,   5, 6,   7, 8,   9, 10, 11,  12};
    ASSERT_TRUE(write_png(dir / "small.png", img));
    const std::vector<std::uint8_t> good = bytes_of(dir / "small.png");
    std::filesystem::remove_all(dir);

    const auto decoded = decode_png_rgba(good);
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->width, 3U);
    EXPECT_EQ(decoded->height, 2U);
    EXPECT_EQ(decoded->pixels, img.pixels);

    const std::vector<std::uint8_t> truncated(good.begin(), good.end() - 20);
    std::vector<std::uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0xFF;
    std::vector<std::uint8_t> huge = good;
    set_header_size(huge, 5000, 5000);
    std::vector<std::uint8_t> wide_but_fine = good;
    set_header_size(wide_but_fine, 4096, 1);  // passes the header, data too short
    const std::vector<std::uint8_t> text = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
    const std::vector<const std::vector<std::uint8_t>*> bads = {&truncated, &flipped, &huge,
                                                                &wide_but_fine, &text};
    for (const auto* bad : bads) {
        EXPECT_FALSE(decode_png_rgba(*bad).has_value()) << bad->size() << " bytes";
    }
    EXPECT_FALSE(decode_png_rgba({}).has_value());
}

}  // namespace
}  // namespace ondrel::window
