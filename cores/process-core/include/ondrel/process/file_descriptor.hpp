#pragma once

#include <cstddef>
#include <span>
#include <system_error>

#include <tl/expected.hpp>

namespace ondrel::process {

// Owns one open descriptor and closes it when dropped.
class FileDescriptor {
  public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    [[nodiscard]] int get() const { return fd_; }
    [[nodiscard]] bool is_open() const { return fd_ >= 0; }
    explicit operator bool() const { return is_open(); }
    [[nodiscard]] int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1);

  private:
    int fd_ = -1;
};

// Reads what is there, up to buffer.size() bytes, retrying reads a signal
// interrupted; 0 means the other end closed.
[[nodiscard]] tl::expected<std::size_t, std::error_code> read_some(int fd,
                                                                   std::span<std::byte> buffer);

// Writes every byte, retrying interrupted and partial writes. A pipe whose
// reader has gone gives EPIPE like any other error (SIGPIPE is ignored once
// a child has been started).
[[nodiscard]] tl::expected<void, std::error_code> write_all(int fd,
                                                            std::span<const std::byte> bytes);

// Switches a descriptor between blocking and non-blocking reads.
[[nodiscard]] tl::expected<void, std::error_code> set_nonblocking(int fd, bool on);

}  // namespace ondrel::process
