#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include <tl/expected.hpp>

#include "ondrel/platform/io_error.hpp"

namespace ondrel::platform {

// The whole content of a regular file of at most `max_bytes`. Devices, pipes
// and sockets are refused without blocking on them.
[[nodiscard]] tl::expected<std::string, IoError> read_file_bytes(const std::filesystem::path& path,
                                                                 std::uint64_t max_bytes);

}  // namespace ondrel::platform
