#include "ondrel/window/state_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

#include "ondrel/json/value.hpp"
#include "ondrel/json/writer.hpp"

namespace ondrel::window {

namespace {

std::string os_error(int code) {
    return fmt::format("{} (os error {})", std::strerror(code), code);
}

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
        const char* v = std::getenv(std::string(name).c_str());
        if (v == nullptr) return std::nullopt;
        return std::string(v);
    };
}

tl::expected<std::filesystem::path, std::string> state_file_path(std::string_view app_name,
                                                                 const EnvLookup& env) {
    std::filesystem::path base;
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
    if (const auto* memory = parsed->find("memory"); memory != nullptr) {
        const auto* s = memory->as_string();
        if (s == nullptr)
            return tl::unexpected(std::string("the window state's memory is not a text"));
        state.memory = *s;
    }
    return state;
}

tl::expected<SavedState, std::string> load_state(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT) return SavedState{};
        return tl::unexpected(fmt::format("failed to read {}: {}", path.string(), os_error(errno)));
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    auto state = decode_state(buffer.str());
    if (!state)
        return tl::unexpected(fmt::format("failed to read {}: {}", path.string(), state.error()));
    return state;
}

tl::expected<void, std::string> save_state(const std::filesystem::path& path,
                                           const SavedState& state) {
    std::error_code ec;
    const auto dir = path.parent_path();
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return tl::unexpected(fmt::format("failed to create {}: {}", dir.string(), ec.message()));
    const std::string text = encode_state(state);
    static constexpr char letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device rd;
    std::uniform_int_distribution<int> pick(0, sizeof letters - 2);
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string name = ".window-state-";
        for (int i = 0; i < 6; ++i) name += letters[pick(rd)];
        const auto temp = dir / (name + ".part");
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0)
            return tl::unexpected(
                fmt::format("failed to write {}: {}", temp.string(), os_error(errno)));
        std::size_t written = 0;
        int error = 0;
        while (written < text.size()) {
            const auto n = ::write(fd, text.data() + written, text.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = errno;
                break;
            }
            written += static_cast<std::size_t>(n);
        }
        if (error == 0 && ::fsync(fd) != 0) error = errno;
        if (::close(fd) != 0 && error == 0) error = errno;
        if (error == 0 && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
        if (error != 0) {
            ::unlink(temp.c_str());
            return tl::unexpected(
                fmt::format("failed to write {}: {}", path.string(), os_error(error)));
        }
        return {};
    }
    return tl::unexpected(fmt::format("failed to write {}: no free temporary name", path.string()));
}

}  // namespace ondrel::window
