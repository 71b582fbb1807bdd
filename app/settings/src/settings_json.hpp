/*
 * Describes each settings type to the JSON reader and writer as compile-time tables: enums as
 * pairs of value and text, structs as ordered lists of key and member pointer. The same table
 * serves both directions, so what is written can be read back. Order matters as well as spelling,
 * because records are written in it and may also be read from plain arrays by position. Renaming a
 * text or key, or moving a field, therefore changes which existing files load and what they mean.
 */
#pragma once

// The JSON form of the settings records.

#include <array>
#include <string_view>
#include <tuple>

#include "ondrel/json/json.hpp"
#include "ondrel/model/json_form.hpp"
#include "ondrel/probe/user_agent.hpp"
#include "ondrel/settings/settings.hpp"

namespace ondrel::json {

template <>
struct EnumTexts<settings::ThemePreference> {
    static constexpr std::string_view name = "ThemePreference";
    // A text must match exactly: "Dark" is refused. The error message lists the accepted texts in
    // this order.
    static constexpr std::array values = {enum_text(settings::ThemePreference::Dark, "dark"),
                                          enum_text(settings::ThemePreference::Light, "light"),
                                          enum_text(settings::ThemePreference::System, "system")};
};

template <>
struct EnumTexts<settings::WallLayout> {
    static constexpr std::string_view name = "WallLayout";
    // The file texts are chosen separately from the enumerators, as "single1x1" for Single shows,
    // so renaming an enumerator leaves saved files readable.
    static constexpr std::array values = {enum_text(settings::WallLayout::Single, "single1x1"),
                                          enum_text(settings::WallLayout::Grid2x2, "grid2x2"),
                                          enum_text(settings::WallLayout::Grid3x3, "grid3x3"),
                                          enum_text(settings::WallLayout::Grid4x4, "grid4x4")};
};

template <>
struct EnumTexts<settings::SourceKind> {
    static constexpr std::string_view name = "SourceKind";
    static constexpr std::array values = {
        enum_text(settings::SourceKind::LiveUrl, "live-url"),
        enum_text(settings::SourceKind::PcapFile, "pcap-file"),
        enum_text(settings::SourceKind::SessionFile, "session-file")};
};

template <>
struct EnumTexts<probe::UserAgentPreset> {
    using P = probe::UserAgentPreset;
    static constexpr std::string_view name = "UserAgentPreset";
    // The texts come from the probe module rather than being spelled out here, so a change there
    // also changes the settings file.
    static constexpr std::array values = {
        enum_text(P::Ondrel, probe::user_agent_file_value(P::Ondrel)),
        enum_text(P::LibVlc, probe::user_agent_file_value(P::LibVlc)),
        enum_text(P::FfmpegLavf, probe::user_agent_file_value(P::FfmpegLavf)),
        enum_text(P::OpenCv, probe::user_agent_file_value(P::OpenCv)),
        enum_text(P::Go2rtcFrigate, probe::user_agent_file_value(P::Go2rtcFrigate))};
};

template <>
struct Record<settings::SavedCamera> {
    using T = settings::SavedCamera;
    // This name shows up in error messages, as in "expected struct SavedCamera with 6 elements".
    static constexpr std::string_view name = "SavedCamera";
    // The username has to be present even when it is empty. The optional vendor may be left out of
    // an object and is written as null when unset, but the array form still needs all six
    // elements.
    static constexpr auto fields = std::tuple{field("id", &T::id),
                                              field("name", &T::name),
                                              field("sanitized_url", &T::sanitized_url),
                                              field("username", &T::username),
                                              field("transport", &T::transport),
                                              field("vendor", &T::vendor)};
};

template <>
struct Record<settings::RecentSource> {
    using T = settings::RecentSource;
    static constexpr std::string_view name = "RecentSource";
    // In array form ["pcap-file", "a", "/a", "tcp"] fills these four in turn, and three elements
    // are an error.
    static constexpr auto fields =
        std::tuple{field("kind", &T::kind), field("label", &T::label), field("target", &T::target),
                   field("transport", &T::transport)};
};

// Every key of the file may be missing and then keeps its default.
template <>
struct Record<settings::Settings> {
    using T = settings::Settings;
    static constexpr std::string_view name = "Settings";
    // Since every field has a default, a short array works too: [1, "light"] sets the version and
    // the theme and leaves the other eight alone. Append new keys at the end to keep such
    // positions stable.
    static constexpr auto fields =
        std::tuple{defaulted_field("schema_version", &T::schema_version),
                   defaulted_field("theme", &T::theme),
                   defaulted_field("language_code", &T::language_code),
                   defaulted_field("default_transport", &T::default_transport),
                   defaulted_field("default_user_agent", &T::default_user_agent),
                   defaulted_field("probe_duration_secs", &T::probe_duration_secs),
                   defaulted_field("connect_timeout_ms", &T::connect_timeout_ms),
                   defaulted_field("wall_layout", &T::wall_layout),
                   defaulted_field("saved_cameras", &T::saved_cameras),
                   defaulted_field("recent_sources", &T::recent_sources)};
};

}  // namespace ondrel::json
