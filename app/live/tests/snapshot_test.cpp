/*
 * Checks that a picture written as a PNG reads back unchanged, that a failed write names its step
 * and leaves the old file as it was, and that paths are shown as valid UTF-8. The tests fill RGB
 * buffers with gradient or noise, hand them to write_png_snapshot and look at the outcome through
 * read_png, the raw bytes or the file mode. The SnapshotFiles tests work in a folder that is made
 * before each one and removed after it. One of them writes from a forked child, whose exit code
 * carries the verdict back.
 */
#include "ondrel/live/snapshot.hpp"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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
    // Widened before multiplying, so the product is not computed in 32 bits.
    std::vector<std::uint8_t> rgb(std::size_t{width} * height * 3);
    // Neighbouring bytes differ, so swapped channels or shifted rows would show: the first four
    // are 0, 7, 14 and 22.
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 + i / 3);
    return rgb;
}

// Pixels that deflate cannot shrink, so the PNG is as large as the picture.
std::vector<std::uint8_t> noise(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> rgb(std::size_t{width} * height * 3);
    // The start of a xorshift generator. Being fixed, it gives the same bytes on every run; it
    // must not be 0, since shifts and xors would keep it at 0.
    std::uint32_t state = 2463534242u;
    for (auto& byte : rgb) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return rgb;
}

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

mode_t mode_of(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    // Keeps the permission, set-id and sticky bits and drops the file type. If stat failed, the
    // mode reads 0 because `info` starts zeroed.
    return info.st_mode & 07777;
}

// Looks only at the folder itself, not below it, so it has to be given the one the picture was
// written to.
bool has_temporaries(const fs::path& dir) {
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().ends_with(".part")) return true;
    }
    return false;
}

TEST_F(SnapshotFiles, WritesAPngThatReadsBackPixelForPixel) {
    const auto path = dir_ / "new" / "deeper" / "shot.png";  // folders made on the way
    tl::expected<std::uint64_t, std::string> size;
    // Noise makes the largest PNG a picture of this size can have.
    for (const auto& rgb : {gradient(640, 360), noise(640, 360)}) {
        size = write_png_snapshot(path, 640, 360, rgb);
        ASSERT_TRUE(size) << size.error();
        EXPECT_EQ(*size, fs::file_size(path));
        auto decoded = read_png(path);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, 640u);
        EXPECT_EQ(decoded->height, 360u);
        EXPECT_TRUE(decoded->rgb == rgb);
    }

    // An existing file is replaced whole, and a picture is the user's alone.
    ::chmod(path.c_str(), 0644);
    const auto small = gradient(2, 1);
    // With this mask a file created in the ordinary way would get 0644, and the old file was just
    // set to 0644 too, so the 0600 expected below can only come from the writer.
    const mode_t saved_mask = ::umask(022);
    size = write_png_snapshot(path, 2, 1, small);
    ::umask(saved_mask);
    ASSERT_TRUE(size) << size.error();
    EXPECT_EQ(*size, fs::file_size(path));
    EXPECT_EQ(read_png(path)->rgb, small);
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_FALSE(has_temporaries(path.parent_path()));
}

TEST_F(SnapshotFiles, APathWithoutAFolderGoesIntoTheCurrentFolder) {
    const auto saved = fs::current_path();
    // The current folder belongs to the whole process. It is put back before the assertion,
    // because a failed ASSERT returns at once and TearDown then removes dir_.
    fs::current_path(dir_);
    auto size = write_png_snapshot("plain.png", 4, 4, gradient(4, 4));
    fs::current_path(saved);
    ASSERT_TRUE(size) << size.error();
    EXPECT_TRUE(fs::exists(dir_ / "plain.png"));
}

TEST_F(SnapshotFiles, FailuresNameTheirStep) {
    // A file where a folder is needed and a folder where a file is needed make the two steps fail,
    // without relying on permissions that root would bypass.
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
    };
    for (const auto& c : cases) {
        auto result = write_png_snapshot(c.path, 640, 360, rgb);
        ASSERT_FALSE(result) << c.path;
        // rfind from position 0 can match only at the very start, so this is a prefix test. The
        // next check wants a reason after the prefix.
        EXPECT_EQ(result.error().rfind(c.prefix, 0), 0u) << result.error();
        EXPECT_GT(result.error().size(), c.prefix.size()) << result.error();
    }
    EXPECT_EQ(write_png_snapshot(dir_ / "a-folder.png", 4, 4, gradient(4, 4)).error(),
              "create PNG " + (dir_ / "a-folder.png").string() + ": Is a directory");
}

// A file size limit, set in a child process so that it binds root too, stands
// in for a disk that fills up while the picture is written.
TEST_F(SnapshotFiles, AWriteThatFailsLeavesTheOldPictureWhole) {
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        rlim_t limit;  // bytes the child may write to any file
    };
    // The noise picture has 691200 bytes of pixels, so 64 KiB runs out midway. For the single
    // pixel, the PNG signature (8 bytes) and header chunk (25) alone exceed 16.
    const Case cases[] = {
        {640, 360, 64 * 1024},
        // Smaller than any buffer the writer may keep.
        {1, 1, 16},
    };
    const auto path = dir_ / "shot.png";
    const auto old_picture = gradient(640, 360);
    ASSERT_TRUE(write_png_snapshot(path, 640, 360, old_picture));
    const auto old_bytes = read_bytes(path);
    for (const auto& c : cases) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child leaves only through _exit. Returning from the test would run TearDown in the
        // child and remove the folder the parent still needs.
        if (child == 0) {
            // Without this the signal's default action would kill the child before the writer
            // could report an error.
            std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
            const rlimit limit{c.limit, c.limit};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(2);
            const auto written =
                write_png_snapshot(path, c.width, c.height, noise(c.width, c.height));
            if (written) ::_exit(3);
            if (written.error() == "PNG data: File too large") ::_exit(0);
            std::fprintf(stderr, "%s\n", written.error().c_str());
            ::_exit(4);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << c.width << "x" << c.height;
        EXPECT_EQ(WEXITSTATUS(status), 0)
            << c.width << "x" << c.height << ": 3 succeeded, 4 other error (printed above)";
        // Compared byte for byte, as a rewritten file could decode to the same pixels.
        EXPECT_TRUE(read_bytes(path) == old_bytes) << c.width << "x" << c.height;
        EXPECT_FALSE(has_temporaries(dir_));
    }
    const auto decoded = read_png(path);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->rgb == old_picture);
}

TEST(DisplayPath, InvalidUtf8BecomesReplacementCharacters) {
    EXPECT_EQ(display_path("/tmp/caf\xc3\xa9.png"), "/tmp/caf\xc3\xa9.png");
    // The byte ff never occurs in UTF-8, so it becomes U+FFFD, encoded as ef bf bd; the valid pair
    // c3 a9 above passes unchanged.
    EXPECT_EQ(display_path("/tmp/bad\xff.mp4"), "/tmp/bad\xef\xbf\xbd.mp4");
}

}  // namespace
}  // namespace ondrel::live
