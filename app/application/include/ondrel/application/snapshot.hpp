#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ondrel/application/job_progress.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/cameras/texture_store.hpp"
#include "ondrel/diagnosis/baseline_comparison.hpp"
#include "ondrel/diagnosis/diagnosis.hpp"
#include "ondrel/discovery/discovered_camera.hpp"
#include "ondrel/export/client_recipes.hpp"
#include "ondrel/live/watch_status.hpp"
#include "ondrel/model/session.hpp"
#include "ondrel/settings/settings.hpp"
#include "ondrel/transaction/status_notice.hpp"

namespace ondrel::application {

// What the views read of the application during one pass. It only borrows:
// nothing of the session is copied, and it is dropped after drawing.
struct AppSnapshot {
    // The name (last path component) of the first file with a path dragged
    // over the window, when that name is valid text; never the path.
    std::optional<std::string_view> hovered_file_name;
    std::span<const exports::ClientRecipe> recipes;
    std::span<const std::uint64_t> packet_rows;  // positions into session.rtp_packets
    std::span<const discovery::DiscoveredCamera> discovered;
    std::string_view status_text;   // left side of the status bar
    std::string_view live_summary;  // right side of the status bar
    std::string_view notices_text;  // the About dialog's licence notices
    const model::StreamSession* baseline = nullptr;
    const diagnosis::BaselineComparison* comparison = nullptr;
    const JobProgress* progress = nullptr;
    const transaction::StatusNotice* notice = nullptr;
    const model::StreamSession& session;
    // The verdict only: its findings list is not kept.
    const diagnosis::DiagnosisSummary& diagnosis;
    const settings::Settings& settings;
    const std::unordered_map<std::string, live::CameraWatchStatus>& watch_states;
    const std::unordered_map<std::string, cameras::TextureId>& frame_textures;
    WorkspaceTab active_tab = WorkspaceTab::Wall;
    bool probe_running = false;
    bool export_running = false;
    bool scanning = false;
    bool ffmpeg_available = false;
};

// A snapshot of these records and nothing else: no file hovered, no recipes,
// packet rows, cameras found or texts, no baseline, progress or notice, the
// Live Wall tab. Tests and benchmarks of the views start from it and set what
// they need.
[[nodiscard]] inline AppSnapshot snapshot_of(
    const model::StreamSession& session, const diagnosis::DiagnosisSummary& diagnosis,
    const settings::Settings& settings,
    const std::unordered_map<std::string, live::CameraWatchStatus>& watch_states,
    const std::unordered_map<std::string, cameras::TextureId>& frame_textures) {
    return AppSnapshot{.hovered_file_name = std::nullopt,
                       .recipes = {},
                       .packet_rows = {},
                       .discovered = {},
                       .status_text = {},
                       .live_summary = {},
                       .notices_text = {},
                       .session = session,
                       .diagnosis = diagnosis,
                       .settings = settings,
                       .watch_states = watch_states,
                       .frame_textures = frame_textures};
}

}  // namespace ondrel::application
