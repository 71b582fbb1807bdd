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

}  // namespace ondrel::file
