#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <utility>

#include <tl/expected.hpp>

#include "ondrel/file/read_file.hpp"

namespace ondrel::file {

// An open regular file and its size at opening; closes it unless released.
struct OpenFile {
    int fd = -1;
    std::uint64_t size = 0;

    OpenFile(int descriptor, std::uint64_t bytes) : fd(descriptor), size(bytes) {}
    OpenFile(OpenFile&& other) noexcept : fd(std::exchange(other.fd, -1)), size(other.size) {}
    OpenFile& operator=(OpenFile&&) = delete;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    ~OpenFile() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

// Opens a regular file for reading. Non-blocking, so that a named pipe
// without a writer cannot stall the open; pipes, sockets, devices and
// directories are refused.
[[nodiscard]] tl::expected<OpenFile, FileError> open_regular_file(
    const std::filesystem::path& path);

// The error for a file that ended before the size it had when opened: it
// names the size the file has now, or the bytes `reached` where the file
// system does not say (kernel attribute files claim a size they never hold).
[[nodiscard]] FileError shrank_error(int fd, std::uint64_t size_at_open, std::uint64_t reached);

}  // namespace ondrel::file
