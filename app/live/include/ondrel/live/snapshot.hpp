#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include <tl/expected.hpp>

namespace ondrel::live {

// Writes an 8-bit RGB PNG, creating missing folders; returns the file's size.
// The file is replaced whole or not at all, with mode 0600 (less the umask).
[[nodiscard]] tl::expected<std::uint64_t, std::string> write_png_snapshot(
    const std::filesystem::path& path, std::uint32_t width, std::uint32_t height,
    std::span<const std::uint8_t> rgb);

// A path as text to show: invalid UTF-8 sequences become U+FFFD.
[[nodiscard]] std::string display_path(const std::filesystem::path& path);

}  // namespace ondrel::live
