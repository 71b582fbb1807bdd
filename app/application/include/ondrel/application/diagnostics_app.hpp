#pragma once

// The application object: owns every piece of state of the window for its
// whole life and runs the per-pass update. Views never change it while they
// draw; they edit the frame's draft view state and append actions, which the
// update commits and performs after drawing.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ondrel/application/action.hpp"
#include "ondrel/application/job_progress.hpp"
#include "ondrel/application/snapshot.hpp"
#include "ondrel/application/view_state.hpp"
#include "ondrel/cameras/camera_monitor.hpp"
#include "ondrel/cameras/live_wall_manager.hpp"
#include "ondrel/cameras/texture_store.hpp"
#include "ondrel/diagnosis/baseline_comparison.hpp"
#include "ondrel/diagnosis/diagnosis.hpp"
#include "ondrel/dialog/pending_dialog.hpp"
#include "ondrel/export/client_recipes.hpp"
#include "ondrel/gui/context.hpp"
#include "ondrel/gui/ui.hpp"
#include "ondrel/model/session.hpp"
#include "ondrel/platform/file_chooser.hpp"
#include "ondrel/probe/probe_config.hpp"
#include "ondrel/settings/settings.hpp"
#include "ondrel/settings/settings_file.hpp"
#include "ondrel/transaction/frame_transaction.hpp"
#include "ondrel/transaction/status_notice.hpp"
#include "ondrel/worker/jobs.hpp"
#include "ondrel/worker/messages.hpp"
#include "ondrel/worker/repaint.hpp"
#include "ondrel/worker/worker.hpp"

namespace ondrel::application {

using transaction::NoticeKind;
using transaction::StatusNotice;
using FrameTransaction = transaction::FrameTransaction<ViewState, Action>;

// Draws the whole window from the snapshot, edits the draft and returns the
// actions of this pass. The views supply it, so the application never
// depends on them.
using MainWindowView = std::function<std::vector<Action>(gui::Ui&, const AppSnapshot&, ViewState&)>;

// Makes the live wall's engine; it is handed the repaint request its reader
// threads may call.
using CameraMonitorFactory =
    std::function<std::unique_ptr<cameras::CameraMonitor>(std::function<void()> repaint)>;

// What the application reaches outside itself. The defaults are the real
// ones; tests put a settings file of their own or a stand-in camera engine.
struct AppServices {
    settings::SettingsStore settings_store;
    std::optional<worker::WorkerJobs> jobs;               // none: the engine's
    CameraMonitorFactory camera_monitor;                  // empty: ffmpeg decoders
    std::shared_ptr<platform::FileChooser> file_chooser;  // empty: the desktop's
};

class DiagnosticsApp {
    class SchedulerSink;
    // First, so that the worker and the wall can be given the relay, and
    // last to go.
    std::unique_ptr<SchedulerSink> repaint_sink_;
    std::shared_ptr<worker::RepaintRelay> repaint_;

  public:
    // Start-up: fonts, settings, language, the idle session, the view state,
    // the worker and the live wall. Never fails; a settings file that cannot
    // be loaded gives the defaults and a warning.
    DiagnosticsApp(gui::Context& ctx, std::optional<std::string> startup_path,
                   MainWindowView main_window, cameras::TextureStore& textures,
                   AppServices services = {});
    // Releases the fields in the order below: the wall stops its cameras, the
    // worker cancels its job and is let go.
    ~DiagnosticsApp();
    DiagnosticsApp(const DiagnosticsApp&) = delete;
    DiagnosticsApp& operator=(const DiagnosticsApp&) = delete;

    // One rendering pass; the toolkit context is reached through the region.
    void update(gui::Ui& root);

    // Performs one action; true for Quit, after which the caller closes the
    // window and drops the rest.
    bool dispatch_action(Action action, gui::Context& ctx);

