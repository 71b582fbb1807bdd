#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace ondrel::window {

struct WindowGeometry {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;  // the size when not maximized
    std::int32_t height = 0;
    bool maximized = false;
    bool operator==(const WindowGeometry&) const = default;
};

// What a window keeps between runs: its geometry and the toolkit's persisted
// widget memory (as the toolkit saved it).
struct SavedState {
    std::optional<WindowGeometry> geometry;
    std::string memory;
    bool operator==(const SavedState&) const = default;
};

using EnvLookup = std::function<std::optional<std::string>(std::string_view)>;

// "<per-user data directory>/<app name>/window-state.json", the data directory
// being $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
[[nodiscard]] tl::expected<std::filesystem::path, std::string> state_file_path(
    std::string_view app_name, const EnvLookup& env);
[[nodiscard]] EnvLookup process_environment();

[[nodiscard]] std::string encode_state(const SavedState& state);
[[nodiscard]] tl::expected<SavedState, std::string> decode_state(std::string_view text);

// A missing file is an empty state, not an error.
[[nodiscard]] tl::expected<SavedState, std::string> load_state(const std::filesystem::path& path);
// Written to a temporary file in the same directory and renamed over the old
// one, readable by the user only.
[[nodiscard]] tl::expected<void, std::string> save_state(const std::filesystem::path& path,
                                                         const SavedState& state);

}  // namespace ondrel::window
