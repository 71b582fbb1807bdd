#pragma once

#include <optional>
#include <string>

namespace ondrel::platform {

enum class IoErrorKind {
    is_a_directory,      // the target is a directory
    permission_denied,   // the target or its directory carries no write bit
    invalid_input,       // an empty path
    write_zero,          // a write call accepted no bytes
    already_exists,      // every temporary name that was tried exists
    not_a_regular_file,  // a read met a device, pipe or socket
    file_too_large,      // a read met a file above the caller's limit
    os,                  // any other failure reported by the operating system
};

struct IoError {
    IoErrorKind kind{};
    // The OS error number when the operating system produced the error.
    std::optional<int> os_error;
    // The whole display text: the system's text + " (os error N)" for OS
    // errors, the kind's own text otherwise.
    std::string text;
};

// An error reported by the operating system, e.g. "Permission denied (os error 13)".
[[nodiscard]] IoError os_io_error(int error_number);

// An error of one of the kinds that carry their own text.
[[nodiscard]] IoError kind_io_error(IoErrorKind kind);

}  // namespace ondrel::platform
