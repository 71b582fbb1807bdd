/*
 * Checks whole-file reads and streams against real files: ordinary ones in a temporary directory,
 * a named pipe, /dev/null, and kernel files whose claimed size differs from their content. Files
 * are cut or extended between opening and reading, so the size changes happen at a known point
 * rather than by a race. Expected error texts are compared with the system's English messages.
 * Tests that need sysfs or procfs are skipped where the file is absent.
 */
#include <ondrel/file/file_stream.hpp>
#include <ondrel/file/read_file.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ondrel::file {
namespace {

namespace fs = std::filesystem;

// A directory named after the process and the running test, so parallel test processes do not
// share one. It must be created inside a test, since the name comes from current_test_info(). Two
// at once in the same test would have the same path, and the second would wipe the first.
class TempDir {
  public:
    TempDir() {
        path_ = fs::temp_directory_path() /
                ("ondrel-file-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process number may have left behind.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Replaces any earlier content. The temporary stream is closed at the end of its statement, so the
// bytes are in the file before the path is returned.
fs::path write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

TEST(ReadFile, ReadsWholeFilesOfEverySize) {
    const TempDir dir;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{70000}}) {
        std::string text(size, 'x');
        // A repeating alphabet rather than one letter, so that bytes put in the wrong place make
        // the comparison fail.
        for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
        const auto path = write(dir.path() / "f.bin", text);
        const auto file = read_file(path, 1 << 20);
        ASSERT_TRUE(file) << file.error().reason;
        EXPECT_EQ(file->text(), text) << size;
        EXPECT_EQ(file->bytes().size(), size);
    }
}

TEST(ReadFile, ErrorsCarryAKind) {
    const TempDir dir;
    const auto big = write(dir.path() / "big.bin", std::string(41, 'x'));
    struct Case {
        fs::path path;
        std::uint64_t limit;
        FileErrorKind kind;
        std::string reason;
        int os_error;
    };
    const Case cases[] = {
        {dir.path() / "missing", 100, FileErrorKind::open_failed, "No such file or directory",
         ENOENT},
        {dir.path(), 100, FileErrorKind::not_regular, "Is a directory", EISDIR},
        {"/dev/null", 100, FileErrorKind::not_regular, "not a regular file", 0},
        {big, 40, FileErrorKind::too_large, "file of 41 bytes is larger than the 40 bytes allowed",
         0},
    };
    for (const Case& c : cases) {
        const auto file = read_file(c.path, c.limit);
        ASSERT_FALSE(file) << c.path;
        EXPECT_EQ(file.error().kind, c.kind) << c.path;
        EXPECT_EQ(file.error().reason, c.reason) << c.path;
        EXPECT_EQ(file.error().os_error, c.os_error) << c.path;
    }
    // The limit is inclusive: 41 bytes fit a limit of 41, and the probe for growth then finds the
    // end of the file.
    EXPECT_TRUE(read_file(big, 41));
}

TEST(ReadFile, NamedPipeWithoutWriterIsRefusedWithoutBlocking) {
    const TempDir dir;
    const fs::path fifo = dir.path() / "capture.pcap";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The read runs on its own thread so that a blocked open shows up as a timeout in the wait
    // below.
    auto pending = std::async(std::launch::async, [&] { return read_file(fifo, 100); });
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "open() blocked on a pipe";
    const auto file = pending.get();
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().kind, FileErrorKind::not_regular);
}

// Kernel attribute files claim a page of size and hold a few bytes: from the
// reader's side exactly a file that shrank after it was opened.
TEST(ReadFile, FileShorterThanItsSizeIsAnError) {
    const fs::path attribute = "/sys/kernel/mm/transparent_hugepage/enabled";
    struct stat info {};
    // Without a positive claimed size there would be nothing for the content to fall short of.
    if (::stat(attribute.c_str(), &info) != 0 || info.st_size <= 0) {
        GTEST_SKIP() << "no sysfs attribute to read";
    }
    const auto file = read_file(attribute, 1 << 20);
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error().kind, FileErrorKind::shrank);
    // Only the start is compared, because the sizes in the message depend on the system.
    EXPECT_TRUE(file.error().reason.starts_with("the file shrank from ")) << file.error().reason;
}

