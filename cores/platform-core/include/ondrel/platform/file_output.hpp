#pragma once

// Crash-safe file output: the bytes go into a fresh temporary file beside the
// target, reach stable storage, and then replace the target in one rename, so
// a crash or a refused write leaves either the old file or the whole new one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace ondrel::platform {

enum class IoErrorKind {
    is_a_directory,     // the target is a directory
    permission_denied,  // the target or its directory carries no write bit
    invalid_input,      // an empty path
    write_zero,         // a write call accepted no bytes
    already_exists,     // every temporary name that was tried exists
    os,                 // any other failure reported by the operating system
};

struct IoError {
    IoErrorKind kind{};
    // The OS error number when the operating system produced the error.
    std::optional<int> os_error;
    // The whole display text: the system's text + " (os error N)" for OS
    // errors, the kind's own text otherwise.
    std::string text;
};

// Writes `bytes` as the complete new content of `path`, replacing any file
// there. A relative path is taken against the current working directory. The
// finished file has permission bits 0600 (less the umask). On failure the old
// target is unchanged and no temporary file is left behind.
[[nodiscard]] tl::expected<void, IoError> write_file_atomic(const std::filesystem::path& path,
                                                            std::span<const std::uint8_t> bytes);
[[nodiscard]] tl::expected<void, IoError> write_file_atomic(const std::filesystem::path& path,
                                                            std::string_view bytes);

}  // namespace ondrel::platform
