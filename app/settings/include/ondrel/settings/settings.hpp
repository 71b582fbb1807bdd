#pragma once

// The user's preferences, saved cameras and recent sources as kept in memory.
// Camera passwords are not part of it: they live only as long as the window.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ondrel/model/source.hpp"
#include "ondrel/probe/user_agent.hpp"

namespace ondrel::settings {

enum class ThemePreference : std::uint8_t { Dark, Light, System };
enum class WallLayout : std::uint8_t { Single, Grid2x2, Grid3x3, Grid4x4 };
enum class SourceKind : std::uint8_t { LiveUrl, PcapFile, SessionFile };

// The layout version every save writes.
inline constexpr std::uint32_t kSettingsSchemaVersion = 2;
inline constexpr std::size_t kMaxRecentSources = 8;

struct SavedCamera {
    std::string id;  // "cam-{}" for cameras added in the window
    std::string name;
    std::string sanitized_url;  // without user information
    std::string username;       // may be empty
    model::Transport transport = model::Transport::AutoDual;
    std::optional<std::string> vendor;

    friend bool operator==(const SavedCamera&, const SavedCamera&) = default;
};

struct RecentSource {
    SourceKind kind = SourceKind::LiveUrl;
    std::string label;
    std::string target;  // sanitized URL or file path; unique within the list
    model::Transport transport = model::Transport::AutoDual;

    friend bool operator==(const RecentSource&, const RecentSource&) = default;
};

// Members in file order; the initialisers are the defaults.
struct Settings {
    std::uint32_t schema_version = kSettingsSchemaVersion;
    ThemePreference theme = ThemePreference::Dark;
    std::string language_code = "en";
    model::Transport default_transport = model::Transport::AutoDual;
    probe::UserAgentPreset default_user_agent = probe::UserAgentPreset::Ondrel;
    std::uint16_t probe_duration_secs = 4;
    std::uint32_t connect_timeout_ms = 4000;
    WallLayout wall_layout = WallLayout::Single;
    std::vector<SavedCamera> saved_cameras;
    std::vector<RecentSource> recent_sources;  // newest first

    friend bool operator==(const Settings&, const Settings&) = default;
};

// Brings the limited values into range: a duration of 1..30 s, a connect
// timeout of 1000..15000 ms, and "en" for a blank language code. The lists
// are left as they are.
void sanitize(Settings& settings);

// Puts a source at the front of the recent list, dropping any entry with the
// same target (byte for byte) and keeping the eight newest. A blank target
// changes nothing.
void add_recent_source(Settings& settings, SourceKind kind, std::string label, std::string target,
                       model::Transport transport);

}  // namespace ondrel::settings
