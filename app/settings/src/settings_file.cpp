/*
 * Finds the settings file, reads it into a checked record and writes it back without losing a file
 * that could not be understood. A load passes the bytes through a size limit, a UTF-8 check, the
 * JSON reader and a version check; when one of the last three refuses them, the bytes are parked
 * in damaged_. A save makes the folder, writes parked bytes aside, and after that replaces the
 * file with a repaired copy of the record. The parked bytes are the one thing a load hands to a
 * later save, so both must go through the same store.
 */
#include "ondrel/settings/settings_file.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "ondrel/file/read_file.hpp"
#include "ondrel/platform/file_output.hpp"
#include "ondrel/text/utf8.hpp"
#include "settings_json.hpp"

namespace ondrel::settings {
namespace {

namespace fs = std::filesystem;

// Far above any real settings file; a stray huge file is refused instead of
// being read into memory.
constexpr std::uint64_t kMaxSettingsFileBytes = 16u << 20;

// A crash-safe write takes milliseconds; a temporary file this old belongs to
// a save that was cut short, never to one still running.
constexpr std::chrono::hours kLeftoverAge{1};

// The reader's failure in the words every other settings error uses.
std::string read_error_text(const file::FileError& error) {
    // The system's error number is the most exact cause, so it wins over the reader's own kind.
    if (error.os_error != 0) return platform::os_io_error(error.os_error).text;
    switch (error.kind) {
        case file::FileErrorKind::not_regular:
            return platform::kind_io_error(platform::IoErrorKind::not_a_regular_file).text;
        case file::FileErrorKind::too_large:
            return platform::kind_io_error(platform::IoErrorKind::file_too_large).text;
        default:
            return error.reason;
    }
}

// An empty HOME counts as unset, and then the user database decides.
std::optional<fs::path> home_directory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system states no size, hence the fixed fallback.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
        found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') {
        return std::nullopt;
    }
    // pw_dir points into buffer, so the path has to take its copy before this function returns.
    return fs::path(found->pw_dir);
}

std::optional<fs::path> config_directory() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr) {
        const fs::path dir(xdg);
        // A relative or empty value is ignored and the home directory is used: "relative/xdg" with
        // HOME=/home/u gives /home/u/.config.
        if (dir.is_absolute()) return dir;
    }
    if (auto home = home_directory()) return *home / ".config";
    return std::nullopt;
}

void make_valid_utf8(std::string& text) {
    if (!text::is_valid_utf8(text)) text = text::decode_utf8_lossy(text);
}

// The copy that a save writes: version 2, values in range, and every text
// valid UTF-8 (a file path may not be), so that the file always reads back.
Settings copy_for_writing(const Settings& settings) {
    // Works on a copy because save() promises to leave the caller's record alone, odd values
    // included.
    Settings copy = settings;
    copy.schema_version = kSettingsSchemaVersion;
    sanitize(copy);
    make_valid_utf8(copy.language_code);
    for (auto& camera : copy.saved_cameras) {
        make_valid_utf8(camera.id);
        make_valid_utf8(camera.name);
        make_valid_utf8(camera.sanitized_url);
        make_valid_utf8(camera.username);
        if (camera.vendor) make_valid_utf8(*camera.vendor);
    }
    for (auto& source : copy.recent_sources) {
        make_valid_utf8(source.label);
        make_valid_utf8(source.target);
    }
    return copy;
}

SettingsError write_error(std::string reason) {
    return SettingsError{SettingsError::Write{std::move(reason)}};
}

}  // namespace

std::string display_text(const SettingsError& error) {
    struct Text {
        std::string operator()(const SettingsError::Read& e) const {
            return fmt::format("could not read settings file: {}", e.reason);
        }
        std::string operator()(const SettingsError::MalformedJson& e) const {
            return fmt::format("settings file is malformed JSON: {}", e.reason);
        }
        std::string operator()(const SettingsError::UnsupportedSchema& e) const {
            return fmt::format("unsupported settings schema version {}", e.version);
        }
        std::string operator()(const SettingsError::Write& e) const {
            return fmt::format("could not write settings file: {}", e.reason);
        }
        std::string operator()(const SettingsError::KeepDamagedCopy& e) const {
            return fmt::format("could not keep a copy of the damaged settings at {}: {}", e.path,
                               e.reason);
        }
    };
    // std::visit needs an overload for every alternative, so a new kind of error does not compile
    // until it has a text here.
    return std::visit(Text{}, error.value);
}

