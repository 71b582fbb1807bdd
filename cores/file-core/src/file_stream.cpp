/*
 * Reads a regular file front to back through one descriptor, up to a bound fixed at opening. Both
 * opens take the descriptor over from open_regular_file; from then on the stream closes it, and a
 * move passes that duty on. Successive reads advance position_ towards size_at_open_, which stays
 * the bound even if the file's size changes.
 */
#include "ondrel/file/file_stream.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "open_regular.hpp"

namespace ondrel::file {

tl::expected<FileStream, FileError> FileStream::open(const std::filesystem::path& path) {
    auto opened = open_regular_file(path);
    if (!opened) return tl::unexpected(std::move(opened.error()));
    return FileStream(opened->release(), opened->size);
}

// The length is not compared with the file here: one that is too long surfaces as a shrank error
// in read.
tl::expected<FileStream, FileError> FileStream::open(const std::filesystem::path& path,
                                                     std::uint64_t length) {
    auto opened = open_regular_file(path);
    if (!opened) return tl::unexpected(std::move(opened.error()));
    return FileStream(opened->release(), length);
}

// Compares with the stream's bound, not its position, so it can be true before the first read; a
// failed fstat gives false.
bool FileStream::holds_more() const {
    struct stat info {};
    return ::fstat(fd_, &info) == 0 && static_cast<std::uint64_t>(info.st_size) > size_at_open_;
}

FileStream::FileStream(FileStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      size_at_open_(other.size_at_open_),
      position_(other.position_) {}

FileStream& FileStream::operator=(FileStream&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        size_at_open_ = other.size_at_open_;
        position_ = other.position_;
    }
    return *this;
}

FileStream::~FileStream() {
    if (fd_ >= 0) ::close(fd_);
}

// With a bound of 1000, position 800 and room for 800 bytes, wanted is 200.
tl::expected<std::size_t, FileError> FileStream::read(std::span<std::uint8_t> into) {
    // Never past the stream's end, however far the file has grown since.
    const std::size_t wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(into.size(), size_at_open_ - std::min(size_at_open_, position_)));
    std::size_t filled = 0;
    while (filled < wanted) {
        const ssize_t got = ::read(fd_, into.data() + filled, wanted - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(
                FileError{FileErrorKind::read_failed,
                          std::error_code(errno, std::generic_category()).message(), errno});
        }
        // Bytes were still wanted, so zero means the file ended early.
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    // Advanced before the check because the error may report position_.
    position_ += filled;
    if (filled < wanted) {
        return tl::unexpected(shrank_error(fd_, size_at_open_, position_));
    }
    return filled;
}

}  // namespace ondrel::file
