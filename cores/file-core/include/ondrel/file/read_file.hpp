#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace ondrel::file {

// Why a file could not be read, for callers that branch on it.
enum class FileErrorKind {
    open_failed,  // missing, no permission, ...
    not_regular,  // a directory, pipe, socket or device
    too_large,    // above the caller's limit, at the start or while growing
    shrank,       // shorter at the end than when it was opened
    read_failed,  // the system refused a read
    out_of_memory,
};

struct FileError {
    FileErrorKind kind = FileErrorKind::read_failed;
    std::string reason;  // system or reader text, without the path
    int os_error = 0;    // the system's error number, 0 when the reader itself refused
};

// A whole file held once; copies share the bytes.
struct FileBytes {
    std::shared_ptr<const std::uint8_t[]> data;
    std::size_t size = 0;

    [[nodiscard]] std::span<const std::uint8_t> bytes() const { return {data.get(), size}; }
    [[nodiscard]] std::string_view text() const {
        return {reinterpret_cast<const char*>(data.get()), size};
    }
};

// Reads a regular file whole. A pipe or device is refused without blocking in
// open(); a file that grows past `max_bytes` while it is read is refused too,
// and one that shrinks meanwhile is an error rather than a short result.
[[nodiscard]] tl::expected<FileBytes, FileError> read_file(const std::filesystem::path& path,
                                                           std::uint64_t max_bytes);

}  // namespace ondrel::file
