#pragma once

// The steps of a crash-safe write, apart so that tests can reach them.

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "ondrel/platform/file_output.hpp"

namespace ondrel::platform::detail {

// Refuses targets that cannot be replaced, looking at permission bits only.
[[nodiscard]] tl::expected<void, IoError> check_output_target(const std::filesystem::path& path);

// Lexical absolute form: "." components and repeated separators dropped,
// ".." kept, a leading pair of slashes kept, links not resolved.
[[nodiscard]] tl::expected<std::filesystem::path, IoError> make_absolute(
    const std::filesystem::path& path);

// The parent of a path by its components, or "." when it has none.
[[nodiscard]] std::filesystem::path parent_or_dot(const std::filesystem::path& path);

// Temporary files are named kTempPrefix + kTempNameChars letters and digits
// + kTempSuffix.
inline constexpr std::string_view kTempPrefix = ".output-";
inline constexpr std::string_view kTempSuffix = ".part";
inline constexpr std::size_t kTempNameChars = 6;

// True for a name of that pattern.
[[nodiscard]] bool is_temp_name(std::string_view name);

// A freshly created temporary file: its path and its open descriptor.
struct TempFile {
    std::filesystem::path path;
    int fd = -1;
};

using NameSource = std::function<tl::expected<std::string, IoError>()>;

// Creates ".output-" + a name part + ".part" exclusively in `dir` with mode
// 0600, drawing a new name part after each collision, at most 65,536 times.
[[nodiscard]] tl::expected<TempFile, IoError> create_temp_in(const std::filesystem::path& dir,
                                                             const NameSource& next_name);

// Six characters drawn uniformly from the 62 ASCII letters and digits.
[[nodiscard]] tl::expected<std::string, IoError> random_name_part();

}  // namespace ondrel::platform::detail
