#pragma once

// Crash-safe file output: the bytes go into a fresh temporary file beside the
// target, reach stable storage, and then replace the target in one rename, so
// a crash or a refused write leaves either the old file or the whole new one.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include <tl/expected.hpp>

#include "ondrel/platform/io_error.hpp"

namespace ondrel::platform {

// Writes `bytes` as the complete new content of `path`, replacing any file
// there. A relative path is taken against the current working directory. The
// finished file has permission bits 0600 (less the umask). On failure the old
// target is unchanged and no temporary file is left behind.
[[nodiscard]] tl::expected<void, IoError> write_file_atomic(const std::filesystem::path& path,
                                                            std::span<const std::uint8_t> bytes);
[[nodiscard]] tl::expected<void, IoError> write_file_atomic(const std::filesystem::path& path,
                                                            std::string_view bytes);

// Removes from `dir` the temporary files that writes cut short by a crash
// left there: regular files named like this layer's temporaries and last
// changed at least `min_age` ago, so that no running write loses its file.
// Best effort: what cannot be read or removed stays, silently.
void remove_stale_temporaries(const std::filesystem::path& dir, std::chrono::seconds min_age);

}  // namespace ondrel::platform