    // Records the URL as a recent source and submits the probe.
    void start_probe(probe::ProbeConfig config);
    // Records the file as a recent source and submits its import, or its
    // opening when it is a session file. The path is bytes: it reaches the
    // worker as it is, whether or not it is UTF-8.
    void open_capture_file(std::string path);
    // Makes the session the active one and derives everything shown of it.
    void apply_session(model::StreamSession session);
    // Submits the export of the active session (and the baseline, when there
    // is one) to the path, which reaches the worker as bytes.
    void start_export(exports::ExportKind kind, std::string path);
    // Writes the settings file; a failure becomes the notice.
    void save_settings();
    // Routes one worker event by its ticket; stale events are dropped whole.
    void handle_worker_event(worker::WorkerEvent event);
    // Acts on the path the user chose in a file dialog; without one, nothing,
    // unless no chooser could be shown: then a warning says what to do.
    void handle_dialog_outcome(dialog::DialogCompletion done);
    // Starts the purpose's file dialog unless one is open already.
    void request_file_dialog(dialog::DialogPurpose purpose,
                             std::optional<std::string_view> suggested_name = std::nullopt);

    // Owned state, in the order it is released.
    model::StreamSession session = model::StreamSession::empty();
    diagnosis::DiagnosisSummary diagnosis;  // the verdict; its findings are not kept
    std::optional<model::StreamSession> baseline;
    std::optional<diagnosis::BaselineComparison> comparison;
    std::vector<exports::ClientRecipe> recipes;
    std::vector<std::uint64_t> packet_rows;
    settings::Settings settings;
    ViewState view;
    std::optional<FrameTransaction> frame;
    std::optional<cameras::LiveWallManager> wall;  // present for the life of the object
    std::optional<JobProgress> progress;
    std::optional<StatusNotice> notice;
    worker::WorkerHandle worker;
    dialog::PendingDialog pending_dialog;
    std::optional<std::string> startup_path;  // taken on the first frame
    std::optional<worker::JobTicket> probe_job;
    std::optional<worker::JobTicket> export_job;
    std::optional<worker::JobTicket> scan_job;
    std::uint64_t generation = 1;
    std::uint64_t next_request_id = 1;
    bool baseline_pinned = false;
    WorkspaceTab active_tab = WorkspaceTab::Wall;

  private:
    [[nodiscard]] worker::JobTicket new_generation_ticket();
    [[nodiscard]] worker::JobTicket same_generation_ticket();
    void run_startup_source();
    void open_first_dropped_file(gui::Context& ctx);
    [[nodiscard]] const settings::SavedCamera* saved_camera(std::string_view camera_id) const;
    void add_camera(AddCameraRequest request);
    void remove_camera(const std::string& camera_id);
    void toggle_recording(const std::string& camera_id);
    // Ends the camera's recording ahead of its live view; one that holds
    // nothing says so.
    void end_recording_of(const std::string& camera_id);
    // A recorder that ended by itself with nothing in its file says so.
    void report_recordings_ended();
    void diagnose_camera(const std::string& camera_id);
    void scan_lan();
    void save_recording_to(const std::string& camera_id, const std::string& path);
    void save_snapshot_to(const std::string& camera_id, const std::string& path);
    void commit_frame(gui::Context& ctx);
    [[nodiscard]] std::uint64_t live_count() const;

    dialog::RepaintWaker dialog_waker_;
    MainWindowView main_window_;
    settings::SettingsStore settings_store_;
    std::string notices_;
    std::string status_text_;  // reused pass after pass
    std::string live_summary_;
};

// The kit's fonts and the glyphs of the product's texts, as the application
// installs them; a second call changes nothing.
void install_app_fonts(gui::Context& ctx);

// The application the windowing shell runs. `startup_path` is the raw first
// argument after the program name, if any.
[[nodiscard]] std::unique_ptr<DiagnosticsApp> create_app(gui::Context& ctx,
                                                         std::optional<std::string> startup_path,
                                                         MainWindowView main_window,
                                                         cameras::TextureStore& textures,
                                                         AppServices services = {});

}  // namespace ondrel::application
