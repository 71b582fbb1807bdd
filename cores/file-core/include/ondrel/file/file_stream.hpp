#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

#include <tl/expected.hpp>

#include "ondrel/file/read_file.hpp"

namespace ondrel::file {

// A regular file read front to back in pieces, for files too large to hold
// whole. Opening refuses a pipe or device without blocking, as read_file does.
// A stream reads the size the file had when it was opened, or the length it
// was opened for, and no further: a file still being written reads as it
// was then, whatever is appended meanwhile.
class FileStream {
  public:
    [[nodiscard]] static tl::expected<FileStream, FileError> open(
        const std::filesystem::path& path);
    // Reads the first `length` bytes, as an earlier stream of the file read
    // them; a file now shorter is an error (it shrank).
    [[nodiscard]] static tl::expected<FileStream, FileError> open(const std::filesystem::path& path,
                                                                  std::uint64_t length);

    FileStream(FileStream&& other) noexcept;
    FileStream& operator=(FileStream&& other) noexcept;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    ~FileStream();

    // The bytes this stream reads: the size the file had when it was opened,
    // or the length it was opened for.
    [[nodiscard]] std::uint64_t size_at_open() const { return size_at_open_; }
    // Bytes read so far.
    [[nodiscard]] std::uint64_t position() const { return position_; }
    // Whether the file now holds bytes past the ones this stream reads: it
    // grew after opening, or was opened for less than it holds.
    [[nodiscard]] bool holds_more() const;

    // Fills `into` as far as the stream goes and returns how many bytes came;
    // fewer only at its end, 0 once there. A file that ends before that is
    // an error (it shrank).
    [[nodiscard]] tl::expected<std::size_t, FileError> read(std::span<std::uint8_t> into);

  private:
    FileStream(int fd, std::uint64_t size) : fd_(fd), size_at_open_(size) {}

    int fd_ = -1;
    std::uint64_t size_at_open_ = 0;
    std::uint64_t position_ = 0;
};

}  // namespace ondrel::file
