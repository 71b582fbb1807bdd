/*
 * Locates, reads and writes a small JSON file holding a window's geometry and a memory string.
 * state_file_path builds the location from an environment lookup, load_state reads the file and
 * passes its text to decode_state, and save_state writes what encode_state produces. Failures come
 * back as message strings, to which load_state and save_state add the path concerned.
 */
#include "ondrel/window/state_file.hpp"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

#include "ondrel/file/read_file.hpp"
#include "ondrel/json/value.hpp"
#include "ondrel/json/writer.hpp"
#include "ondrel/platform/file_output.hpp"

namespace ondrel::window {

namespace {

// Far above any real state file; a stray huge file is refused unread.
constexpr std::uint64_t kMaxStateFileBytes = 1u << 20;

// Gives nullopt for a missing key, a value that is not a number, or one outside the 32-bit range:
// 2147483648 is refused instead of wrapping to a negative number.
std::optional<std::int32_t> read_i32(const json::Value& object, std::string_view key) {
    const auto* v = object.find(key);
    const auto* n = v != nullptr ? v->as_number() : nullptr;
    const auto i = n != nullptr ? n->as_i64() : std::nullopt;
    if (!i || *i < INT32_MIN || *i > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(*i);
}

}  // namespace

EnvLookup process_environment() {
    return [](std::string_view name) -> std::optional<std::string> {
        // The name is copied because getenv needs a terminated string and a string_view does not
        // promise one. A variable that is set but empty comes back as an empty string, not
        // nullopt, so callers test for both.
        const char* v = std::getenv(std::string(name).c_str());
        if (v == nullptr) return std::nullopt;
        return std::string(v);
    };
}

tl::expected<std::filesystem::path, std::string> state_file_path(std::string_view app_name,
                                                                 const EnvLookup& env) {
    std::filesystem::path base;
    // An empty or relative XDG_DATA_HOME counts as unset and HOME is tried next. With HOME=/home/u
    // and the application name demo, the result is /home/u/.local/share/demo/window-state.json.
    if (auto xdg = env("XDG_DATA_HOME");
        xdg && !xdg->empty() && std::filesystem::path(*xdg).is_absolute()) {
        base = *xdg;
    } else if (auto home = env("HOME"); home && !home->empty()) {
        base = std::filesystem::path(*home) / ".local" / "share";
    } else {
        return tl::unexpected(
            std::string("no per-user data directory: neither XDG_DATA_HOME nor HOME is set"));
    }
    return base / std::string(app_name) / "window-state.json";
}

std::string encode_state(const SavedState& state) {
    json::Writer w;
    w.begin_object();
    // Without a geometry the key is left out altogether, which decode_state reads back as no
    // geometry.
    if (state.geometry) {
        const auto& g = *state.geometry;
        w.key("window");
        w.begin_object();
        w.key("x");
        w.value_i64(g.x);
        w.key("y");
        w.value_i64(g.y);
        w.key("width");
        w.value_i64(g.width);
        w.key("height");
        w.value_i64(g.height);
        w.key("maximized");
        w.value_bool(g.maximized);
        w.end_object();
    }
    w.key("memory");
    w.value_string(state.memory);
    w.end_object();
    return w.take();
}

tl::expected<SavedState, std::string> decode_state(std::string_view text) {
    auto parsed = json::parse_value(text);
    if (!parsed || parsed->as_object() == nullptr) {
        return tl::unexpected(std::string("the window state is not a JSON object"));
    }
    SavedState state;
    // A "window" that is missing or not an object just leaves the geometry unset. Once it is an
    // object, one missing or bad field fails the whole decode, memory included. Width and height
    // must be positive, while x and y may be negative, as on a monitor left of the main one.
    if (const auto* window = parsed->find("window");
        window != nullptr && window->as_object() != nullptr) {
        const auto x = read_i32(*window, "x");
        const auto y = read_i32(*window, "y");
        const auto width = read_i32(*window, "width");
        const auto height = read_i32(*window, "height");
        const auto* maximized = window->find("maximized");
        const auto max_flag = maximized != nullptr ? maximized->as_bool() : std::nullopt;
        if (!x || !y || !width || !height || !max_flag || *width <= 0 || *height <= 0) {
            return tl::unexpected(std::string("the window state holds a bad geometry"));
        }
        state.geometry = WindowGeometry{*x, *y, *width, *height, *max_flag};
    }
    // A missing "memory" keeps the default of SavedState; one of another type is an error.
    if (const auto* memory = parsed->find("memory"); memory != nullptr) {
        const auto* s = memory->as_string();
        if (s == nullptr)
            return tl::unexpected(std::string("the window state's memory is not a text"));
        state.memory = *s;
    }
    return state;
}

tl::expected<SavedState, std::string> load_state(const std::filesystem::path& path) {
    const auto read = file::read_file(path, kMaxStateFileBytes);
    if (!read) {
        // No file yet, as on a first start, is not a failure: the caller gets a default state.
        if (read.error().os_error == ENOENT) return SavedState{};
        // With os_error at 0 there is no system error to describe, so the reader's own reason is
        // used.
        const std::string reason = read.error().os_error != 0
                                       ? platform::os_io_error(read.error().os_error).text
                                       : read.error().reason;
        return tl::unexpected(fmt::format("failed to read {}: {}", path.string(), reason));
    }
    auto state = decode_state(read->text());
    if (!state)
        return tl::unexpected(fmt::format("failed to read {}: {}", path.string(), state.error()));
    return state;
}

tl::expected<void, std::string> save_state(const std::filesystem::path& path,
                                           const SavedState& state) {
    std::error_code ec;
    const auto dir = path.parent_path();
    // The directory has to exist before the file can be written into it. One that already exists
    // sets no error, so this can run on every save.
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return tl::unexpected(fmt::format("failed to create {}: {}", dir.string(), ec.message()));
    if (auto written = platform::write_file_atomic(path, encode_state(state)); !written)
        return tl::unexpected(
            fmt::format("failed to write {}: {}", path.string(), written.error().text));
    return {};
}

}  // namespace ondrel::window
