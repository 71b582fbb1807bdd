/*
 * Wraps POSIX descriptor calls so that failures come back as std::error_code values instead of
 * through errno. Reads and writes start again when a signal interrupts them. read_some returns
 * after one successful read, which may be short, while write_all keeps going until its span is
 * empty.
 */
#include "ondrel/process/file_descriptor.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace ondrel::process {

namespace {
std::error_code last_error() {
    return {errno, std::system_category()};
}
}  // namespace

void FileDescriptor::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

tl::expected<std::size_t, std::error_code> read_some(int fd, std::span<std::byte> buffer) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // Zero is a success too: with a non-empty buffer it means end of file.
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return tl::unexpected(last_error());
    }
}

tl::expected<void, std::error_code> write_all(int fd, std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return tl::unexpected(last_error());
        }
        // After a short write only the rest remains.
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return {};
}

tl::expected<void, std::error_code> set_nonblocking(int fd, bool on) {
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0) return tl::unexpected(last_error());
    const int wanted = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    if (wanted != flags && ::fcntl(fd, F_SETFL, wanted) < 0) return tl::unexpected(last_error());
    return {};
}

}  // namespace ondrel::process
