/*
 * Tests read_file_bytes on real files in a scratch directory: the content must come back byte for
 * byte, the limit must hold exactly, and other kinds of path must be refused with the right text.
 */
#include "ondrel/platform/file_input.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "scratch_dir.hpp"

namespace ondrel::platform {
namespace {

namespace fs = std::filesystem;

using FileInput = ScratchDir;

TEST_F(FileInput, ReadsWholeRegularFilesWithinTheLimit) {
    // The explicit length keeps the zero byte in the string. The 200,000 further bytes exceed the
    // 65,536-byte read buffer, so several reads are needed.
    const std::string content = std::string("a\0b", 3) + std::string(200'000, 'z');
    std::ofstream(dir_ / "f", std::ios::binary) << content;
    const auto read = read_file_bytes(dir_ / "f", content.size());
    ASSERT_TRUE(read) << read.error().text;
    EXPECT_EQ(*read, content);

    // A limit equal to the size passed above; one byte less is refused.
    const auto too_large = read_file_bytes(dir_ / "f", content.size() - 1);
    ASSERT_FALSE(too_large);
    EXPECT_EQ(too_large.error().kind, IoErrorKind::file_too_large);
}

TEST_F(FileInput, RefusesWhatIsNotARegularFile) {
    // Nobody writes to this pipe, so a blocking open would hang the test.
    ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
    fs::create_directory(dir_ / "dir");
    struct Case {
        fs::path path;
        std::string text;
    };
    const Case cases[] = {
        {dir_ / "pipe", "not a regular file"},
        {dir_ / "dir", "Is a directory (os error 21)"},
        {dir_ / "missing", "No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) {
        const auto read = read_file_bytes(c.path, 1024);
        ASSERT_FALSE(read) << c.path;
        EXPECT_EQ(read.error().text, c.text);
    }
}

}  // namespace
}  // namespace ondrel::platform
