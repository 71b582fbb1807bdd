#include "ondrel/file/file_stream.hpp"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "open_regular.hpp"

namespace ondrel::file {

tl::expected<FileStream, FileError> FileStream::open(const std::filesystem::path& path) {
    auto opened = open_regular_file(path);
    if (!opened) return tl::unexpected(std::move(opened.error()));
    return FileStream(opened->release(), opened->size);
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

tl::expected<std::size_t, FileError> FileStream::read(std::span<std::uint8_t> into) {
    std::size_t filled = 0;
    while (filled < into.size()) {
        const ssize_t got = ::read(fd_, into.data() + filled, into.size() - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(
                FileError{FileErrorKind::read_failed,
                          std::error_code(errno, std::generic_category()).message(), errno});
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    position_ += filled;
    if (filled < into.size() && position_ < size_at_open_) {
        return tl::unexpected(shrank_error(fd_, size_at_open_, position_));
    }
    return filled;
}

}  // namespace ondrel::file