// A file cut shorter while it is read: the error gives the size it has now,
// not how far the reader had got.
TEST(FileStream, AFileCutShorterNamesItsNewSize) {
    TempDir dir;
    const auto path = dir.path() / "capture.pcap";
    std::ofstream(path, std::ios::binary) << std::string(1000, 'x');
    auto stream = FileStream::open(path);
    ASSERT_TRUE(stream) << stream.error().reason;
    std::vector<std::uint8_t> buffer(800);
    ASSERT_EQ(stream->read(buffer), 800u);
    fs::resize_file(path, 100);
    // The stream stands at 800 and wants 200 more, but the file now ends at 100, so the system
    // returns 0 bytes. The error then takes 100 from fstat instead of the 800 reached.
    const auto rest = stream->read(buffer);
    ASSERT_FALSE(rest);
    EXPECT_EQ(rest.error().kind, FileErrorKind::shrank);
    EXPECT_EQ(rest.error().reason, "the file shrank from 1000 to 100 bytes while it was read");
}

// A file still being written: a stream reads the size the file had when it
// was opened, or the length asked for, whatever is appended meanwhile; a file
// shorter than the length asked for has shrunk.
TEST(FileStream, ReadsTheSizeAtOpeningOrTheLengthAsked) {
    struct Case {
        const char* name;
        std::optional<std::uint64_t> length;
        std::size_t read;  // bytes the stream gives
        bool holds_more;   // once 500 bytes were appended to the 1000
    };
    // After the append the file holds 1500 bytes. That is more than the bounds 1000 and 600, so
    // holds_more is true for those, but not more than 1500, so the last case gives false.
    const Case cases[] = {
        {"size at opening", std::nullopt, 1000, true},
        {"a shorter length", 600, 600, true},
        {"the length of the grown file", 1500, 1500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto path = dir.path() / "capture.pcap";
        std::ofstream(path, std::ios::binary) << std::string(1000, 'x');
        const auto open = [&] {
            return c.length ? FileStream::open(path, *c.length) : FileStream::open(path);
        };
        // A length past the size now is opened once the file has it.
        std::optional<tl::expected<FileStream, FileError>> stream;
        // The first two cases must open before the append, or the size at opening would be 1500
        // instead of 1000.
        if (c.read <= 1000) stream.emplace(open());
        std::ofstream(path, std::ios::binary | std::ios::app) << std::string(500, 'y');
        if (!stream) stream.emplace(open());
        ASSERT_TRUE(*stream) << (*stream).error().reason;
        // Larger than any case's length, so the stream's own bound decides how much one read
        // returns.
        std::vector<std::uint8_t> buffer(4000);
        const auto got = (*stream)->read(buffer);
        ASSERT_TRUE(got) << got.error().reason;
        EXPECT_EQ(*got, c.read);
        // A second read at the end gives 0; the fallback 99 keeps an error from passing as that 0.
        EXPECT_EQ((*stream)->read(buffer).value_or(99), 0u);
        EXPECT_EQ((*stream)->holds_more(), c.holds_more);
    }
    TempDir dir;
    const auto path = dir.path() / "capture.pcap";
    std::ofstream(path, std::ios::binary) << std::string(1000, 'x');
    // Opening for 1200 bytes succeeds on a file of 1000, as the length is only tested by reading.
    // The read below gets 1000 bytes, then finds the end 200 short.
    auto longer = FileStream::open(path, 1200);
    ASSERT_TRUE(longer) << longer.error().reason;
    std::vector<std::uint8_t> buffer(4000);
    const auto got = longer->read(buffer);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().kind, FileErrorKind::shrank);
    EXPECT_EQ(got.error().reason, "the file shrank from 1200 to 1000 bytes while it was read");
}

// Proc files claim no size and grow as they are read; the limit still holds.
TEST(ReadFile, FileGrowingPastTheLimitIsRefused) {
    const fs::path maps = "/proc/self/maps";
    if (!fs::exists(maps)) GTEST_SKIP() << "no procfs";
    const auto whole = read_file(maps, 1 << 24);
    ASSERT_TRUE(whole) << whole.error().reason;
    // Makes sure the content really exceeds the limit of 100 used next.
    ASSERT_GT(whole->size, 100u);
    // The claimed size of 0 passes the check at the start, so the refusal has to come from the
    // growth path while reading.
    const auto capped = read_file(maps, 100);
    ASSERT_FALSE(capped);
    EXPECT_EQ(capped.error().kind, FileErrorKind::too_large);
}

}  // namespace
}  // namespace ondrel::file
