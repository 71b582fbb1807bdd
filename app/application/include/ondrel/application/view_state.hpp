#pragma once

// The part of the interface state that the views may edit during a frame,
// through the frame's draft. It lives in memory only.

#include <cstdint>
#include <optional>
#include <string>

#include "ondrel/domain/packet_table_query.hpp"
#include "ondrel/ecomp/status_bar.hpp"
#include "ondrel/model/source.hpp"
#include "ondrel/probe/user_agent.hpp"
#include "ondrel/settings/settings.hpp"

namespace ondrel::application {

// The central workspace.
enum class WorkspaceTab : std::uint8_t { Wall = 0, Overview = 1, Gop = 2, Wire = 3 };

// The modal dialog that is open.
enum class ActiveModal : std::uint8_t { Compare = 0, Settings = 1, About = 2, None = 3 };

inline constexpr std::uint64_t kDefaultGopWindow = 64;

struct ViewState {
    std::string probe_url;
    std::string probe_username;
    std::string probe_password;  // never written anywhere
    std::string camera_name;     // the add-camera form
    std::string camera_host;
    std::optional<std::string> selected_camera;
    std::optional<std::string> selected_message;
    std::optional<std::string> selected_packet;
    domain::PacketTableQuery packet_query;
    ecomp::StatusTimeout status_timeout;
    std::optional<std::uint64_t> selected_frame;  // access unit of the GOP view
    std::uint64_t camera_template = 0;            // vendor template, 0..6
    std::uint8_t camera_stream = 0;               // main 0, sub 1
    std::uint64_t gop_window_start = 0;
    std::uint64_t gop_window = kDefaultGopWindow;  // 16..128 access units
    std::uint32_t probe_timeout_ms = 0;
    std::uint16_t probe_duration_secs = 0;
    model::Transport probe_transport = model::Transport::AutoDual;
    probe::UserAgentPreset probe_user_agent = probe::UserAgentPreset::Ondrel;
    // The Preferences dialog's copies, applied only by its save button.
    std::uint32_t pref_timeout_ms = 0;
    std::uint16_t pref_duration_secs = 0;
    model::Transport pref_transport = model::Transport::AutoDual;
    probe::UserAgentPreset pref_user_agent = probe::UserAgentPreset::Ondrel;
    bool show_startup = true;
    bool show_auth_strip = false;
    ActiveModal active_modal = ActiveModal::None;
    std::uint64_t selected_recipe = 0;  // recipe shown on the Overview
    bool show_rtcp = false;             // the Wire view's packet table shows RTCP

    friend bool operator==(const ViewState&, const ViewState&) = default;
};

// The state at start: the form values from the settings, the startup dialog
// shown exactly when no start-up source was given.
[[nodiscard]] ViewState initial_view_state(const settings::Settings& settings,
                                           bool has_startup_source);

// A saved camera chosen from the wall: selected and loaded into the probe
// form, whose password stays only for the same server.
void load_saved_camera_into_form(ViewState& form, const settings::SavedCamera& camera);

}  // namespace ondrel::application
