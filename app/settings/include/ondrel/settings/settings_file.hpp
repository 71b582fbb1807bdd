#pragma once

// The settings file: where it lives, its JSON form, and loading and saving.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <tl/expected.hpp>

#include "ondrel/json/error.hpp"
#include "ondrel/settings/settings.hpp"

namespace ondrel::settings {

struct SettingsError {
    struct Read {
        std::string reason;
        friend bool operator==(const Read&, const Read&) = default;
    };
    struct MalformedJson {
        std::string reason;  // the JSON reader's text, ending with line and column
        friend bool operator==(const MalformedJson&, const MalformedJson&) = default;
    };
    struct UnsupportedSchema {
        std::uint32_t version = 0;
        friend bool operator==(const UnsupportedSchema&, const UnsupportedSchema&) = default;
    };
    struct Write {
        std::string reason;
        friend bool operator==(const Write&, const Write&) = default;
    };
    // The damaged file that a load refused could not be copied aside, so the
    // save left it in place.
    struct KeepDamagedCopy {
        std::string path;  // the copy's path, in display form
        std::string reason;
        friend bool operator==(const KeepDamagedCopy&, const KeepDamagedCopy&) = default;
    };

    std::variant<Read, MalformedJson, UnsupportedSchema, Write, KeepDamagedCopy> value;

    friend bool operator==(const SettingsError&, const SettingsError&) = default;
};

// "could not read settings file: {}", "settings file is malformed JSON: {}",
// "unsupported settings schema version {}", "could not write settings file: {}",
// "could not keep a copy of the damaged settings at {path}: {}".
[[nodiscard]] std::string display_text(const SettingsError& error);

// The reason of the Read error when no configuration directory can be found.
inline constexpr std::string_view kNoConfigDirectory = "OS configuration directory is unavailable";

// <config>/vardle-software/ondrel/settings.json, where <config> is
// XDG_CONFIG_HOME when it is absolute, else the home directory's ".config"
// (HOME, else the user database's entry).
[[nodiscard]] tl::expected<std::filesystem::path, SettingsError> settings_path();

// Reads the settings from JSON text: missing keys keep their defaults,
// unknown keys are skipped, anything wrong fails the whole text.
[[nodiscard]] tl::expected<Settings, json::Error> parse_settings_json(std::string_view text);

// The file form of exactly this record (pretty, two-space indentation, no
// final newline); saving writes a sanitized copy of version 2.
[[nodiscard]] std::string serialize_settings(const Settings& settings);

// Loads and saves one settings file. When a load fails on a file that is
// there, the file is left alone; the first save after that first copies it
// to "settings.json.bad" beside it, so that a damaged or newer file is not
// lost when the save replaces it. While that copy cannot be written, saves
// fail and the file stays as it is.
//
// The user's own store also removes, when it saves, what crashed saves left
// in its folder (temporary files more than an hour old).
class SettingsStore {
  public:
    // The user's settings file, located anew on every load and save.
    SettingsStore() = default;
    // A settings file at a fixed place.
    explicit SettingsStore(std::filesystem::path file) : file_(std::move(file)) {}

    // No settings when there is no file; the settings are sanitized.
    [[nodiscard]] tl::expected<std::optional<Settings>, SettingsError> load();

    // Writes a sanitized copy of version 2 crash-safely; `settings` is not changed.
    [[nodiscard]] tl::expected<void, SettingsError> save(const Settings& settings);

  private:
    [[nodiscard]] tl::expected<std::filesystem::path, SettingsError> path() const;

    struct DamagedFile {
        std::filesystem::path path;
        std::string bytes;
    };

    std::optional<std::filesystem::path> file_;
    std::optional<DamagedFile> damaged_;  // waiting to be copied aside by the next save
};

}  // namespace ondrel::settings
