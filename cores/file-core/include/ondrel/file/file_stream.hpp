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
class FileStream {
  public:
    [[nodiscard]] static tl::expected<FileStream, FileError> open(
        const std::filesystem::path& path);

    FileStream(FileStream&& other) noexcept;
    FileStream& operator=(FileStream&& other) noexcept;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    ~FileStream();

    // The size the file had when it was opened.
    [[nodiscard]] std::uint64_t size_at_open() const { return size_at_open_; }
    // Bytes read so far.
    [[nodiscard]] std::uint64_t position() const { return position_; }

    // Fills `into` as far as the file goes and returns how many bytes came;
    // fewer only at the end of the file, 0 once there. A file that ends
    // before the size it had when opened is an error (it shrank).
    [[nodiscard]] tl::expected<std::size_t, FileError> read(std::span<std::uint8_t> into);

  private:
    FileStream(int fd, std::uint64_t size) : fd_(fd), size_at_open_(size) {}

    int fd_ = -1;
    std::uint64_t size_at_open_ = 0;
    std::uint64_t position_ = 0;
};

}  // namespace ondrel::file
