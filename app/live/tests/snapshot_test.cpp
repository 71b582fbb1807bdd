#include "ondrel/live/snapshot.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "png_reader.hpp"

namespace ondrel::live {
namespace {

namespace fs = std::filesystem;

class SnapshotFiles : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("snapshot-test-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

std::vector<std::uint8_t> gradient(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> rgb(std::size_t{width} * height * 3);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 + i / 3);
    return rgb;
}

TEST_F(SnapshotFiles, WritesAPngThatReadsBackPixelForPixel) {
    const auto rgb = gradient(640, 360);
    const auto path = dir_ / "new" / "deeper" / "shot.png";  // folders made on the way
    auto size = write_png_snapshot(path, 640, 360, rgb);
    ASSERT_TRUE(size) << size.error();
    EXPECT_EQ(*size, fs::file_size(path));
    auto decoded = read_png(path);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 640u);
    EXPECT_EQ(decoded->height, 360u);
    EXPECT_EQ(decoded->rgb, rgb);

    // An existing file is replaced whole.
    const auto small = gradient(2, 1);
    ASSERT_TRUE(write_png_snapshot(path, 2, 1, small));
    EXPECT_EQ(read_png(path)->rgb, small);
}

TEST_F(SnapshotFiles, APathWithoutAFolderGoesIntoTheCurrentFolder) {
    const auto saved = fs::current_path();
    fs::current_path(dir_);
    auto size = write_png_snapshot("plain.png", 4, 4, gradient(4, 4));
    fs::current_path(saved);
    ASSERT_TRUE(size) << size.error();
    EXPECT_TRUE(fs::exists(dir_ / "plain.png"));
}

TEST_F(SnapshotFiles, FailuresNameTheirStep) {
    std::ofstream(dir_ / "a-file") << "x";
    fs::create_directories(dir_ / "a-folder.png");
    const auto rgb = gradient(640, 360);
    struct Case {
        fs::path path;
        std::string prefix;
    };
    const std::vector<Case> cases = {
        {dir_ / "a-file" / "sub" / "shot.png", "create snapshot dir: "},
        {dir_ / "a-folder.png", "create PNG " + (dir_ / "a-folder.png").string() + ": "},
        {"/dev/full", "PNG data: "},
    };
    for (const auto& c : cases) {
        auto result = write_png_snapshot(c.path, 640, 360, rgb);
        ASSERT_FALSE(result) << c.path;
        EXPECT_EQ(result.error().rfind(c.prefix, 0), 0u) << result.error();
        EXPECT_GT(result.error().size(), c.prefix.size()) << result.error();
    }
    // A picture small enough to sit in the write buffer fails when flushed.
    auto tiny = write_png_snapshot("/dev/full", 1, 1, gradient(1, 1));
    ASSERT_FALSE(tiny);
    EXPECT_EQ(tiny.error().rfind("PNG data: ", 0), 0u) << tiny.error();
}

TEST(DisplayPath, InvalidUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(display_path("/tmp/caf\xc3\xa9.png"), "/tmp/caf\xc3\xa9.png");
    EXPECT_EQ(display_path("/tmp/bad\xff.mp4"), "/tmp/bad\xef\xbf\xbd.mp4");
}

}  // namespace
}  // namespace ondrel::live