tl::expected<fs::path, SettingsError> settings_path() {
    const auto dir = config_directory();
    if (!dir) {
        return tl::make_unexpected(
            SettingsError{SettingsError::Read{std::string(kNoConfigDirectory)}});
    }
    return *dir / "vardle-software" / "ondrel" / "settings.json";
}

tl::expected<Settings, json::Error> parse_settings_json(std::string_view text) {
    // Nesting beyond the limit is an error even under a key this version
    // does not know.
    return json::from_json<Settings>(text, Settings{}, json::ReadOptions{.limit_skipped = true});
}

std::string serialize_settings(const Settings& settings) {
    return json::to_json(settings);
}

tl::expected<fs::path, SettingsError> SettingsStore::path() const {
    // A fixed file wins; otherwise the environment is consulted on each call, so a changed HOME
    // takes effect at the next load or save.
    if (file_) return *file_;
    return settings_path();
}

tl::expected<std::optional<Settings>, SettingsError> SettingsStore::load() {
    auto location = path();
    if (!location) return tl::make_unexpected(std::move(location.error()));
    struct stat info {};
    // This returns before the reset below, so bytes parked by an earlier load stay parked even if
    // the file has since gone.
    if (::stat(location->c_str(), &info) != 0) return std::optional<Settings>();

    // Drop what an earlier load parked: if the file has been repaired since, the next save must
    // not copy the old bytes aside.
    damaged_.reset();
    const auto read = file::read_file(*location, kMaxSettingsFileBytes);
    if (!read)
        return tl::make_unexpected(
            SettingsError{SettingsError::Read{read_error_text(read.error())}});
    std::string bytes(read->text());
    // Moves bytes away, so a call to this has to be the last use of them; each caller returns its
    // result at once.
    const auto damaged = [&](SettingsError error) {
        damaged_ = DamagedFile{*location, std::move(bytes)};
        return tl::make_unexpected(std::move(error));
    };
    if (!text::is_valid_utf8(bytes)) {
        return damaged(SettingsError{SettingsError::Read{"the file is not valid UTF-8 text"}});
    }
    auto parsed = parse_settings_json(bytes);
    if (!parsed) return damaged(SettingsError{SettingsError::MalformedJson{parsed.error().text()}});
    // The version is looked at after the whole text has parsed, so a newer file with a value of an
    // unexpected type is reported as malformed instead. Versions 0 and 1 pass and are kept in the
    // record.
    if (parsed->schema_version > kSettingsSchemaVersion) {
        return damaged(SettingsError{SettingsError::UnsupportedSchema{parsed->schema_version}});
    }
    sanitize(*parsed);
    return std::optional<Settings>(std::move(*parsed));
}

tl::expected<void, SettingsError> SettingsStore::save(const Settings& settings) {
    auto location = path();
    if (!location) return tl::make_unexpected(std::move(location.error()));

    std::error_code created;
    // A folder that already exists is not an error here.
    fs::create_directories(location->parent_path(), created);
    if (created)
        return tl::make_unexpected(write_error(platform::os_io_error(created.value()).text));

    // Only the program's own folder: one the caller named may hold files
    // that merely look like leftovers.
    if (!file_) platform::remove_stale_temporaries(location->parent_path(), kLeftoverAge);

    // This has to finish before the file is replaced below, as the parked bytes may then be the
    // last copy. It uses the path seen by the load, which can differ from today's location when
    // the environment has changed.
    if (damaged_) {
        auto aside = damaged_->path;
        aside += ".bad";
        if (auto copied = platform::write_file_atomic(aside, damaged_->bytes); !copied) {
            // Returning with damaged_ still set makes the next save try the copy again instead of
            // overwriting the file.
            return tl::make_unexpected(SettingsError{SettingsError::KeepDamagedCopy{
                text::decode_utf8_lossy(aside.native()), copied.error().text}});
        }
        // From now on the file is this program's own; copying again would overwrite the damaged
        // copy, or what the user made of it.
        damaged_.reset();
    }

    const std::string text = serialize_settings(copy_for_writing(settings));
    if (auto written = platform::write_file_atomic(*location, text); !written) {
        return tl::make_unexpected(write_error(written.error().text));
    }
    return {};
}

}  // namespace ondrel::settings
