/*
 * Builds the two forms of IoError. A failed system call keeps its errno value and the system's
 * text; a refusal decided by the library has a fixed text and no number, so callers can tell the
 * two apart by whether the number is set.
 */
#include "ondrel/platform/io_error.hpp"

#include <array>
#include <cstring>
#include <string_view>

#include <fmt/format.h>

namespace ondrel::platform {
namespace {

std::string_view kind_text(IoErrorKind kind) {
    switch (kind) {
        case IoErrorKind::is_a_directory:
            return "is a directory";
        case IoErrorKind::permission_denied:
            return "permission denied";
        case IoErrorKind::invalid_input:
            return "cannot make an empty path absolute";
        case IoErrorKind::write_zero:
            return "failed to write whole buffer";
        case IoErrorKind::already_exists:
            return "too many temporary files exist";
        case IoErrorKind::not_a_regular_file:
            return "not a regular file";
        case IoErrorKind::file_too_large:
            return "file is larger than the read limit";
        // Has no fixed text, since os_io_error composes one from the number.
        case IoErrorKind::os:
            break;
    }
    return "other error";
}

}  // namespace

// Takes the number as an argument so that calls made while formatting cannot change it. EISDIR,
// for example, gives "Is a directory (os error 21)".
IoError os_io_error(int error_number) {
    std::array<char, 256> buffer{};
    // The GNU form returns the text, which may or may not live in `buffer`.
    const char* message = strerror_r(error_number, buffer.data(), buffer.size());
    return IoError{IoErrorKind::os, error_number,
                   fmt::format("{} (os error {})", message, error_number)};
}

IoError kind_io_error(IoErrorKind kind) {
    return IoError{kind, std::nullopt, std::string(kind_text(kind))};
}

}  // namespace ondrel::platform
