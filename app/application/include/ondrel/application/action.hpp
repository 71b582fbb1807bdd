/*
 * Defines the commands as small value structs and gathers them in one variant, so what a pass asks
 * for can be held in a vector and performed later. A view returns that vector,
 * DiagnosticsApp::update records it with the open frame, and commit_frame moves its actions one by
 * one into dispatch_action. Payloads own their strings and configs instead of pointing into the
 * snapshot, because an earlier action may already have changed the settings or the session when a
 * later one runs.
 */
#pragma once

// The commands the views append while they draw; the application performs
// them in order after the frame's view state is committed.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "ondrel/application/view_state.hpp"
#include "ondrel/export/export_kind.hpp"
#include "ondrel/model/source.hpp"
#include "ondrel/probe/probe_config.hpp"
#include "ondrel/probe/user_agent.hpp"
#include "ondrel/settings/settings.hpp"

namespace ondrel::application {

// Raw form input. add_camera trims the URL and the name itself and drops a request whose URL is
// blank, so a sender need not check them.
struct AddCameraRequest {
    std::string name;  // empty: the camera gets a default name
    std::string url;   // as typed; may hold credentials
    std::string username;
    std::string password;  // memory only
    // When set it replaces the vendor of a camera already saved under the same URL; when absent
    // the stored one stays.
    std::optional<std::string> vendor;
    bool watch = false;  // start the live view at once
    // Unlike a blank name or username, this overwrites the value of a camera that is already
    // saved.
    model::Transport transport = model::Transport::AutoDual;

    bool operator==(const AddCameraRequest&) const = default;
};

namespace actions {

// An action and not a draft edit, because the active tab belongs to DiagnosticsApp, which also
// switches it by itself, for example to the Overview for a diagnosis.
struct SetTab {
    WorkspaceTab tab = WorkspaceTab::Wall;
    bool operator==(const SetTab&) const = default;
};
struct StartProbe {
    probe::ProbeConfig config;
    bool operator==(const StartProbe&) const = default;
};
struct StopProbe {
    bool operator==(const StopProbe&) const = default;
};
struct LoadExampleTrace {
    bool operator==(const LoadExampleTrace&) const = default;
};
struct OpenCaptureDialog {
    bool operator==(const OpenCaptureDialog&) const = default;
};
struct OpenCapturePath {
    std::string path;  // bytes; need not be UTF-8
    bool operator==(const OpenCapturePath&) const = default;
};
struct ScanLan {
    bool operator==(const ScanLan&) const = default;
};
struct AddCamera {
    AddCameraRequest request;
    bool operator==(const AddCamera&) const = default;
};
// Cameras are named by SavedCamera::id. An index or pointer into the saved list could go stale
// when an earlier action of the same frame adds or removes an entry.
struct RemoveCamera {
    std::string camera_id;
    bool operator==(const RemoveCamera&) const = default;
};
struct WatchCamera {
    std::string camera_id;
    bool operator==(const WatchCamera&) const = default;
};
struct StopWatching {
    std::string camera_id;
    bool operator==(const StopWatching&) const = default;
};
struct SetWallLayout {
    settings::WallLayout layout = settings::WallLayout::Single;
    bool operator==(const SetWallLayout&) const = default;
};
struct SaveSnapshot {
    std::string camera_id;
    bool operator==(const SaveSnapshot&) const = default;
};
// Starts or stops: toggle_recording decides by the wall's status when the action is performed, not
// by what the view had drawn.
struct ToggleRecording {
    std::string camera_id;
    bool operator==(const ToggleRecording&) const = default;
};
// diagnose_camera overwrites the probe form's URL, credentials and transport, including edits
// committed in the same frame.
struct DiagnoseCamera {
    std::string camera_id;
    bool operator==(const DiagnoseCamera&) const = default;
};
struct PinBaseline {
    bool operator==(const PinBaseline&) const = default;
};
struct SwapBaseline {
    bool operator==(const SwapBaseline&) const = default;
};
struct ClearBaseline {
    bool operator==(const ClearBaseline&) const = default;
};
struct CopyDiagnosticSummary {
    bool operator==(const CopyDiagnosticSummary&) const = default;
};
struct CopyText {
    std::string label;
    std::string text;
    bool operator==(const CopyText&) const = default;
};
struct Export {
    exports::ExportKind kind = exports::ExportKind::Json;
    bool operator==(const Export&) const = default;
};
struct SetTheme {
    settings::ThemePreference theme = settings::ThemePreference::Dark;
    bool operator==(const SetTheme&) const = default;
};
struct SetLanguage {
    std::string code;
    bool operator==(const SetLanguage&) const = default;
};
struct SavePreferences {
    std::uint32_t connect_timeout_ms = 0;
    std::uint16_t probe_duration_secs = 0;
    probe::UserAgentPreset user_agent = probe::UserAgentPreset::Ondrel;
    model::Transport transport = model::Transport::AutoDual;
    bool operator==(const SavePreferences&) const = default;
};
struct DismissNotice {
    bool operator==(const DismissNotice&) const = default;
};
// Ends the list early: with SetTheme, Quit, Export queued in that order, the theme is set and the
// export is never performed.
struct Quit {
    bool operator==(const Quit&) const = default;
};

}  // namespace actions

using Action =
    std::variant<actions::SetTab, actions::StartProbe, actions::StopProbe,
                 actions::LoadExampleTrace, actions::OpenCaptureDialog, actions::OpenCapturePath,
                 actions::ScanLan, actions::AddCamera, actions::RemoveCamera, actions::WatchCamera,
                 actions::StopWatching, actions::SetWallLayout, actions::SaveSnapshot,
                 actions::ToggleRecording, actions::DiagnoseCamera, actions::PinBaseline,
                 actions::SwapBaseline, actions::ClearBaseline, actions::CopyDiagnosticSummary,
                 actions::CopyText, actions::Export, actions::SetTheme, actions::SetLanguage,
                 actions::SavePreferences, actions::DismissNotice, actions::Quit>;

}  // namespace ondrel::application
